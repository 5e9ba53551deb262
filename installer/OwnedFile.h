// Owns one kernel file handle (INVALID_HANDLE_VALUE when empty).
#pragma once

#include <windows.h>

// Move-only, so one object at a time closes the handle.
class OwnedFile {
public:
    OwnedFile() = default;
    explicit OwnedFile(HANDLE h) : h_(h) {}
    ~OwnedFile() { reset(); }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    OwnedFile(OwnedFile&& other) noexcept : h_(other.release()) {}
    OwnedFile& operator=(OwnedFile&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    // Only INVALID_HANDLE_VALUE, CreateFile's failure result, counts as empty; a null handle would
    // count as held.
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    HANDLE release()
    {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    // Closes the old handle before storing the new one, so it must not be given the handle already
    // held.
    void reset(HANDLE h = INVALID_HANDLE_VALUE)
    {
        if (valid())
            CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};
