// The game's setup program's command line, free of Windows. Every text here
// is UTF-8: each piece is converted from its own encoding before it comes
// in, and the line goes to the setup program wide.
#pragma once

#include "installer/process/ArgumentQuoting.h"
#include "installer/process/OptionMap.h"

#include <string>

struct SetupLaunch {
    std::string setupDir;     // ends with a backslash
    OptionMap options;        // the installer's own arguments
    std::string notifyTitle;  // the window that receives the progress
    std::string installPath;  // the folder this install goes to
    bool silentInstall = false;
    std::string extraParams;  // the option page's switches, already command-line text
};

struct SetupCommand {
    std::string commandLine;
    // The folder the setup program is told to install into: the installer's
    // own unless its command line named one with "-installPath".
    std::string installPath;
};

// The quoted "setup.exe" path and "/verysilent", every option pair in
// ascending byte order of the keys (the installer's arguments without
// "/verysilent", with "-notify_wnd", "-startGame", "-silentInstall" and,
// unless given, "-installPath"), then the extra switches. Every key and
// value reaches the setup program as exactly the string it is here; a key
// beginning with '-' is always followed by its value, also an empty one.
SetupCommand composeSetupCommandLine(const SetupLaunch& launch, LeadBytePredicate isLeadByte = nullptr);
