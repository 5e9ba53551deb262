#include "platform/FullPath.h"

#include <windows.h>

std::wstring fullPath(const wchar_t* path)
{
    if (!path || !*path)
        return std::wstring();
    // The size asked for first includes the terminating zero; the current
    // folder may change between the two calls, so the second is checked too.
    DWORD n = GetFullPathNameW(path, 0, nullptr, nullptr);
    std::wstring full;
    while (n != 0) {
        full.assign(n, L'\0');
        const DWORD got = GetFullPathNameW(path, n, &full[0], nullptr);
        if (got == 0)
            return std::wstring();
        if (got < n) {
            full.resize(got);
            return full;
        }
        n = got;
    }
    return std::wstring();
}
