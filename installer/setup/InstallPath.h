// File-system services around the install path: free space, drive type and
// the folder browser; the name of the registry value of the last install.
// Paths are wide, as the system holds them.
#pragma once

#include <windows.h>

#include <string>

// The key is one key whose name holds the slashes, right below HKCU.
constexpr const wchar_t* kInstallPathKey = L"Software//tavitrolen//install";
constexpr const wchar_t* kInstallPathValue = L"installPath";

// Free space on the drive holding root, in gigabytes rounded to hundredths;
// 0.0 when the query fails.
double getFreeSpaceGB(const wchar_t* root);
bool isFixedDrive(wchar_t letter);
// The folder the user picked, in path; false when cancelled (path is then
// left as it was).
bool browseForFolder(HWND owner, std::wstring& path);
