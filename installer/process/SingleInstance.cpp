#include "installer/process/SingleInstance.h"

#include "toolkit/DevLog.h"

HANDLE singleInstanceMutex = nullptr;

InstanceGuard createSingleInstanceMutex()
{
    singleInstanceMutex = CreateMutexW(nullptr, TRUE, kSingleInstanceName);
    const DWORD error = GetLastError();
    devLog("after creating mutex");
    if (!singleInstanceMutex) {
        devLog("create mutex failed");
        return InstanceGuard::Failed;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(singleInstanceMutex);
        singleInstanceMutex = nullptr;
        return InstanceGuard::AlreadyRunning;
    }
    return InstanceGuard::Acquired;
}

void releaseSingleInstanceMutex()
{
    if (!singleInstanceMutex)
        return;
    ReleaseMutex(singleInstanceMutex);
    // Closing the last handle removes the name: the next instance can
    // create it even while this process is still ending.
    CloseHandle(singleInstanceMutex);
    singleInstanceMutex = nullptr;
}
