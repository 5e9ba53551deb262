// Owns an open registry key; the few value operations the installer needs.
#pragma once

#include "handles/RegistryHandle.h"

#include <windows.h>

#include <string>

class RegistryKey {
public:
    RegistryKey() = default;

    bool open(HKEY root, const char* path, REGSAM access);
    // Opens the key, or creates it (non-volatile) when it cannot be opened.
    bool openOrCreate(HKEY root, const char* path, REGSAM access);
    void close();
    bool isOpen() const { return key_.valid(); }

    // The value's bytes up to the first zero, whatever its stored type; at
    // most maxBytes are read and the result is always terminated.
    bool readString(const char* name, std::string& out, DWORD maxBytes) const;
    // REG_SZ, its length counting the terminating zero.
    bool writeString(const char* name, const std::string& value) const;

private:
    RegistryHandle key_;
};
