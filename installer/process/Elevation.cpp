#include "installer/process/Elevation.h"

#include "handles/KernelHandle.h"
#include "handles/ModuleHandle.h"
#include "installer/process/ArgumentQuoting.h"
#include "installer/process/CommandLineOptions.h"
#include "installer/process/TestSeams.h"
#include "platform/DllSearch.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

namespace {

template <typename F> F bind(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

bool isRunningAsAdmin()
{
    if (testSeamGiven(kPretendUnelevatedArg))
        return false;
    using OpenToken = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
    using TokenInfo = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
    const ModuleHandle advapi(loadSystemLibrary("Advapi32.dll"));
    if (!advapi.get())
        return true;
    auto openToken = bind<OpenToken>(advapi.get(), "OpenProcessToken");
    auto tokenInfo = bind<TokenInfo>(advapi.get(), "GetTokenInformation");
    if (!openToken || !tokenInfo)
        return true;
    HANDLE opened = nullptr;
    if (!openToken(GetCurrentProcess(), TOKEN_READ, &opened))
        return true;
    const KernelHandle token(opened);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool known = tokenInfo(token.get(), TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
    return known ? elevation.TokenIsElevated != 0 : true;
}

bool isRelaunchedCopy()
{
    return hasCommandLineArgument(kRelaunchedArg);
}

std::string relaunchParameters(const std::vector<std::string>& arguments)
{
    std::string line = kRelaunchedArg;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kRelaunchedArg)
            continue;
        line += ' ';
        line += quoteArgument(arguments[i], false);
    }
    return line;
}

void relaunchAsAdmin(const char* parameters)
{
    // The wide name: a folder outside the ANSI code page ("한글") has no
    // ANSI spelling, and the "?" in its place names no file.
    std::vector<wchar_t> path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size())
        return;
    const std::wstring wideParameters = utf8ToWide(parameters);
    ShellExecuteW(nullptr, L"runas", path.data(), wideParameters.c_str(), nullptr, SW_SHOW);
}
