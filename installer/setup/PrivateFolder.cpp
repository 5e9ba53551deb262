#include "installer/setup/PrivateFolder.h"

#include "handles/KernelHandle.h"
#include "installer/setup/FolderMembership.h"
#include "installer/setup/TempFolderName.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <ntsecapi.h>
#include <sddl.h>
#include <winternl.h>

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

// The user, Administrators and SYSTEM, nothing inherited from above; for
// the folder, inherited by what is created inside.
bool privateDescriptor(bool folder, LocalMemory& out)
{
    std::string user;
    if (!currentUserSid(user))
        return false;
    const std::string flags = folder ? "OICI" : "";
    const std::string sddl = "D:P(A;" + flags + ";FA;;;SY)(A;" + flags + ";FA;;;BA)(A;" + flags + ";FA;;;" + user + ")";
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    out.reset(raw);
    return true;
}

// The system's own spelling of a full path, for the one call that creates
// and opens a folder at once.
std::wstring ntPath(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return L"\\??\\" + path.substr(4);
    if (path.compare(0, 2, L"\\\\") == 0)
        return L"\\??\\UNC\\" + path.substr(2);
    return L"\\??\\" + path;
}

// Creates the folder path (failing on anything already there, folder, file
// or link alike) and opens it in the same step, so that there is no moment
// in which the new folder is not held. Files may still be made and moved
// into it (that opens the folder for writing, shared), but the folder
// itself cannot be renamed or deleted by anyone while the handle is open.
HANDLE createHeldFolder(const std::wstring& path, PSECURITY_DESCRIPTOR descriptor)
{
    std::wstring name = ntPath(path);
    while (name.size() > 1 && name.back() == L'\\')
        name.pop_back();
    UNICODE_STRING text;
    text.Buffer = &name[0];
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, nullptr, descriptor);
    // Looked up in the copy every process has loaded from its start: no
    // import of ours names it, so nothing beside the program can stand in.
    using CreateFile = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto createFile = ntdll ? reinterpret_cast<CreateFile>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")))
                            : nullptr;
    if (!createFile)
        return nullptr;
    IO_STATUS_BLOCK status{};
    HANDLE folder = nullptr;
    const NTSTATUS result =
        createFile(&folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes,
                     &status, nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                     FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT |
                         FILE_OPEN_REPARSE_POINT,
                     nullptr, 0);
    return result >= 0 ? folder : nullptr;
}

} // namespace

bool PrivateFolder::create(const std::wstring& parent, const std::wstring& prefix)
{
    remove();
    unsigned char random[16];
    LocalMemory descriptor;
    if (!RtlGenRandom(random, sizeof random) || !privateDescriptor(true, descriptor))
        return false;
    const std::wstring path = parent + prefix + systemToWide(hexDigits(random, sizeof random).c_str()) + L"\\";
    KernelHandle folder(createHeldFolder(path, descriptor.get()));
    if (!folder.valid())
        return false;
    folder_ = std::move(folder);
    path_ = path;
    return true;
}

bool PrivateFolder::holds(HANDLE file) const
{
    if (!folder_.valid() || !file || file == INVALID_HANDLE_VALUE)
        return false;
    return liesDirectlyIn(finalPath(folder_.get()), finalPath(file));
}

bool PrivateFolder::giveAccessList(HANDLE file)
{
    // The whole list replaced through the handle, nothing merged from the
    // folder above (Wine's SetSecurityInfo on a file handle reports success
    // and still leaves everyone reading).
    LocalMemory descriptor;
    return privateDescriptor(false, descriptor) &&
           SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor.get()) != FALSE;
}

void PrivateFolder::remove()
{
    if (path_.empty())
        return;
    {
        const std::wstring folder = folder_.valid() ? finalPath(folder_.get()) : std::wstring();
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
