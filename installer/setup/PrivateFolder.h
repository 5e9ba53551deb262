// A folder made for this run alone: an unguessable name, created fresh (an
// existing folder or link of that name is never used), writable only by
// Administrators and SYSTEM (and the current user when the process is not
// elevated; an elevated one lets the user only read and run). The elevated
// setup program runs from it, so nothing but what we put there can be
// loaded beside it.
// From its creation to its removal it is held open without sharing
// deletion: nobody can rename it away and put a folder of his own in its
// place (the parent may be one that every user can write to, such as
// X:\troleninstall). Removed with the files in it when the holder is
// removed or destroyed.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <string>

class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder() { remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes and opens, in one step, parent + a private folder's name (see
    // TempFolderName.h) + "\" (parent ends with a backslash), with the
    // list for an elevated process or not. Short, so that a long temporary
    // folder still leaves room for the program's name. False when it cannot
    // be made; nothing is held then.
    bool create(const std::wstring& parent, bool elevated);
    // Takes on such a folder of an earlier run at path (ending with a
    // backslash), so that remove() clears it: only a plain folder (no link)
    // that nobody but Administrators, SYSTEM and the user can change, and
    // that no live run holds.
    bool adopt(const std::wstring& path);
    // The hold itself, for moves relative to the folder; null while nothing
    // is held.
    HANDLE handle() const { return folder_.get(); }
    // Ends with a backslash; empty while nothing is held.
    const std::wstring& path() const { return path_; }
    // Whether the file open as file lies directly in this very folder, asked
    // through both handles (not by name: a name may lead elsewhere).
    bool holds(HANDLE file) const;
    // Deletes the files directly in the folder, then the folder. A link in it
    // is deleted itself or left, never followed; a folder in it is left. A
    // file still in use stays, and so does the folder; a later call tries
    // again.
    void remove();

private:
    std::wstring path_;
    KernelHandle folder_;
};
