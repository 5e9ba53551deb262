// The packer: copies the installer template and writes a publisher's
// configuration, pictures, icon, version and setup program into the copy.
#pragma once

#include <cstdint>
#include <string>

// Returns the process exit code: 0, or -1 after the failure was shown. The
// arguments are the process's own, read wide.
int PackerMain();

// Makes the folder of the packer's own executable the current folder.
bool SetWorkingDirToExeFolder();

// Stamps a.b.c.d as the fixed file and product version and as the texts
// "FileVersion" and "ProductVersion" of every string table. False when the
// file has no readable version resource or the save fails.
bool UpdateFileVersion(const std::wstring& path, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
