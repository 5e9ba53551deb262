// Starting the setup program so that what runs is the file we hold: the
// process is created suspended, its image is compared (volume and file id)
// with the held file, and only then does it run.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <string>

enum class StartResult {
    Started,
    NotStarted, // the system would not create the process (not a program, a missing file)
    NotHeld,    // the process's image is not the held file: it was ended unstarted
};

// Starts program with the command line (wide, modifiable) from the
// installer's environment and current folder; held may be null (nothing
// to compare). On Started, process and thread hold the new process.
StartResult startHeldProgram(const std::wstring& program, std::wstring line, HANDLE held, KernelHandle& process,
                             KernelHandle& thread);
