#include "support/DialogWindow.h"

namespace {

std::wstring className(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring windowText(HWND window)
{
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    return text;
}

BOOL CALLBACK readChild(HWND child, LPARAM param)
{
    auto* view = reinterpret_cast<DialogView*>(param);
    if (lstrcmpiW(className(child).c_str(), L"Static") != 0)
        return TRUE;
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        view->icon = view->icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    else if (view->text.empty())
        view->text = windowText(child);
    return TRUE;
}

struct Search {
    const std::function<bool(HWND)>* wanted;
    HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    if (!isShownDialog(window) || !(*search->wanted)(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

bool isShownDialog(HWND window)
{
    return IsWindowVisible(window) && className(window) == L"#32770";
}

DialogView readDialog(HWND dialog)
{
    DialogView view;
    view.caption = windowText(dialog);
    EnumChildWindows(dialog, readChild, reinterpret_cast<LPARAM>(&view));
    return view;
}

std::wstring ownerProgramName(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &n) != 0;
    CloseHandle(process);
    if (!ok)
        return std::wstring();
    const std::wstring full = path;
    return full.substr(full.find_last_of(L"\\/") + 1);
}

HWND waitForDialog(const std::function<bool(HWND)>& wanted, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        Search search{&wanted};
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (GetTickCount64() > deadline)
            return nullptr;
        Sleep(50);
    }
}
