#include "installer/download/DownloadReports.h"

#include <cstdio>
#include <limits>

int progressUnit(std::int64_t total)
{
    return total > 1000000000 ? 1000 : 1;
}

ReportParams progressReportParams(std::int64_t done, std::int64_t total)
{
    const std::int64_t divisor = progressUnit(total);
    return {static_cast<std::uint64_t>(total / divisor), static_cast<std::uint64_t>(done / divisor)};
}

ReportParams finishedReportParams(std::int64_t done, std::int64_t total)
{
    return {static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total)};
}

bool downloadComplete(std::int64_t downloaded, std::int64_t total)
{
    return total > 0 && downloaded == total;
}

std::int64_t leadingInteger(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Accumulated negatively: the negative range is one larger.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        if (value < (lowest + digit) / 10) {
            value = lowest;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::wstring downloadFolderName(const std::wstring& defaultInstallPath)
{
    if (defaultInstallPath.empty())
        return std::wstring();
    return std::wstring(1, defaultInstallPath[0]) + L":\\troleninstall";
}

std::string spaceText(std::int64_t bytes)
{
    const unsigned __int128 mb = 1024 * 1024;
    const bool gb = bytes >= 1024 * 1024 * 1024LL;
    const unsigned __int128 unit = gb ? mb * 1024 : mb;
    const unsigned __int128 amount = bytes > 0 ? static_cast<unsigned __int128>(bytes) : 0;
    unsigned long long tenths = static_cast<unsigned long long>((amount * 10 + unit - 1) / unit);
    if (tenths < 1)
        tenths = 1;
    char text[40];
    std::snprintf(text, sizeof text, "%llu.%llu %s", tenths / 10, tenths % 10, gb ? "GB" : "MB");
    return text;
}

std::string driveOf(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return path;
}

std::string noRoomText(const std::string& folder, std::int64_t needed)
{
    return driveOf(folder) + " 盘的空间不够！下载安装包还需要 " + spaceText(needed) +
           " 的可用空间，请清理后再试一次。";
}

std::string cannotWriteText(const std::string& folder, std::int64_t needed)
{
    return "无法写入下载文件夹 " + folder + "！下载安装包需要 " + driveOf(folder) + " 盘上有 " +
           spaceText(needed) + " 的可用空间，请检查该磁盘后再试一次。";
}
