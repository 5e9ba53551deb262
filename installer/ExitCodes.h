// Process exit codes of the installer. A retired number is never reused.
#pragma once

enum ExitCode : int {
    EXIT_FINISHED = 0,
    EXIT_RESTART = 1,           // restarts itself, or stops after a damaged download
    EXIT_CONFIG_ERROR = 100,    // reading the configuration or choosing the path failed
    EXIT_EXTRACT_FAILED = 101,  // extracting the embedded setup program failed
    EXIT_LAUNCH_FAILED = 102,   // creating the setup program's process failed
    EXIT_SETUP_FAILED = 103,    // the setup program ended with a code other than 0
    EXIT_ALREADY_RUNNING = 104, // another instance holds the single-instance mutex
    EXIT_LOOP_FAILED = -1,      // the message loop failed to fetch a message
};
