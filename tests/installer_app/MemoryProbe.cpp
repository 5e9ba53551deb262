// memory_probe TITLE: prints the working set, in KiB, of the process whose
// visible top-level window's title starts with TITLE; 1 when there is none.
// (Wine reports no private bytes for another process; its working set is
// the host process's resident memory.)
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    std::wstring prefix;
    HWND found = nullptr;
};

BOOL CALLBACK visit(HWND w, LPARAM p)
{
    auto* s = reinterpret_cast<Search*>(p);
    wchar_t title[512] = {};
    if (IsWindowVisible(w) && GetWindowTextW(w, title, 511) > 0 &&
        std::wcsncmp(title, s->prefix.c_str(), s->prefix.size()) == 0) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    Search search;
    search.prefix = argv[1];
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    DWORD pid = 0;
    if (!search.found || !GetWindowThreadProcessId(search.found, &pid))
        return 1;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return 1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    if (!ok || counters.WorkingSetSize == 0)
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(counters.WorkingSetSize / 1024));
    return 0;
}
