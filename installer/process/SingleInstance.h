// The named mutex that marks a running installer, named after the game.
#pragma once

#include <windows.h>

enum class InstanceGuard {
    Acquired,       // this is the only installer
    Failed,         // no mutex: the installer runs without a guard
    AlreadyRunning, // another installer holds it; our handle is closed again
};

// Creates the mutex named after the game's title (the configuration's
// "installName", in the program's own code page) and holds it for the run,
// so that two installers of one game keep each other out while those of
// two games do not. Logs "after creating mutex" and, when no handle came
// back, "create mutex failed".
InstanceGuard createSingleInstanceMutex(const char* gameTitle);

// Releases and closes the mutex, so that its name is free for a new
// instance before that one starts.
void releaseSingleInstanceMutex();
