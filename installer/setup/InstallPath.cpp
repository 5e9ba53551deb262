#include "installer/setup/InstallPath.h"

#include "installer/setup/DriveChoice.h"
#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include <shlobj.h>

#include <cstdio>
#include <string>

double getFreeSpaceGB(const char* root)
{
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) {
        char line[96];
        snprintf(line, sizeof line, "获取磁盘大小失败，ErrorCode：%lu\r\n", GetLastError());
        devLog(line);
        return 0.0;
    }
    double gb = roundedGigabytes(available.QuadPart);
    char number[64];
    snprintf(number, sizeof number, "%.2f", gb);
    devLog((std::string("磁盘空间：") + (root ? root : "") + " " + number).c_str());
    return gb;
}

bool isFixedDrive(char letter)
{
    char root[] = {letter, ':', '\\', '\0'};
    return GetDriveTypeA(root) == DRIVE_FIXED;
}

namespace {

HWND browserEdit = nullptr; // the browser's edit box; one modal browser at a time

BOOL CALLBACK findEdit(HWND child, LPARAM)
{
    char cls[16] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0) {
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
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path) && browserEdit)
            SetWindowTextA(browserEdit, path);
    }
    return 0;
}

} // namespace

bool browseForFolder(HWND owner, char path[MAX_PATH])
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return false;
    // The dialog's own text is shown wide; the chosen folder stays a path
    // in the system's code page.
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
        chosen = SHGetPathFromIDListA(item, path) != FALSE;
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}
