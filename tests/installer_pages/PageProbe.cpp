// Stands in for the licence page's handler and for the game: writes how it
// was started (command line, current folder, show command) into its own
// path plus ".txt", one item a line, and ends.
#include <windows.h>

#include <cstdio>

int main()
{
    char self[MAX_PATH] = {};
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH - 5))
        return 2;
    char report[MAX_PATH + 8];
    std::snprintf(report, sizeof report, "%s.txt", self);
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    FILE* out = std::fopen(report, "wb");
    if (!out)
        return 1;
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    std::fprintf(out, "%s\n%s\n%d\n", GetCommandLineA(), folder, show);
    std::fclose(out);
    return 0;
}
