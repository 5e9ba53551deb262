// The installer needs administrator rights: the elevation test and the
// relaunch of this program through the shell's "runas" verb.
#pragma once

#include "installer/process/InternalArguments.h"

#include <string>
#include <vector>

// True when the process token is elevated, and also whenever the question
// cannot be answered; false when the arguments hold kPretendUnelevatedArg.
bool isRunningAsAdmin();

// This process was started by the relaunch (kRelaunchedArg): it goes on
// whatever its rights, so that a start that the system does not elevate (a
// standard user with the elevation prompt turned off) relaunches once, not
// without end.
bool isRelaunchedCopy();

// The relaunch's parameters: kRelaunchedArg first, then every argument
// after the program name (all in UTF-8) as given, the test seams among
// them, each quoted so that the new process parses exactly the same
// strings (a blank, a quote or a backslash in an argument cannot add or
// change one). First, so that it is nobody's value ("/path" as the last
// argument stays without one).
std::string relaunchParameters(const std::vector<std::string>& arguments);

// Asks the shell to run this program's own file again with "runas" and the
// given parameters (UTF-8, handed over wide); the answer is not looked at.
void relaunchAsAdmin(const char* parameters);
