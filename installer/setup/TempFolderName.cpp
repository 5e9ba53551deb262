#include "installer/setup/TempFolderName.h"

std::string tempFolderStamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second, unsigned millisecond)
{
    std::string s;
    for (unsigned n : {year, month, day, hour, minute, second, millisecond})
        s += std::to_string(n);
    return s;
}

bool isPrivateFolderName(const std::wstring& name)
{
    const std::wstring prefix = kPrivateFolderPrefix;
    if (name.size() != prefix.size() + 2 * kPrivateFolderRandomBytes || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'a' && name[i] <= L'f')))
            return false;
    return true;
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
