#include "installer/setup/RegistryKey.h"

#include <cstring>
#include <vector>

bool RegistryKey::open(HKEY root, const char* path, REGSAM access)
{
    close();
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path, 0, access, &k) != ERROR_SUCCESS)
        return false;
    key_.reset(k);
    return true;
}

bool RegistryKey::openOrCreate(HKEY root, const char* path, REGSAM access)
{
    if (open(root, path, access))
        return true;
    HKEY k = nullptr;
    if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    key_.reset(k);
    return true;
}

void RegistryKey::close()
{
    key_.reset();
}

bool RegistryKey::readString(const char* name, std::string& out, DWORD maxBytes) const
{
    if (!key_)
        return false;
    std::vector<char> buf(static_cast<size_t>(maxBytes) + 1, '\0');
    DWORD size = maxBytes;
    if (RegQueryValueExA(key_.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
        return false;
    if (size > maxBytes)
        size = maxBytes;
    buf[size] = '\0'; // a value stored without its zero stays bounded
    out.assign(buf.data(), strnlen(buf.data(), size));
    return true;
}

bool RegistryKey::writeString(const char* name, const std::string& value) const
{
    if (!key_)
        return false;
    return RegSetValueExA(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}
