// fake_setup: a stand-in for the game's setup program. It records the
// arguments it received (UTF-8, one a line) in "-fake_record" FILE or else in
// the install folder's fake_setup_args.txt, creates the game's data folder
// "Trolen_Data\StreamingAssets" under "-installPath" (unless "-fake_no_data"),
// posts the progress message (50, 100) to the window titled "-notify_wnd",
// writes its own full path (UTF-8) into "-fake_where" FILE and the bytes of
// its own program file, read while it runs, into "-fake_copy" FILE, waits
// (at most 30 s) until the named event "-fake_hold" is set and until
// "-fake_until" FILE exists, so that a held setup is seen half done, posts
// (100, 100) and exits with the code given by "-fake_exit" (default 0).
// "-fake_progress_scale" N multiplies both progress values by N (a setup
// that reports bytes of a game of some GB posts values above 2^32).
// First of all it opens its own program file, as self-extracting setup
// programs do to find their payload, in the way "-fake_open" names:
// "read" (GENERIC_READ, FILE_SHARE_READ; the default), "readwrite"
// (GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE) or "fopen" (the C
// runtime's fopen(self, "rb")). When it cannot, it ends with 41 at once.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// Reads the whole program file through the open that mode names, into out
// when it is not null; false when the file cannot be opened or read.
bool readSelf(const std::wstring& mode, HANDLE out)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    char buffer[65536];
    DWORD written = 0;
    if (mode == L"fopen") {
        FILE* in = _wfopen(self, L"rb");
        if (!in)
            return false;
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
            if (out)
                WriteFile(out, buffer, static_cast<DWORD>(got), &written, nullptr);
        const bool ok = !ferror(in);
        fclose(in);
        return ok;
    }
    const DWORD share = mode == L"readwrite" ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    HANDLE in = CreateFileW(self, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(in, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
        if (out)
            WriteFile(out, buffer, got, &written, nullptr);
    CloseHandle(in);
    return ok;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 90;
    std::wstring installPath, notifyTitle, record, hold, where, until, copy, open = L"read";
    int exitCode = 0;
    unsigned long long scale = 1;
    bool makeData = true;
    std::string lines;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        lines += utf8(a) + "\n";
        std::wstring next = i + 1 < argc ? argv[i + 1] : L"";
        if (a == L"-installPath")
            installPath = next;
        else if (a == L"-notify_wnd")
            notifyTitle = next;
        else if (a == L"-fake_record")
            record = next;
        else if (a == L"-fake_exit")
            exitCode = _wtoi(next.c_str());
        else if (a == L"-fake_progress_scale")
            scale = _wcstoui64(next.c_str(), nullptr, 10);
        else if (a == L"-fake_no_data")
            makeData = false;
        else if (a == L"-fake_hold")
            hold = next;
        else if (a == L"-fake_where")
            where = next;
        else if (a == L"-fake_until")
            until = next;
        else if (a == L"-fake_copy")
            copy = next;
        else if (a == L"-fake_open")
            open = next;
    }
    LocalFree(argv);
    if (!readSelf(open, nullptr))
        return 41;

    if (!installPath.empty()) {
        if (makeData) {
            std::wstring data = installPath;
            if (data.back() != L'\\')
                data += L'\\';
            SHCreateDirectoryExW(nullptr, (data + L"Trolen_Data\\StreamingAssets").c_str(), nullptr);
        }
        if (record.empty())
            record = installPath + (installPath.back() == L'\\' ? L"" : L"\\") + L"fake_setup_args.txt";
    }
    if (!record.empty()) {
        HANDLE f = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(f, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
            CloseHandle(f);
        }
    }
    HWND notify = notifyTitle.empty() ? nullptr : FindWindowW(nullptr, notifyTitle.c_str());
    if (notify)
        PostMessageW(notify, 6365, static_cast<WPARAM>(50 * scale), static_cast<LPARAM>(100 * scale));
    if (!where.empty()) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::string path = utf8(self);
        HANDLE f = CreateFileW(where.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(f, path.data(), static_cast<DWORD>(path.size()), &written, nullptr);
            CloseHandle(f);
        }
    }
    if (!copy.empty()) {
        HANDLE out = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            readSelf(open, out);
            CloseHandle(out);
        }
    }
    // Another process's file: there is nothing to wait on but its presence.
    for (int i = 0; !until.empty() && i < 600 && GetFileAttributesW(until.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    if (!hold.empty()) {
        if (HANDLE e = OpenEventW(SYNCHRONIZE, FALSE, hold.c_str())) {
            WaitForSingleObject(e, 30000);
            CloseHandle(e);
        }
    }
    if (notify)
        PostMessageW(notify, 6365, static_cast<WPARAM>(100 * scale), static_cast<LPARAM>(100 * scale));
    return exitCode;
}
