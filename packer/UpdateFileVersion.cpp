#include "packer/Packer.h"

#include "packer/VersionInfo.h"

#include <windows.h>

#include <new>

bool UpdateFileVersion(const std::wstring& path, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    try {
        CVersionInfo info(path);
        if (!info.loaded())
            return false; // a template without a version resource is not stamped
        uint32_t most = (uint32_t(a) << 16) | b;
        uint32_t least = (uint32_t(c) << 16) | d;
        info.fixedInfo().fileVersionMS = most;
        info.fixedInfo().fileVersionLS = least;
        info.fixedInfo().productVersionMS = most;
        info.fixedInfo().productVersionLS = least;
        info.SetFileVersion(most, least);
        info.SetProductVersion(most, least);
        return info.Save();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
