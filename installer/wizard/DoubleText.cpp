#include "installer/wizard/DoubleText.h"

#include <cstdio>
#include <cstring>

std::string streamDouble(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    std::string out = text;
    // Exponent digits beyond two are leading zeros ("e+006" on old runtimes).
    const size_t e = out.find_first_of("eE");
    if (e != std::string::npos && e + 1 < out.size()) {
        size_t digits = e + 2; // past the sign
        while (out.size() - digits > 2 && out[digits] == '0')
            out.erase(digits, 1);
    }
    return out;
}
