#include "installer/process/SingleInstance.h"

#include "handles/KernelHandle.h"
#include "toolkit/DevLog.h"

namespace {

// Empty in silent mode and when creating it failed.
KernelHandle instanceMutex;

} // namespace

InstanceGuard createSingleInstanceMutex()
{
    instanceMutex.reset(CreateMutexW(nullptr, TRUE, kSingleInstanceName));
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
