// An unnamed Win32 mutex that owns its handle; lockable with std::lock_guard.
#pragma once

#include <windows.h>

#include <new>

class Win32Mutex {
public:
    Win32Mutex() : handle_(CreateMutexA(nullptr, FALSE, nullptr))
    {
        if (!handle_)
            throw std::bad_alloc();
    }
    ~Win32Mutex() { CloseHandle(handle_); }
    Win32Mutex(const Win32Mutex&) = delete;
    Win32Mutex& operator=(const Win32Mutex&) = delete;

    void lock() { WaitForSingleObject(handle_, INFINITE); }
    void unlock() { ReleaseMutex(handle_); }

private:
    HANDLE handle_;
};
