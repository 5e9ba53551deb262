// app_driver COMMAND TITLE [MS]: finds a visible top-level window whose title
// starts with TITLE and acts on it (dialogs: tests/support/DialogDriver.cpp).
//   wait TITLE MS    prints the full title (UTF-8) once it shows; 1 on time-out
//   longer TITLE MS  like wait, for a title that goes on after TITLE
//   enter TITLE [X Y]  posts the Enter key's press and release to it, and
//                    with X Y a left click there right after
//   heldenter TITLE  posts what a held Enter brings that went down elsewhere:
//                    repeated presses (bit 30 set: already down), the release
//   close TITLE      posts WM_CLOSE to it
//   settext TITLE T  sets the text of its first edit control (as typing does,
//                    the control tells its parent with EN_CHANGE)
//   click TITLE X Y  posts a left click at (X, Y) of its client area
//   absent TITLE MS  watches for MS; 1 as soon as such a window shows
//   nolonger TITLE MS  like absent, for a title that goes on after TITLE
//   answers TITLE MS   sends the window a message every 10 ms (time-out 2 s)
//                    until its title goes on after TITLE, it goes or MS
//                    pass; prints the longest answer in ms; 1 if one timed out
//   edittext TITLE   prints the text of its first edit control (UTF-8)
//   type TITLE T     types T at the end of its first edit control, one
//                    character message after another, as the keyboard does
// app_driver codepage: prints the system's ANSI code page.
// app_driver locale: prints the system's ANSI code page and the user's
//   locale (hexadecimal), such as "936 0409".
// app_driver regvalue: prints the installer's registry value "installPath"
//   (read wide, UTF-8); 1 when there is none. regclear removes it.
// app_driver regdword NUMBER, regexpand TEXT: the value "installPath" as a
//   REG_DWORD or a REG_EXPAND_SZ (the key made when missing), as another
//   program might leave it.
// app_driver settemp FOLDER: the user's TEMP and TMP in HKCU\Environment
//   (written wide), for the processes of a wineserver started afterwards.
// app_driver (no arguments): stands in for the program a link opens; writes
//   its own full path (UTF-8) into that path + ".txt" and ends.
// app_driver parent TITLE MS FILE: a window titled TITLE (shown small in a
//   corner) that writes each setup progress message it gets ("done total",
//   one a line) to FILE and ends once done reaches total, or after MS.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    std::wstring prefix;
    bool longer = false;
    HWND found = nullptr;
    std::wstring title;
};

BOOL CALLBACK visit(HWND w, LPARAM p)
{
    auto* s = reinterpret_cast<Search*>(p);
    if (!IsWindowVisible(w))
        return TRUE;
    wchar_t title[512] = {};
    GetWindowTextW(w, title, 511);
    if (std::wcsncmp(title, s->prefix.c_str(), s->prefix.size()) != 0)
        return TRUE;
    if (s->longer && std::wcslen(title) <= s->prefix.size())
        return TRUE;
    s->found = w;
    s->title = title;
    return FALSE;
}

bool wantLonger = false;

HWND find(const std::wstring& prefix, std::wstring* title = nullptr)
{
    Search s;
    s.prefix = prefix;
    s.longer = wantLonger;
    EnumWindows(visit, reinterpret_cast<LPARAM>(&s));
    if (title)
        *title = s.title;
    return s.found;
}

HWND waitFor(const std::wstring& prefix, DWORD ms, std::wstring* title)
{
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        if (HWND w = find(prefix, title))
            return w;
        if (GetTickCount64() > end)
            return nullptr;
        // Polling another process's windows: there is nothing to wait on.
        Sleep(50);
    }
}

double nowMs()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// The longest the window's thread took to answer a sent message.
int probeAnswers(HWND w, const std::wstring& prefix, DWORD ms)
{
    const UINT kTimeoutMs = 2000;
    const double end = nowMs() + ms;
    double longest = 0;
    int probes = 0;
    bool timedOut = false;
    while (nowMs() < end && IsWindow(w)) {
        wchar_t title[512] = {};
        GetWindowTextW(w, title, 511);
        if (std::wcslen(title) > prefix.size())
            break; // the setup program runs
        const double start = nowMs();
        DWORD_PTR result = 0;
        const bool answered = SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &result) != 0;
        const double took = nowMs() - start;
        if (!answered && IsWindow(w) && took >= kTimeoutMs - 1)
            timedOut = true;
        if (took > longest)
            longest = took;
        ++probes;
        Sleep(10);
    }
    std::printf("longest_ms=%.0f probes=%d\n", longest, probes);
    return timedOut ? 1 : 0;
}

void printUtf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    std::printf("%s\n", s.c_str());
}

constexpr UINT kSetupProgress = 6365;

struct ParentRecord {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool complete = false;
};
ParentRecord parentRecord;

LRESULT CALLBACK parentProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kSetupProgress) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%lld %lld\n", static_cast<long long>(wParam),
                                    static_cast<long long>(lParam));
        DWORD written = 0;
        WriteFile(parentRecord.file, line, static_cast<DWORD>(n), &written, nullptr);
        if (lParam > 0 && static_cast<LPARAM>(wParam) >= lParam)
            parentRecord.complete = true;
        return 0;
    }
    return DefWindowProcW(w, msg, wParam, lParam);
}

int runParent(const std::wstring& title, DWORD ms, const std::wstring& path)
{
    parentRecord.file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (parentRecord.file == INVALID_HANDLE_VALUE)
        return 2;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = parentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OndrelTestParent";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, title.c_str(), WS_POPUP, 1270, 1014, 8, 8,
                             nullptr, nullptr, wc.hInstance, nullptr);
    if (!w)
        return 2;
    ShowWindow(w, SW_SHOWNOACTIVATE);
    const ULONGLONG end = GetTickCount64() + ms;
    MSG m;
    while (!parentRecord.complete && GetTickCount64() < end) {
        // Bounded: the loop looks at the clock at least every 100 ms.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    DestroyWindow(w);
    CloseHandle(parentRecord.file);
    return parentRecord.complete ? 0 : 1;
}

} // namespace

constexpr const wchar_t* kInstallKey = L"Software//tavitrolen//install";

int registryCommand(const std::wstring& command, const wchar_t* value)
{
    HKEY key = nullptr;
    if (command == L"settemp") {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return 1;
        const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
        const bool ok = RegSetValueExW(key, L"TEMP", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes) ==
                            ERROR_SUCCESS &&
                        RegSetValueExW(key, L"TMP", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes) ==
                            ERROR_SUCCESS;
        RegCloseKey(key);
        return ok ? 0 : 1;
    }
    if (command == L"regdword" || command == L"regexpand") {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kInstallKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return 1;
        LONG r;
        if (command == L"regdword") {
            const DWORD number = static_cast<DWORD>(wcstoul(value, nullptr, 0));
            r = RegSetValueExW(key, L"installPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else {
            r = RegSetValueExW(key, L"installPath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value),
                               static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? 0 : 1;
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kInstallKey, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return command == L"regclear" ? 0 : 1;
    int result = 0;
    if (command == L"regclear") {
        const LONG r = RegDeleteValueW(key, L"installPath");
        result = r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? 0 : 1;
    } else {
        wchar_t text[4096] = {};
        DWORD size = sizeof text - sizeof(wchar_t);
        result = RegQueryValueExW(key, L"installPath", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                         ERROR_SUCCESS
                     ? 0
                     : 1;
        if (result == 0)
            printUtf8(text);
    }
    RegCloseKey(key);
    return result;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 2 && (std::wstring(argv[1]) == L"regvalue" || std::wstring(argv[1]) == L"regclear"))
        return registryCommand(argv[1], nullptr);
    if (argc == 3 && (std::wstring(argv[1]) == L"settemp" || std::wstring(argv[1]) == L"regdword" ||
                      std::wstring(argv[1]) == L"regexpand"))
        return registryCommand(argv[1], argv[2]);

    if (argc == 2 && std::wstring(argv[1]) == L"codepage") {
        std::printf("%u\n", GetACP());
        return 0;
    }
    if (argc == 1) {
        wchar_t self[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH - 5);
        if (n == 0 || n >= MAX_PATH - 5)
            return 2;
        const std::wstring report = std::wstring(self) + L".txt";
        const int size = WideCharToMultiByte(CP_UTF8, 0, self, -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? size : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, self, -1, &text[0], size, nullptr, nullptr);
        HANDLE f = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return 2;
        DWORD written = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size() - 1), &written, nullptr);
        CloseHandle(f);
        return 0;
    }
    if (argc == 2 && std::wstring(argv[1]) == L"locale") {
        std::printf("%u %04lx\n", GetACP(), static_cast<unsigned long>(GetUserDefaultLCID()));
        return 0;
    }
    if (argc == 5 && std::wstring(argv[1]) == L"parent")
        return runParent(argv[2], static_cast<DWORD>(_wtoi(argv[3])), argv[4]);
    if (argc < 3)
        return 2;
    const std::wstring command = argv[1], prefix = argv[2];
    const bool click = command == L"click" || command == L"enter" || command == L"heldenter";
    const bool settext = command == L"settext";
    const bool type = command == L"type";
    const DWORD ms = argc > 3 && !click && !settext && !type ? static_cast<DWORD>(_wtoi(argv[3])) : 20000;
    std::wstring title;
    wantLonger = command == L"longer" || command == L"nolonger";
    if (command == L"absent" || command == L"nolonger")
        return waitFor(prefix, ms, &title) ? (printUtf8(title), 1) : 0;
    HWND w = waitFor(prefix, ms, &title);
    if (!w)
        return 1;
    const bool enter = command == L"enter" || command == L"heldenter";
    if (command == L"heldenter") {
        for (int i = 0; i < 3; ++i)
            PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0x40000001);
        PostMessageW(w, WM_KEYUP, VK_RETURN, 0xC0000001);
    } else if (enter) {
        PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0x00000001);
        PostMessageW(w, WM_KEYUP, VK_RETURN, 0xC0000001);
    }
    if (command == L"wait" || wantLonger)
        printUtf8(title);
    else if (command == L"answers")
        return probeAnswers(w, prefix, ms);
    else if (click) {
        if (argc <= 4)
            return enter ? 0 : 2;
        const LPARAM at = MAKELPARAM(_wtoi(argv[3]), _wtoi(argv[4]));
        PostMessageW(w, WM_MOUSEMOVE, 0, at);
        PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(w, WM_LBUTTONUP, 0, at);
    } else if (settext && argc > 3) {
        HWND edit = FindWindowExW(w, nullptr, L"Edit", nullptr);
        if (!edit)
            return 1;
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
    } else if (type && argc > 3) {
        HWND edit = FindWindowExW(w, nullptr, L"Edit", nullptr);
        if (!edit)
            return 1;
        const LRESULT end = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
        SendMessageW(edit, EM_SETSEL, end, end);
        for (const wchar_t* c = argv[3]; *c; ++c)
            SendMessageW(edit, WM_CHAR, *c, 1);
    } else if (command == L"edittext") {
        HWND edit = FindWindowExW(w, nullptr, L"Edit", nullptr);
        if (!edit)
            return 1;
        // Another process's control: GetWindowText would give its caption.
        wchar_t text[1024] = {};
        SendMessageW(edit, WM_GETTEXT, 1023, reinterpret_cast<LPARAM>(text));
        printUtf8(text);
    } else if (command == L"close")
        PostMessageW(w, WM_CLOSE, 0, 0);
    else if (!enter)
        return 2;
    return 0;
}
