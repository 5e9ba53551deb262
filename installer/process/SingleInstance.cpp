#include "installer/process/SingleInstance.h"

#include "handles/KernelHandle.h"
#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include <algorithm>
#include <string>

namespace {

// Empty in silent mode and when creating it failed.
KernelHandle instanceMutex;

// A backslash would make the name a namespace path and the creation fail,
// and an empty name an unnamed mutex: either would leave the game unguarded.
// An empty title is the configuration's default game.
std::wstring mutexName(const char* gameTitle)
{
    std::wstring name = shownText(gameTitle);
    if (name.empty())
        name = L"TaviGames";
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

} // namespace

InstanceGuard createSingleInstanceMutex(const char* gameTitle)
{
    instanceMutex.reset(CreateMutexW(nullptr, TRUE, mutexName(gameTitle).c_str()));
    const DWORD error = GetLastError();
    devLog("after creating mutex");
    if (!instanceMutex) {
        devLog("create mutex failed");
        return InstanceGuard::Failed;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        instanceMutex.reset();
        return InstanceGuard::AlreadyRunning;
    }
    return InstanceGuard::Acquired;
}

void releaseSingleInstanceMutex()
{
    if (!instanceMutex)
        return;
    ReleaseMutex(instanceMutex.get());
    // Closing the last handle removes the name: the next instance can
    // create it even while this process is still ending.
    instanceMutex.reset();
}
