// Process exit codes of the installer and the roads that end with each.
// Every road ends through endRun (installer/process/RunEnd.h), whose table
// maps it to its code; the process returns from WinMain with the first code
// posted. A retired number is never reused.
#pragma once

enum ExitCode : int {
    // The finish page's button; the window closed (the exit box confirmed,
    // also on the finish page); a silent install that succeeded; the setup
    // program's exit code could not be read; a start without administrator
    // rights, once it has asked for the elevated relaunch.
    EXIT_FINISHED = 0,
    // The update road failed (no package, a "main.lua" that cannot run, a
    // failed download): a windowed run restarts itself, a silent one ends;
    // a damaged download, and one whose drive has no room or cannot be
    // written, ends the run.
    EXIT_RESTART = 1,
    // The configuration could not be read or no install path was chosen
    // (also a "/path" or "-installPath" that cannot be one); checked before
    // the single-instance check, so it is never 104.
    EXIT_CONFIG_ERROR = 100,
    // Extracting the embedded setup program failed.
    EXIT_EXTRACT_FAILED = 101,
    // Creating the setup program's process failed.
    EXIT_LAUNCH_FAILED = 102,
    // The setup program ended with a code other than 0.
    EXIT_SETUP_FAILED = 103,
    // Another instance holds the single-instance mutex (never silent).
    EXIT_ALREADY_RUNNING = 104,
    // The message loop failed to fetch a message.
    EXIT_LOOP_FAILED = -1,
};
