// Owners of the kernel objects the packer opens: non-copyable, movable,
// closed on destruction.
#pragma once

#include <windows.h>

#include <utility>

// Null and INVALID_HANDLE_VALUE both count as holding nothing, so the result of a failed
// CreateFile can be wrapped as it is and then tested with valid().
class UniqueFile {
public:
    UniqueFile() = default;
    explicit UniqueFile(HANDLE h) : h_(h) {}
    UniqueFile(UniqueFile&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
    UniqueFile& operator=(UniqueFile&& o) noexcept
    {
        // Without this test a self-move would close the handle it is meant to keep.
        if (this != &o) {
            close();
            h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;
    ~UniqueFile() { close(); }

    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    void close()
    {
        if (valid())
            CloseHandle(h_);
        // The reset makes a repeated close(), or the destructor after an explicit one, do nothing.
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// A module loaded as a data file (or any library handle).
class UniqueModule {
public:
    // There is no move assignment: the module is set at construction and changes only when it is
    // moved out.
    explicit UniqueModule(HMODULE m = nullptr) : m_(m) {}
    UniqueModule(UniqueModule&& o) noexcept : m_(std::exchange(o.m_, nullptr)) {}
    UniqueModule(const UniqueModule&) = delete;
    UniqueModule& operator=(const UniqueModule&) = delete;
    ~UniqueModule()
    {
        if (m_)
            FreeLibrary(m_);
    }

    HMODULE get() const { return m_; }
    explicit operator bool() const { return m_ != nullptr; }

private:
    HMODULE m_;
};

// An open resource update: discarded unless commit() wrote it.
class ResourceUpdate {
public:
    ResourceUpdate() = default;
    explicit ResourceUpdate(HANDLE h) : h_(h) {}
    ResourceUpdate(ResourceUpdate&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    ResourceUpdate& operator=(ResourceUpdate&& o) noexcept
    {
        if (this != &o) {
            // An update still open in the target is dropped, not written, before the other one is
            // taken over.
            discard();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;
    ~ResourceUpdate() { discard(); }

    HANDLE get() const { return h_; }
    // Drops the queued changes; the file stays as it was.
    void discard()
    {
        if (h_)
            EndUpdateResourceA(std::exchange(h_, nullptr), TRUE);
    }
    bool commit()
    {
        // The handle is given up before the write, so whatever the result, the destructor finds
        // nothing to discard and a second commit() returns false.
        HANDLE h = std::exchange(h_, nullptr);
        return h && EndUpdateResourceA(h, FALSE);
    }

private:
    HANDLE h_ = nullptr;
};
