// A folder made for this run alone: an unguessable name, created fresh (an
// existing folder or link of that name is never used), writable only by the
// current user, Administrators and SYSTEM. The elevated setup program runs
// from it, so nothing but what we put there can be loaded beside it.
// Removed with the files in it when the holder is removed or destroyed.
#pragma once

#include <string>

class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder() { remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes parent + prefix + 32 random hexadecimal digits + "\" (parent ends
    // with a backslash). False when it cannot be made; nothing is held then.
    bool create(const std::string& parent, const std::string& prefix);
    // Ends with a backslash; empty while nothing is held.
    const std::string& path() const { return path_; }
    // Deletes the files directly in the folder, then the folder. A link in it
    // is deleted itself or left, never followed; a folder in it is left. A
    // file still in use stays, and so does the folder; a later call tries
    // again.
    void remove();

private:
    std::string path_;
};
