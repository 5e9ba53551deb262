// tamper_probe file PATH | folder PATH: what another process of the machine
// can do to the running setup program or to the folder it runs from. One
// line per attempt, with 0 where it succeeded and the system's error code
// where it was refused:
//   file:   write ERR    (an open for writing, sharing everything)
//           delete ERR   (an open with DELETE access, sharing everything)
//   folder: move ERR     (MoveFileEx to a name beside it; moved back if it went)
//           remove ERR   (RemoveDirectory)
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

DWORD tryOpen(const wchar_t* path, DWORD access)
{
    HANDLE h = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(h);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const std::wstring what = argv[1];
    std::wstring path = argv[2];
    if (what == L"file") {
        std::printf("write %lu\n", tryOpen(path.c_str(), GENERIC_WRITE));
        std::printf("delete %lu\n", tryOpen(path.c_str(), DELETE));
        return 0;
    }
    if (what != L"folder")
        return 2;
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    const std::wstring aside = path + L".moved";
    DWORD moved = MoveFileExW(path.c_str(), aside.c_str(), 0) ? 0 : GetLastError();
    if (moved == 0)
        MoveFileExW(aside.c_str(), path.c_str(), 0);
    std::printf("move %lu\n", moved);
    std::printf("remove %lu\n", RemoveDirectoryW(path.c_str()) ? 0 : GetLastError());
    return 0;
}
