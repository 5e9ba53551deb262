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
