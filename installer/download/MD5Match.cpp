#include "installer/download/MD5Match.h"

namespace {

// The digit's value, or -1 for anything that is not a hexadecimal digit.
int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

bool sameMD5(const std::wstring& expected, const std::wstring& computed)
{
    if (expected.size() != 32 || computed.size() != 32)
        return false;
    for (size_t i = 0; i < 32; ++i) {
        const int a = hexValue(expected[i]);
        if (a < 0 || a != hexValue(computed[i]))
            return false;
    }
    return true;
}
