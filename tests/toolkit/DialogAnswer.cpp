// Answers one message box for a test: waits for a dialog window ("#32770")
// with the given caption, writes what it shows to the report file (its
// text, its owner window and which of OK, Cancel, Yes and No it has), then
// presses the named button. Exit code 0 when a box was answered, 1 when none
// appeared in time, 2 on bad arguments.
//   toolkit_dialog_answer CAPTION ok|cancel REPORT [TIMEOUT_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Found {
    const char* caption;
    HWND box;
};

BOOL CALLBACK findBox(HWND window, LPARAM param)
{
    auto* found = reinterpret_cast<Found*>(param);
    char className[16] = {};
    char title[256] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(className, "#32770") == 0 && std::strcmp(title, found->caption) == 0 && IsWindowVisible(window)) {
        found->box = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collectText(HWND child, LPARAM param)
{
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (std::strcmp(className, "Static") != 0)
        return TRUE;
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof text);
    if (text[0])
        *reinterpret_cast<std::string*>(param) += text;
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const bool ok = std::strcmp(argv[2], "ok") == 0;
    if (!ok && std::strcmp(argv[2], "cancel") != 0)
        return 2;
    const DWORD timeoutMs = argc > 4 ? static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10)) : 10000;

    Found found = {argv[1], nullptr};
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!found.box) {
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&found));
        if (found.box)
            break;
        if (GetTickCount64() > deadline)
            return 1;
        Sleep(50); // polling another process's windows: nothing to wait on
    }

    std::string text;
    EnumChildWindows(found.box, collectText, reinterpret_cast<LPARAM>(&text));
    if (FILE* report = std::fopen(argv[3], "wb")) {
        std::fprintf(report, "%s\n%llu\n%s%s%s%s\n", text.c_str(),
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetWindow(found.box, GW_OWNER))),
                     GetDlgItem(found.box, IDOK) ? "ok " : "", GetDlgItem(found.box, IDCANCEL) ? "cancel " : "",
                     GetDlgItem(found.box, IDYES) ? "yes " : "", GetDlgItem(found.box, IDNO) ? "no " : "");
        std::fclose(report);
    }
    const int id = ok ? IDOK : IDCANCEL;
    PostMessageA(found.box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(found.box, id)));
    return 0;
}
