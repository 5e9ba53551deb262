// Folders opened so that nobody can rename, delete or re-point them while
// the handle is open (it shares reading and writing, never deletion), and
// never through a link: a reparse point in the folder's place is opened
// itself, not followed.
#pragma once

#include <windows.h>

#include <string>

// Creates the folder path (failing on anything already there, folder, file
// or link alike) with the list sddl (security descriptor text) and opens it
// in the same step, so that there is no moment in which the new folder is
// not held. Null on failure.
HANDLE createHeldFolder(const std::wstring& path, const std::string& sddl);

// Opens the existing entry path itself for listing, reading its list and
// (with withDelete) moving it. Null on failure.
HANDLE openHeldFolder(const std::wstring& path, bool withDelete = false);

// Whether the handle is open on the entry path itself, by the final paths
// the system gives for it and for path's folder: under Wine a Unix symbolic
// link is no reparse point, but a handle opened through it names its
// target.
bool namesEntry(HANDLE h, const std::wstring& path);

// Deletes the file at path itself: a link is deleted as the link, and an
// entry whose handle names something else (Wine opens what a Unix link
// points to, and deleting through it would delete that) is left. True when
// it is gone or was never there.
bool deleteFileItself(const std::wstring& path);

// Whether the entry open as h is a plain folder (no reparse point) whose
// final path is expected (compared without regard to case): under Wine a
// Unix symbolic link is no reparse point, but a handle opened through it
// names its target.
bool isPlainFolderAt(HANDLE h, const std::wstring& expected);
