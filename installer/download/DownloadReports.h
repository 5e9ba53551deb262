// What the download reports become on their way to the main window, and how
// the update query's answer is read; free of Windows.
#pragma once

#include <cstdint>
#include <string>

struct ReportParams {
    std::uint64_t wParam;
    std::uint64_t lParam;
};

// Bytes per unit of the progress for a total: 1000 above 1,000,000,000,
// so that the page's int arithmetic holds, else 1.
int progressUnit(std::int64_t total);
// Progress: (total, done) in units of progressUnit(total).
ReportParams progressReportParams(std::int64_t done, std::int64_t total);
// The end: (downloaded, total) in full. WPARAM and LPARAM are 64 bits wide
// here, so a package above 4 GB is neither cut nor mistaken for complete.
ReportParams finishedReportParams(std::int64_t done, std::int64_t total);
// Complete when every expected byte arrived and something was expected.
bool downloadComplete(std::int64_t downloaded, std::int64_t total);

// The leading decimal integer of a text: leading blanks and one sign
// allowed, reading stops at the first other character, no digits give 0;
// a value beyond 64 bits is held at the nearest limit.
std::int64_t leadingInteger(const char* text);

// "X:\troleninstall" on the drive of the path (its first character); empty
// for an empty path.
std::wstring downloadFolderName(const std::wstring& defaultInstallPath);
