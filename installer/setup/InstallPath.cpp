#include "installer/setup/InstallPath.h"

#include "installer/setup/DriveChoice.h"
#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include <shlobj.h>

#include <cstdio>

double getFreeSpaceGB(const wchar_t* root)
{
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(root, &available, nullptr, nullptr)) {
        char line[96];
        snprintf(line, sizeof line, "获取磁盘大小失败，ErrorCode：%lu\r\n", GetLastError());
        devLog(line);
        return 0.0;
    }
    double gb = roundedGigabytes(available.QuadPart);
    char number[64];
    snprintf(number, sizeof number, "%.2f", gb);
    devLogW((shownText("磁盘空间：") + (root ? root : L"") + L" " + utf8ToWide(number)).c_str());
    return gb;
}

bool isFixedDrive(wchar_t letter)
{
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_FIXED;
}

namespace {

HWND browserEdit = nullptr; // the browser's edit box; one modal browser at a time

BOOL CALLBACK findEdit(HWND child, LPARAM)
{
    wchar_t cls[16] = {};
    GetClassNameW(child, cls, 16);
    if (lstrcmpiW(cls, L"Edit") == 0) {
        browserEdit = child;
        return FALSE;
    }
    return TRUE;
}

int CALLBACK browseCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM)
{
    if (msg == BFFM_INITIALIZED) {
        browserEdit = nullptr;
        EnumChildWindows(dialog, findEdit, 0);
    } else if (msg == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lParam), path) && browserEdit)
            SetWindowTextW(browserEdit, path);
    }
    return 0;
}

} // namespace

bool browseForFolder(HWND owner, std::wstring& path)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return false;
    const std::wstring title = shownText("选择文件夹:");
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseCallback;
    bool chosen = false;
    if (LPITEMIDLIST item = SHBrowseForFolderW(&info)) {
        wchar_t folder[MAX_PATH] = {};
        if (SHGetPathFromIDListW(item, folder)) {
            folder[MAX_PATH - 1] = L'\0';
            path = folder;
            chosen = true;
        }
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}
