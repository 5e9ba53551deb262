// The full path of a file name, as the system resolves it against the
// current folder and drive.
#pragma once

#include <string>

// Empty for a null or empty name and when the system cannot resolve it.
std::wstring fullPath(const wchar_t* path);
