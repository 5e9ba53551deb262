#include "installer/setup/OpenFileRename.h"

#include <cstddef>
#include <cstring>
#include <vector>

bool renameOpenFile(HANDLE file, const std::wstring& target, bool replace)
{
    const DWORD bytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    // The name follows the record's fixed part; the record keeps its alignment.
    std::vector<std::max_align_t> storage((offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t)) /
                                              sizeof(std::max_align_t) +
                                          1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = bytes;
    std::memcpy(info->FileName, target.c_str(), bytes + sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info,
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
    const DWORD bytes = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::vector<std::max_align_t> storage((offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t)) /
                                              sizeof(std::max_align_t) +
                                          1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = folder;
    info->FileNameLength = bytes;
    std::memcpy(info->FileName, name.c_str(), bytes + sizeof(wchar_t));
    IoStatus status{};
    constexpr int kFileRenameInformation = 10;
    return setInformation(file, &status, info, static_cast<ULONG>(storage.size() * sizeof(std::max_align_t)),
                          kFileRenameInformation) >= 0;
}
