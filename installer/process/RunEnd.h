// The end of the run. Every road out of the installer ends here by name:
// the exit code it ends with (installer/process/ExitCodes.h) and whether a
// windowed run comes back as a new instance are chosen in runEndRule and
// nowhere else. endRun posts the code through the message loop, so the
// process ends by returning from WinMain and the first end posted wins.
#pragma once

enum class RunEnd {
    Finished,        // the finish page's button; a silent install that succeeded
    WindowClosed,    // the main window was destroyed (the exit box confirmed)
    SetupCodeUnread, // the setup program's exit code could not be read
    Elevating,       // the elevated relaunch has been asked for
    ConfigFailed,    // no configuration, or no install path chosen
    AlreadyRunning,  // another installer holds the single-instance mutex
    ExtractFailed,   // the embedded setup program could not be extracted
    LaunchFailed,    // the setup program's process could not be created
    SetupFailed,     // the setup program ended with a code other than 0
    UpdateFailed,    // no package, a "main.lua" that cannot run, a failed download
    PackageDamaged,  // the downloaded package failed its MD5 check
    NoRoomToDownload, // the download's drive has no room, its folder cannot be written, or
                      // another installer is downloading into it
};

struct RunEndRule {
    int exitCode;
    // A windowed run starts this program again, without arguments, before
    // it ends; a silent one only ends.
    bool restartsWindowed;
};

RunEndRule runEndRule(RunEnd road);

// Ends the run by the road's rule: a restart frees the single-instance
// mutex and starts the new instance first. The caller returns to the loop.
// UI thread only.
void endRun(RunEnd road, bool silent = false);
