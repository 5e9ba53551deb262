#include "installer/process/TestSeams.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

bool testSeamGiven(const char* name)
{
    // The seams' names are ASCII.
    const std::string narrow = name ? name : "";
    const std::wstring wanted(narrow.begin(), narrow.end());
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return false;
    bool found = false;
    for (int i = 1; i < argc && !found; ++i)
        found = wanted == argv[i];
    LocalFree(argv);
    return found;
}
