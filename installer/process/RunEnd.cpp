#include "installer/process/RunEnd.h"

#include "handles/KernelHandle.h"
#include "installer/process/ExitCodes.h"
#include "installer/process/SingleInstance.h"
#include "toolkit/MessageLoop.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The path alone, quoted: the new instance gets no arguments.
void startNewInstance()
{
    std::vector<wchar_t> path(10240, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // The name is freed before the new instance looks for it.
    releaseSingleInstanceMutex();
    if (n == 0 || n >= path.size())
        return;
    std::wstring line = L"\"" + std::wstring(path.data(), n) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(path.data(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        // Nothing waits for the new instance: its handles go at once.
        const KernelHandle process(info.hProcess);
        const KernelHandle thread(info.hThread);
    }
}

} // namespace

RunEndRule runEndRule(RunEnd road)
{
    switch (road) {
    case RunEnd::Finished:
    case RunEnd::WindowClosed:
    case RunEnd::SetupCodeUnread:
    case RunEnd::Elevating:
        return {EXIT_FINISHED, false};
    case RunEnd::ConfigFailed:
        return {EXIT_CONFIG_ERROR, false};
    case RunEnd::AlreadyRunning:
        return {EXIT_ALREADY_RUNNING, false};
    case RunEnd::ExtractFailed:
        return {EXIT_EXTRACT_FAILED, false};
    case RunEnd::LaunchFailed:
        return {EXIT_LAUNCH_FAILED, false};
    case RunEnd::SetupFailed:
        return {EXIT_SETUP_FAILED, false};
    case RunEnd::UpdateFailed:
        return {EXIT_RESTART, true};
    case RunEnd::PackageDamaged:
    // Another try would meet the same drive: the player frees it first.
    case RunEnd::NoRoomToDownload:
        return {EXIT_RESTART, false};
    }
    return {EXIT_FINISHED, false};
}

void endRun(RunEnd road, bool silent)
{
    const RunEndRule rule = runEndRule(road);
    if (rule.restartsWindowed && !silent)
        startNewInstance();
    postQuit(rule.exitCode);
}
