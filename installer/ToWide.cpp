#include "installer/ToWide.h"

#include <clocale>
#include <cstdlib>
#include <vector>

std::wstring toWide(const std::string& text)
{
    setlocale(LC_CTYPE, ""); // stays in force, as the rest of the program expects
    size_t n = mbstowcs(nullptr, text.c_str(), 0);
    if (n == static_cast<size_t>(-1))
        return std::wstring(1, L'\0');
    std::vector<wchar_t> buf(n + 1, L'\0');
    mbstowcs(buf.data(), text.c_str(), n + 1);
    return std::wstring(buf.data(), n + 1);
}
