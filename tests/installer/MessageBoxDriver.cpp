// msgbox_driver OUTFILE TIMEOUT_MS EXENAME [TEXT]: waits for a message box
// ("#32770") of a process whose program file is named EXENAME (and, with
// TEXT, whose text starts with it), writes its caption and text to
// OUTFILE as UTF-8 lines, and confirms it.
// Exits 0 when a box was confirmed, 1 when none came in time.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    return s;
}

struct Found {
    std::wstring exeName;
    std::wstring textPrefix;
    HWND box = nullptr;
    std::wstring text;
};

BOOL CALLBACK findText(HWND child, LPARAM p)
{
    auto* found = reinterpret_cast<Found*>(p);
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    if (lstrcmpiW(cls, L"Static") == 0 && text[0] && found->text.empty())
        found->text = text;
    return TRUE;
}

// Tests run side by side on one display: only the named program's boxes count.
bool ownedBy(HWND w, const std::wstring& exeName)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!p)
        return false;
    wchar_t path[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    bool ok = QueryFullProcessImageNameW(p, 0, path, &n) != 0;
    CloseHandle(p);
    if (!ok)
        return false;
    const wchar_t* base = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/')
            base = c + 1;
    return lstrcmpiW(base, exeName.c_str()) == 0;
}

BOOL CALLBACK findBox(HWND w, LPARAM p)
{
    auto* found = reinterpret_cast<Found*>(p);
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(w) && ownedBy(w, found->exeName)) {
        if (!found->textPrefix.empty()) {
            found->text.clear();
            EnumChildWindows(w, findText, p);
            if (found->text.compare(0, found->textPrefix.size(), found->textPrefix) != 0) {
                found->text.clear();
                return TRUE; // another box, or its text is not there yet
            }
        }
        found->box = w;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const DWORD limit = static_cast<DWORD>(atoi(argv[2]));
    const ULONGLONG deadline = GetTickCount64() + limit;
    Found found;
    for (const char* c = argv[3]; *c; ++c)
        found.exeName += static_cast<wchar_t>(*c);
    if (argc == 5) {
        const int n = MultiByteToWideChar(CP_ACP, 0, argv[4], -1, nullptr, 0);
        std::wstring prefix(n > 0 ? n : 1, L'\0');
        MultiByteToWideChar(CP_ACP, 0, argv[4], -1, &prefix[0], n);
        prefix.resize(n > 0 ? n - 1 : 0);
        found.textPrefix = prefix;
    }
    while (!found.box && GetTickCount64() < deadline) {
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&found));
        if (!found.box)
            Sleep(50); // polling another process's windows; nothing to wait on
    }
    if (!found.box)
        return 1;
    // The text control may be filled just after the box appears.
    for (int i = 0; i < 40 && found.text.empty(); ++i) {
        EnumChildWindows(found.box, findText, reinterpret_cast<LPARAM>(&found));
        if (found.text.empty())
            Sleep(50);
    }
    wchar_t caption[256] = {};
    GetWindowTextW(found.box, caption, 256);
    FILE* out = fopen(argv[1], "wb");
    if (out) {
        fprintf(out, "%s\n%s\n", utf8(caption).c_str(), utf8(found.text.c_str()).c_str());
        fclose(out);
    }
    PostMessageW(found.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}
