#include "installer/setup/HeldFolder.h"

#include "handles/KernelHandle.h"
#include "installer/setup/AccessLists.h"

#include <sddl.h>
#include <winternl.h>

namespace {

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

std::wstring withoutTrailingSlash(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

} // namespace

HANDLE createHeldFolder(const std::wstring& path, const std::string& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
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
    HANDLE folder = nullptr;
    if (createFile) {
        IO_STATUS_BLOCK status{};
        const NTSTATUS result = createFile(
            &folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
            &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
            FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT,
            nullptr, 0);
        if (result < 0)
            folder = nullptr;
    }
    LocalFree(descriptor);
    return folder;
}

HANDLE openHeldFolder(const std::wstring& path, bool withDelete)
{
    const DWORD access =
        FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | (withDelete ? DELETE : 0);
    HANDLE h = CreateFileW(withoutTrailingSlash(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

bool isPlainFolderAt(HANDLE h, const std::wstring& expected)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!h || !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
        !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return namesEntry(h, expected);
}

bool namesEntry(HANDLE h, const std::wstring& path)
{
    // Asked of the system for both: the folder's final path, one backslash
    // and the name, is the entry's (the system may spell a drive its own
    // way, as Wine does).
    const std::wstring wanted = withoutTrailingSlash(path);
    const size_t slash = wanted.find_last_of(L'\\');
    if (!h || slash == std::wstring::npos)
        return false;
    KernelHandle parent(openHeldFolder(wanted.substr(0, slash + 1)));
    if (!parent.valid())
        return false;
    const std::wstring above = withoutTrailingSlash(finalPathOf(parent.get()));
    const std::wstring named = finalPathOf(h);
    if (above.empty() || named.empty())
        return false;
    const std::wstring spelled = above + (above.back() == L'\\' ? L"" : L"\\") + wanted.substr(slash + 1);
    return CompareStringOrdinal(named.c_str(), -1, spelled.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool deleteFileItself(const std::wstring& path)
{
    KernelHandle entry(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.valid())
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    const bool link = (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!link && ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !namesEntry(entry.get(), path)))
        return false;
    FILE_DISPOSITION_INFO gone{TRUE};
    return SetFileInformationByHandle(entry.get(), FileDispositionInfo, &gone, sizeof gone) != FALSE;
}
