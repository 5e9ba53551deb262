#include "installer/setup/DownloadFolder.h"

#include "installer/setup/AccessLists.h"
#include "installer/setup/HeldFolder.h"
#include "installer/setup/OpenFileRename.h"
#include "installer/setup/TempFolderName.h"
#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include <ntsecapi.h>

namespace {

std::wstring randomSuffix()
{
    unsigned char random[8];
    if (!RtlGenRandom(random, sizeof random))
        return std::wstring();
    return L"-" + systemToWide(hexDigits(random, sizeof random).c_str());
}

// Renames the entry at name itself (a link is moved as the link) out of
// the way; an entry whose handle names something else (Wine opens what a
// Unix link points to) is left alone.
bool moveAside(const std::wstring& name, const std::wstring& suffix)
{
    KernelHandle entry(openHeldFolder(name, true));
    if (!entry.valid() || suffix.empty())
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool link = GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
                      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!link && !isPlainFolderAt(entry.get(), name))
        return false;
    return renameOpenFile(entry.get(), name + suffix, false);
}

} // namespace

bool DownloadFolder::take(const std::wstring& path)
{
    KernelHandle folder(createHeldFolder(path, downloadListText()));
    if (!folder.valid())
        return false;
    folder_ = std::move(folder);
    path_ = path;
    return true;
}

bool DownloadFolder::prepare(const std::wstring& name)
{
    folder_.reset();
    path_ = name;
    if (name.empty())
        return false;
    KernelHandle existing(openHeldFolder(name));
    if (existing.valid() && isPlainFolderAt(existing.get(), name) && onlyTrustedMayChange(existing.get())) {
        folder_ = std::move(existing);
        return true;
    }
    const bool stood = existing.valid() || GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    existing.reset();
    if (stood) {
        devLogW((L"the download folder cannot be trusted: " + name).c_str());
        if (!moveAside(name, randomSuffix()) && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // Left where it is, unfollowed: a folder of this run's own.
            const std::wstring fresh = name + randomSuffix();
            path_ = fresh;
            return take(fresh);
        }
    }
    return take(name);
}
