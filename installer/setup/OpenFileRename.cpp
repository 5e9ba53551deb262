#include "installer/setup/OpenFileRename.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The name follows the record's fixed part; the record keeps its alignment.
std::vector<std::max_align_t> renameRecord(const std::wstring& name, HANDLE root, bool replace)
{
    const DWORD bytes = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::vector<std::max_align_t> storage((offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t)) /
                                              sizeof(std::max_align_t) +
                                          1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = root;
    info->FileNameLength = bytes;
    std::memcpy(info->FileName, name.c_str(), bytes + sizeof(wchar_t));
    return storage;
}

} // namespace

bool renameOpenFile(HANDLE file, const std::wstring& target, bool replace)
{
    std::vector<std::max_align_t> storage = renameRecord(target, nullptr, replace);
    return SetFileInformationByHandle(file, FileRenameInfo, storage.data(),
                                      static_cast<DWORD>(storage.size() * sizeof(std::max_align_t))) != FALSE;
}

bool renameOpenFileInto(HANDLE file, HANDLE folder, const std::wstring& name, bool replace)
{
    // Through the system call itself: the Win32 call turns the name into a
    // full path of the current folder.
    struct IoStatus {
        union {
            LONG Status;
            PVOID Pointer;
        };
        ULONG_PTR Information;
    };
    using SetInformation = LONG(NTAPI*)(HANDLE, IoStatus*, PVOID, ULONG, int);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto setInformation = ntdll ? reinterpret_cast<SetInformation>(
                                      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")))
                                : nullptr;
    if (!setInformation || !folder)
        return false;
    std::vector<std::max_align_t> storage = renameRecord(name, folder, replace);
    IoStatus status{};
    constexpr int kFileRenameInformation = 10;
    return setInformation(file, &status, storage.data(),
                          static_cast<ULONG>(storage.size() * sizeof(std::max_align_t)), kFileRenameInformation) >= 0;
}
