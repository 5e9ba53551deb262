#include "installer/setup/RegistryKey.h"

#include <cwchar>
#include <vector>

bool RegistryKey::open(HKEY root, const wchar_t* path, REGSAM access)
{
    close();
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, path, 0, access, &k) != ERROR_SUCCESS)
        return false;
    key_.reset(k);
    return true;
}

bool RegistryKey::openOrCreate(HKEY root, const wchar_t* path, REGSAM access)
{
    if (open(root, path, access))
        return true;
    HKEY k = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    key_.reset(k);
    return true;
}

void RegistryKey::close()
{
    key_.reset();
}

bool RegistryKey::readString(const wchar_t* name, std::wstring& out, DWORD maxBytes, DWORD* type) const
{
    if (!key_)
        return false;
    // One character more than the bytes can fill, so that the text always
    // ends, also for a value stored without its zero or of an odd length.
    const size_t chars = maxBytes / sizeof(wchar_t) + 1;
    std::vector<wchar_t> buf(chars, L'\0');
    DWORD size = maxBytes;
    if (RegQueryValueExW(key_.get(), name, nullptr, type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    if (size > maxBytes)
        size = maxBytes;
    const size_t filled = size / sizeof(wchar_t);
    buf[filled] = L'\0';
    out.assign(buf.data(), wcsnlen(buf.data(), filled));
    return true;
}

bool RegistryKey::writeString(const wchar_t* name, const std::wstring& value) const
{
    if (!key_)
        return false;
    return RegSetValueExW(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
