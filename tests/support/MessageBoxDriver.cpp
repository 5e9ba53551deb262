// The message-box driver of the tests: confirms message boxes of another
// program and reports what they said.
//
// msgbox_driver OUTFILE TIMEOUT_MS EXENAME [TEXT]
//   waits for a message box of a process whose program file is named
//   EXENAME (and, with TEXT, whose text starts with it), writes its caption
//   and text to OUTFILE as UTF-8 lines and confirms it. Exits 0 when a box
//   was confirmed, 1 when none came in time.
// msgbox_driver run TIMEOUT_MS PROGRAM [ARGUMENTS...]
//   runs PROGRAM (its output goes to standard error), confirms every box it
//   shows and reports each one and its exit code on standard output in
//   UTF-8:  BOX<TAB>caption<TAB>text<TAB>error|none ... EXIT<TAB>code
//   (TIMEOUT, and the program ended, when it runs longer; START-FAILED).
// msgbox_driver answer CAPTION ok|cancel REPORT [TIMEOUT_MS]
//   waits (10 s unless told) for a box with exactly that caption, writes to
//   REPORT in the system code page its texts, its owner window and which of
//   OK, Cancel, Yes and No it has, one a line, and presses the named button.
//   Exits 0 when a box was answered, 1 when none came in time.
#include "support/DialogWindow.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

int confirmOne(const wchar_t* outFile, DWORD timeoutMs, const std::wstring& exeName, const std::wstring& textPrefix)
{
    // Tests run side by side on one display: only the named program's boxes count.
    HWND box = waitForDialog(
        [&](HWND w) {
            if (lstrcmpiW(ownerProgramName(w).c_str(), exeName.c_str()) != 0)
                return false;
            return textPrefix.empty() || readDialog(w).text.compare(0, textPrefix.size(), textPrefix) == 0;
        },
        timeoutMs);
    if (!box)
        return 1;
    DialogView view = readDialog(box);
    // The text control may be filled just after the box appears.
    for (int i = 0; i < 40 && view.text.empty(); ++i) {
        Sleep(50);
        view = readDialog(box);
    }
    if (FILE* out = _wfopen(outFile, L"wb")) {
        std::fprintf(out, "%s\n%s\n", utf8(view.caption).c_str(), utf8(view.text).c_str());
        std::fclose(out);
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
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
        out.append(*p == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += *p;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

BOOL CALLBACK confirmShown(HWND w, LPARAM param)
{
    auto* seen = reinterpret_cast<std::pair<DWORD, std::set<HWND>>*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != seen->first || !isShownDialog(w) || seen->second.count(w))
        return TRUE;
    const DialogView view = readDialog(w);
    if (view.text.empty())
        return TRUE; // not laid out yet
    seen->second.insert(w);
    std::printf("BOX\t%s\t%s\t%s\n", utf8(view.caption).c_str(), utf8(view.text).c_str(), view.icon ? "error" : "none");
    std::fflush(stdout);
    PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

int runAndConfirm(DWORD timeoutMs, int argc, wchar_t** argv)
{
    std::wstring command;
    for (int i = 0; i < argc; ++i)
        command += (i ? L" " : L"") + quoted(argv[i]);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_ERROR_HANDLE); // the reports alone on stdout
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("START-FAILED\t%lu\n", GetLastError());
        return 2;
    }
    std::pair<DWORD, std::set<HWND>> seen{pi.dwProcessId, {}};
    const ULONGLONG start = GetTickCount64();
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
        EnumWindows(confirmShown, reinterpret_cast<LPARAM>(&seen));
        if (GetTickCount64() - start > timeoutMs) {
            TerminateProcess(pi.hProcess, 255);
            std::printf("TIMEOUT\n");
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            return 2;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    std::printf("EXIT\t%ld\n", long(code));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}

std::string systemCodePage(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

BOOL CALLBACK collectText(HWND child, LPARAM param)
{
    wchar_t cls[16] = {}, text[1024] = {};
    GetClassNameW(child, cls, 16);
    GetWindowTextW(child, text, 1024);
    if (lstrcmpW(cls, L"Static") == 0)
        *reinterpret_cast<std::wstring*>(param) += text;
    return TRUE;
}

int answer(const std::wstring& caption, bool ok, const wchar_t* report, DWORD timeoutMs)
{
    HWND box = waitForDialog([&](HWND w) { return readDialog(w).caption == caption; }, timeoutMs);
    if (!box)
        return 1;
    std::wstring text;
    EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&text));
    if (FILE* out = _wfopen(report, L"wb")) {
        std::fprintf(out, "%s\n%llu\n%s%s%s%s\n", systemCodePage(text).c_str(),
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetWindow(box, GW_OWNER))),
                     GetDlgItem(box, IDOK) ? "ok " : "", GetDlgItem(box, IDCANCEL) ? "cancel " : "",
                     GetDlgItem(box, IDYES) ? "yes " : "", GetDlgItem(box, IDNO) ? "no " : "");
        std::fclose(out);
    }
    const int id = ok ? IDOK : IDCANCEL;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 4 && std::wstring(argv[1]) == L"run")
        return runAndConfirm(DWORD(_wtoi(argv[2])), argc - 3, argv + 3);
    if ((argc == 5 || argc == 6) && std::wstring(argv[1]) == L"answer") {
        const std::wstring button = argv[3];
        if (button != L"ok" && button != L"cancel")
            return 2;
        return answer(argv[2], button == L"ok", argv[4], argc == 6 ? DWORD(_wtoi(argv[5])) : 10000);
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: msgbox_driver OUTFILE TIMEOUT_MS EXENAME [TEXT]\n"
                             "       msgbox_driver run TIMEOUT_MS PROGRAM [ARGUMENTS...]\n"
                             "       msgbox_driver answer CAPTION ok|cancel REPORT [TIMEOUT_MS]\n");
        return 2;
    }
    return confirmOne(argv[1], DWORD(_wtoi(argv[2])), argv[3], argc == 5 ? argv[4] : L"");
}
