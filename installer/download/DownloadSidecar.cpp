#include "installer/download/DownloadSidecar.h"

#include <cstdio>

std::wstring sidecarPathFor(const std::wstring& filePath)
{
    return filePath + L".info";
}

std::string sidecarText(std::int64_t size, const char* md5)
{
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(size));
    // The MD5 in one case: an announcement in upper case names the same package.
    std::string digest = md5 ? md5 : "";
    for (char& c : digest)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return std::string(number) + digest;
}

std::size_t sidecarReadLength(const std::string& text)
{
    return text.size() + 1;
}

bool sidecarNames(const std::string& stored, const std::string& text)
{
    return stored.substr(0, stored.find('\0')) == text;
}
