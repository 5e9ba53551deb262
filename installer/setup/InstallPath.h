// File-system services around the install path: free space, drive type and
// the folder browser; the name of the registry value of the last install.
#pragma once

#include <windows.h>

// The key is one key whose name holds the slashes, right below HKCU.
constexpr const char* kInstallPathKey = "Software//tavitrolen//install";
constexpr const char* kInstallPathValue = "installPath";

// Free space on the drive holding root, in gigabytes rounded to hundredths;
// 0.0 when the query fails.
double getFreeSpaceGB(const char* root);
bool isFixedDrive(char letter);
// The folder the user picked, in path; false when cancelled.
bool browseForFolder(HWND owner, char path[MAX_PATH]);
