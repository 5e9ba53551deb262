// The installer needs administrator rights: the elevation test and the
// relaunch of this program through the shell's "runas" verb.
#pragma once

#include <string>
#include <vector>

// The argument that makes the elevation test answer "not elevated", so that
// the relaunch can be exercised on a machine where the test user is an
// administrator already. It is never handed on to the relaunched process,
// so a relaunch cannot repeat itself.
constexpr const char* kPretendUnelevatedArg = "-ondrel_pretend_unelevated";

// True when the process token is elevated, and also whenever the question
// cannot be answered; false when argv holds kPretendUnelevatedArg.
bool isRunningAsAdmin();

// The relaunch's parameters: every argument after the program name (all in
// UTF-8), each quoted so that the new process parses exactly the same
// strings (a blank, a quote or a backslash in an argument cannot add or
// change one), without kPretendUnelevatedArg.
std::string relaunchParameters(const std::vector<std::string>& arguments);

// Asks the shell to run this program's own file again with "runas" and the
// given parameters (UTF-8, handed over wide); the answer is not looked at.
void relaunchAsAdmin(const char* parameters);
