// Owns an open registry key; the few value operations the installer needs.
// Names and values are wide: a value holds a path, which may have characters
// that no narrow code page has.
#pragma once

#include "handles/RegistryHandle.h"

#include <windows.h>

#include <string>

class RegistryKey {
public:
    RegistryKey() = default;

    bool open(HKEY root, const wchar_t* path, REGSAM access);
    // Opens the key, or creates it (non-volatile) when it cannot be opened.
    bool openOrCreate(HKEY root, const wchar_t* path, REGSAM access);
    void close();
    bool isOpen() const { return key_.valid(); }

    // The value's text up to the first zero character, whatever its stored
    // type (told in type when asked); at most maxBytes are read and the
    // result is always terminated.
    bool readString(const wchar_t* name, std::wstring& out, DWORD maxBytes, DWORD* type = nullptr) const;
    // REG_SZ, its length counting the terminating zero. Written wide, a text
    // that the system's code page holds reads back narrow as its bytes there.
    bool writeString(const wchar_t* name, const std::wstring& value) const;

private:
    RegistryHandle key_;
};
