// Whether the volume of an open file keeps access lists (NTFS does; FAT32
// and exFAT do not, and there no folder is private).
#pragma once

#include <windows.h>

// From the volume's flags (FILE_PERSISTENT_ACLS). False when they cannot be
// read, and for every volume when the test seam kPretendNoAccessListsArg
// was given.
bool keepsAccessLists(HANDLE file);
