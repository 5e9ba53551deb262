// The folder the package is downloaded into ("troleninstall" at a drive's
// root, where any user may have made it first), checked before any use and
// held open from then on, so that nobody can rename it away or put a link
// in its place while the installer works in it.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <string>

class DownloadFolder {
public:
    // Uses the folder name (a full path without a trailing backslash) when
    // it is a real folder (no reparse point, no link), owned by
    // Administrators, SYSTEM or the player, and its list lets nobody else
    // change it. Otherwise it is never followed or written into: moved
    // aside (the entry itself, never what it leads to) where that can be
    // done, and a new folder made in its place, with a list that lets in
    // only those three; where neither works, a new folder of a name of its
    // own beside it. What a folder that failed held is not used. False when
    // no folder could be had: path() then names one that does not exist.
    bool prepare(const std::wstring& name);
    // Without a trailing backslash.
    const std::wstring& path() const { return path_; }
    // The hold (listing and reading access; shares no deletion), or null.
    HANDLE handle() const { return folder_.get(); }

private:
    bool take(const std::wstring& path);
    std::wstring path_;
    KernelHandle folder_;
};
