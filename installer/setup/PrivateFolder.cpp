#include "installer/setup/PrivateFolder.h"

#include "handles/FileSearch.h"
#include "handles/KernelHandle.h"
#include "installer/setup/AccessLists.h"
#include "installer/setup/FolderMembership.h"
#include "installer/setup/HeldFolder.h"
#include "installer/setup/TempFolderName.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <ntsecapi.h>

namespace {

// The entry itself, never what a link in its place points to.
HANDLE openEntry(const std::wstring& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Deletes one entry of the folder whose final path is folder. Only a handle
// that names the entry itself is used: a system that follows a link despite
// the flag (Wine does, for a Unix symbolic link) hands out its target, which
// stays. A folder that is no link is left: nothing of ours is in one.
void deleteEntry(const std::wstring& folder, const std::wstring& name)
{
    KernelHandle entry(openEntry(folder + L"\\" + name, DELETE | FILE_READ_ATTRIBUTES));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!entry.valid() || !GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &tag, sizeof tag))
        return;
    const std::wstring named = finalPathOf(entry.get());
    if (named.empty() || CompareStringOrdinal(named.c_str(), -1, (folder + L"\\" + name).c_str(), -1, TRUE) !=
                             CSTR_EQUAL)
        return;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(entry.get(), FileDispositionInfo, &gone, sizeof gone);
}

} // namespace

bool PrivateFolder::create(const std::wstring& parent, bool elevated)
{
    remove();
    unsigned char random[kPrivateFolderRandomBytes];
    if (!RtlGenRandom(random, sizeof random))
        return false;
    const std::wstring path = parent + kPrivateFolderPrefix + systemToWide(hexDigits(random, sizeof random).c_str()) + L"\\";
    KernelHandle folder(createHeldFolder(path, privateListText(true, elevated)));
    if (!folder.valid())
        return false;
    folder_ = std::move(folder);
    path_ = path;
    return true;
}

bool PrivateFolder::adopt(const std::wstring& path)
{
    remove();
    // Asking for deletion is refused while a live run holds the folder (its
    // hold does not share it), so what that run is writing there stays. The
    // hold kept here asks for none: listing the folder must still open it.
    if (!KernelHandle(openHeldFolder(path, true)).valid())
        return false;
    KernelHandle folder(openHeldFolder(path));
    if (!folder.valid() || !isPlainFolderAt(folder.get(), path) || !onlyTrustedMayChange(folder.get()))
        return false;
    folder_ = std::move(folder);
    path_ = path;
    return true;
}

bool PrivateFolder::holds(HANDLE file) const
{
    if (!folder_.valid() || !file || file == INVALID_HANDLE_VALUE)
        return false;
    return liesDirectlyIn(finalPathOf(folder_.get()), finalPathOf(file));
}

void PrivateFolder::remove()
{
    if (path_.empty())
        return;
    {
        const std::wstring folder = folder_.valid() ? finalPathOf(folder_.get()) : std::wstring();
        WIN32_FIND_DATAW found;
        FileSearch search(folder.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW((path_ + L"*").c_str(), &found));
        if (search.valid()) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    deleteEntry(folder, name);
            } while (FindNextFileW(search.get(), &found));
        }
    }
    // Our own hold would refuse the deletion too.
    folder_.reset();
    if (RemoveDirectoryW(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
        GetLastError() == ERROR_PATH_NOT_FOUND)
        path_.clear();
}
