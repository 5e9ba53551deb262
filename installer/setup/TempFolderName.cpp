#include "installer/setup/TempFolderName.h"

std::string tempFolderStamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second, unsigned millisecond)
{
    std::string s;
    for (unsigned n : {year, month, day, hour, minute, second, millisecond})
        s += std::to_string(n);
    return s;
}

std::string hexDigits(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}
