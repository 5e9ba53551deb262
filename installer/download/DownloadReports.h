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

// Space as the player reads it: megabytes with one decimal, rounded up so
// that freeing that much is enough ("28.7 MB"), gigabytes from 1024 MB on
// ("1.5 GB"); never less than "0.1 MB".
std::string spaceText(std::int64_t bytes);
// The drive of a path ("X:"), or the path itself when it names none.
std::string driveOf(const std::string& path);
// The boxes of a download that has no room, or whose folder cannot be
// written: they name the drive and what the package still needs.
std::string noRoomText(const std::string& folder, std::int64_t needed);
std::string cannotWriteText(const std::string& folder, std::int64_t needed);

// "X:\troleninstall" on the drive of the path (its first character); empty
// for an empty path.
std::wstring downloadFolderName(const std::wstring& defaultInstallPath);
