#include "installer/setup/SetupStart.h"

#include "installer/setup/HeldFile.h"
#include "toolkit/DevLog.h"

#include <vector>

namespace {

// The file the system mapped as the process's image, by the name it gives.
bool imageIsHeld(HANDLE process, HANDLE held)
{
    std::vector<wchar_t> name(32768, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (!QueryFullProcessImageNameW(process, 0, name.data(), &size))
        return false;
    KernelHandle image(CreateFileW(name.data(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return image.valid() && sameFile(image.get(), held);
}

} // namespace

StartResult startHeldProgram(const std::wstring& program, std::wstring line, HANDLE held, KernelHandle& process,
                             KernelHandle& thread)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &info))
        return StartResult::NotStarted;
    KernelHandle newProcess(info.hProcess);
    KernelHandle newThread(info.hThread);
    if (held && !imageIsHeld(newProcess.get(), held)) {
        devLog("the setup's image is not the held file");
        TerminateProcess(newProcess.get(), 1);
        return StartResult::NotHeld;
    }
    if (ResumeThread(newThread.get()) == static_cast<DWORD>(-1)) {
        TerminateProcess(newProcess.get(), 1);
        return StartResult::NotStarted;
    }
    process = std::move(newProcess);
    thread = std::move(newThread);
    return StartResult::Started;
}
