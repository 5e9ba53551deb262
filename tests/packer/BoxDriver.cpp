// Runs a program, confirms every message box it shows and reports each one
// (caption, text, whether it has an icon) and the exit code on stdout in
// UTF-8:  BOX<TAB>caption<TAB>text<TAB>error|none  ...  EXIT<TAB>code
// Usage: packer_box_driver <timeout-ms> <program> [arguments...]
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::string utf8(const std::wstring& w)
{
    // WideCharToMultiByte treats a length of 0 as an error, so an empty text is answered here.
    if (w.empty())
        return std::string();
    // The first call counts the bytes and the second writes them. With an explicit length no
    // terminator is counted, so the string is exactly n bytes long.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring windowText(HWND hwnd)
{
    // Starts out empty, so a failed call gives an empty text; a longer one is cut to 4095
    // characters.
    wchar_t text[4096] = L"";
    GetWindowTextW(hwnd, text, 4096);
    return text;
}

std::wstring className(HWND hwnd)
{
    wchar_t name[256] = L"";
    GetClassNameW(hwnd, name, 256);
    return name;
}

struct BoxContent {
    std::wstring text;
    bool icon = false;
};

BOOL CALLBACK readChild(HWND child, LPARAM param)
{
    auto* box = reinterpret_cast<BoxContent*>(param);
    if (_wcsicmp(className(child).c_str(), L"Static") != 0)
        return TRUE;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    // The style's low bits hold the kind of static control. An icon control counts when it really
    // has an icon; of the others, the first with a text supplies the message.
    if ((style & SS_TYPEMASK) == SS_ICON)
        box->icon = SendMessageW(child, STM_GETICON, 0, 0) != 0;
    else if (box->text.empty())
        box->text = windowText(child);
    return TRUE;
}

struct Search {
    DWORD pid;
    std::set<HWND>* seen;
};

BOOL CALLBACK findBox(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // #32770 is the system's window class for dialogs, message boxes included. A box still closing
    // from the last round is already in seen and is not reported twice.
    if (pid != search->pid || !IsWindowVisible(hwnd) || className(hwnd) != L"#32770" ||
        search->seen->count(hwnd))
        return TRUE;
    BoxContent box;
    EnumChildWindows(hwnd, readChild, reinterpret_cast<LPARAM>(&box));
    // Left out of seen on purpose, so that the next round looks at it again.
    if (box.text.empty())
        return TRUE; // not laid out yet
    search->seen->insert(hwnd);
    std::printf("BOX\t%s\t%s\t%s\n", utf8(windowText(hwnd)).c_str(), utf8(box.text).c_str(),
                box.icon ? "error" : "none");
    std::fflush(stdout);
    // Posted, not sent, so the driver does not wait for the box to handle it. This is the command
    // a click on OK produces.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

// Quoted so that the runtime's argument parser gives back exactly `arg`:
// backslashes before a quote, and at the end, are doubled.
std::wstring quoted(const wchar_t* arg)
{
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t* p = arg; *p; ++p) {
        if (*p == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two for itself and one to escape the quote.
        // Before other characters backslashes are literal and keep their number.
        out.append(*p == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += *p;
    }
    // A trailing backslash would otherwise escape the closing quote and join the next argument to
    // this one.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

} // namespace

int main()
{
    int argc = 0;
    // The wide command line keeps characters that the narrow argv of main could lose.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3) {
        std::fprintf(stderr, "usage: packer_box_driver <timeout-ms> <program> [args...]\n");
        return 2;
    }
    DWORD timeout = DWORD(_wtoi(argv[1]));
    std::wstring command;
    for (int i = 2; i < argc; ++i)
        command += (i > 2 ? L" " : L"") + quoted(argv[i]);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_ERROR_HANDLE); // the program's output goes to stderr
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets a writable buffer. Handles must
    // be inherited for the redirected output to work.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("START-FAILED\t%lu\n", GetLastError());
        return 2;
    }
    std::set<HWND> seen;
    DWORD start = GetTickCount();
    // The wait is also the polling interval: up to 20 ms for the program to end, then one look at
    // the windows.
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
        Search search{pi.dwProcessId, &seen};
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (GetTickCount() - start > timeout) {
            TerminateProcess(pi.hProcess, 255);
            std::printf("TIMEOUT\n");
            return 2;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    // Printed as signed, so an exit code of 0xFFFFFFFF appears as -1.
    std::printf("EXIT\t%ld\n", long(code));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
