#include "installer/setup/PrivateFolder.h"

#include "handles/KernelHandle.h"
#include "installer/setup/TempFolderName.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <ntsecapi.h>
#include <sddl.h>

#include <memory>

namespace {

// What the security API hands out to be freed with LocalFree.
struct LocalFreeTraits : ZeroIsEmpty {
    static void close(HLOCAL p) { LocalFree(p); }
};
using LocalMemory = Holder<HLOCAL, LocalFreeTraits>;

struct FindCloseTraits {
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
using FileSearch = Holder<HANDLE, FindCloseTraits>;

// The entry itself, never what a link in its place points to.
HANDLE openEntry(const std::wstring& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring finalPath(HANDLE h)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (n >= path.size()) {
        path.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    path.resize(n < path.size() ? n : 0);
    return path;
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
    const std::wstring named = finalPath(entry.get());
    if (named.empty() || CompareStringOrdinal(named.c_str(), -1, (folder + L"\\" + name).c_str(), -1, TRUE) !=
                             CSTR_EQUAL)
        return;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(entry.get(), FileDispositionInfo, &gone, sizeof gone);
}

// The SID of the user this process runs as, in its text form.
bool currentUserSid(std::string& out)
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return false;
    KernelHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return false;
    std::unique_ptr<char[]> buffer(new char[size]);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size))
        return false;
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text))
        return false;
    LocalMemory hold(text);
    out = text;
    return true;
}

} // namespace

bool PrivateFolder::create(const std::string& parent, const std::string& prefix)
{
    remove();
    unsigned char random[16];
    std::string user;
    if (!RtlGenRandom(random, sizeof random) || !currentUserSid(user))
        return false;
    // Protected: nothing is inherited from the temporary folder. The three
    // entries are inherited by what is created inside.
    const std::string sddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")";
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    LocalMemory descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const std::string path = parent + prefix + hexDigits(random, sizeof random) + "\\";
    // Fails on anything already there, folder, file or link alike.
    if (!CreateDirectoryA(path.c_str(), &attributes))
        return false;
    path_ = path;
    return true;
}

void PrivateFolder::remove()
{
    if (path_.empty())
        return;
    const std::wstring path = systemToWide(path_.c_str());
    {
        KernelHandle self(openEntry(path, FILE_READ_ATTRIBUTES));
        const std::wstring folder = self.valid() ? finalPath(self.get()) : std::wstring();
        WIN32_FIND_DATAW found;
        FileSearch search(folder.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW((path + L"*").c_str(), &found));
        if (search.valid()) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    deleteEntry(folder, name);
            } while (FindNextFileW(search.get(), &found));
        }
    }
    if (RemoveDirectoryW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
        GetLastError() == ERROR_PATH_NOT_FOUND)
        path_.clear();
}
