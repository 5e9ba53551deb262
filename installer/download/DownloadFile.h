// The download's file and its sidecar: which partial file may be resumed,
// the file opened at its end, appended to, cut back and given up. Used under
// the download's lock.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <cstdint>
#include <string>

class DownloadFile {
public:
    // Keeps a partial file only when its sidecar names the same package,
    // then opens (or creates) the file at its end. False when the file
    // cannot be opened: nothing would be written.
    bool prepare(const std::wstring& path, const std::wstring& sidecarPath, std::int64_t size,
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
    // Closes the file: the owner may use it from here on.
    void close();
    // The file and its sidecar go (after close).
    void remove();

private:
    std::wstring path_;
    std::wstring sidecarPath_;
    KernelHandle file_;
    std::uint64_t size_ = 0;
};
