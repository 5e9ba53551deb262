#include "installer/download/DownloadReports.h"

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
