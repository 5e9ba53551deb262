#include "installer/download/PackageAnnouncement.h"

#include <cstdint>

namespace {

bool readSize(const char* text, std::int64_t* size)
{
    if (!text || !*text)
        return false;
    std::uint64_t value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(*text - '0');
        if (value > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (value == 0)
        return false;
    *size = static_cast<std::int64_t>(value);
    return true;
}

bool readMD5(const char* text, std::string* md5)
{
    if (!text)
        return false;
    std::string out;
    for (; *text; ++text) {
        char c = *text;
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) || out.size() == 32)
            return false;
        out += c;
    }
    if (out.size() != 32)
        return false;
    *md5 = out;
    return true;
}

} // namespace

bool readAnnouncement(const char* size, const char* md5, PackageAnnouncement* out)
{
    PackageAnnouncement a;
    if (!readSize(size, &a.size) || !readMD5(md5, &a.md5))
        return false;
    *out = a;
    return true;
}
