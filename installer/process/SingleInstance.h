// The named mutex that marks a running installer, named after the game.
#pragma once

#include <windows.h>

constexpr const wchar_t* kSingleInstanceName = L"Vormel";

enum class InstanceGuard {
    Acquired,       // this is the only installer
    Failed,         // no mutex: the installer runs without a guard
    AlreadyRunning, // another installer holds it; our handle is closed again
};

// Creates the mutex (initially owned) and holds it for the run, logging
// "after creating mutex" and, when no handle came back, "create mutex
// failed".
InstanceGuard createSingleInstanceMutex();

// Releases and closes the mutex, so that its name is free for a new
// instance before that one starts.
void releaseSingleInstanceMutex();
