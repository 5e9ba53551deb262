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
    return std::string(number) + (md5 ? md5 : "");
}

std::size_t sidecarReadLength(const std::string& text)
{
    return text.size() + 1;
}

bool sidecarNames(const std::string& stored, const std::string& text)
{
    return stored.substr(0, stored.find('\0')) == text;
}
