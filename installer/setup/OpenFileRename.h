// Moving a file through a handle that is open on it, so that the file that
// arrives is the one that handle holds, whatever happens to the names.
#pragma once

#include <windows.h>

#include <string>

// Gives the file open as file (opened with DELETE access) the full path
// target on the same volume; an existing target is replaced only when
// replace is true. The handle stays open on the moved file.
bool renameOpenFile(HANDLE file, const std::wstring& target, bool replace);

// The same, to the name (no backslash) inside the folder open as folder:
// the file arrives in that very folder, whatever its path now leads to.
bool renameOpenFileInto(HANDLE file, HANDLE folder, const std::wstring& name, bool replace);
