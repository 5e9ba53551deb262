// An unnamed Win32 mutex that owns its handle; lockable with std::lock_guard.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <new>

class Win32Mutex {
public:
    Win32Mutex() : handle_(CreateMutexA(nullptr, FALSE, nullptr))
    {
        if (!handle_)
            throw std::bad_alloc();
    }
    Win32Mutex(const Win32Mutex&) = delete;
    Win32Mutex& operator=(const Win32Mutex&) = delete;

    void lock() { WaitForSingleObject(handle_.get(), INFINITE); }
    void unlock() { ReleaseMutex(handle_.get()); }

private:
    KernelHandle handle_;
};
