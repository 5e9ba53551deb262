// The download's file and its sidecar, each opened once and then used
// through its handle: which partial file may be resumed, the file opened at
// its end, appended to, cut back and given up. The partial file's handle
// shares nothing, so it is also the folder's lock: one download per folder
// at a time. Used under the download's lock.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <cstdint>
#include <string>

enum class FileOpening {
    Ready,
    Busy,        // another download has the file open: nothing was touched
    CannotWrite, // the file cannot be created, or its name is a link
};

class DownloadFile {
public:
    // Keeps a partial file only when its sidecar names the same package
    // (otherwise it is emptied), writes the sidecar and leaves the file open
    // at its end. A name that is a link (a reparse point, a file with more
    // than one link, or one whose handle leads out of the folder) is never
    // written through: as the file it ends the download untouched, as the
    // sidecar it counts as none and is left as it is.
    FileOpening prepare(const std::wstring& path, const std::wstring& sidecarPath, std::int64_t size,
                        const char* md5);
    // What the file holds.
    std::uint64_t size() const { return size_; }
    // Appends all of it; on false, error says why and size() counts what
    // was written.
    bool append(const void* data, DWORD length, DWORD* error);
    // Drops everything past that many bytes.
    bool cutBack(std::uint64_t size);
    // Whether the drive has room for that many more bytes; a drive that
    // does not say counts as having it.
    bool roomFor(std::uint64_t missing) const;
    // Closes both files: the owner may use them from here on.
    void close();
    // Deletes both files through their handles (only what this download
    // opened), then closes them.
    void remove();

private:
    std::wstring path_;
    std::wstring sidecarPath_;
    KernelHandle file_;
    KernelHandle sidecar_;
    std::uint64_t size_ = 0;
};
