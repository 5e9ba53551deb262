// Arguments that are the installer's own business and nobody else's: the
// mark of an elevated relaunch and the test seams (read only by a test
// build, see TestSeams.h). They never reach the option map, and so never
// the game's setup program.
#pragma once

#include <string>
#include <vector>

// Carried by the copy that the elevation relaunch starts: that copy never
// relaunches again, elevated or not.
constexpr const char* kRelaunchedArg = "-ondrel_relaunched";
// Makes the elevation test answer "not elevated", so that the relaunch can
// be exercised on a machine where the test user is an administrator
// already. Handed on to the relaunched copy, which therefore also believes
// it is not elevated.
constexpr const char* kPretendUnelevatedArg = "-ondrel_pretend_unelevated";
// Makes every volume look as if it kept no access lists (as FAT32 and exFAT
// do), so that the road for such a download drive can be exercised.
constexpr const char* kPretendNoAccessListsArg = "-ondrel_pretend_no_acls";

// One of the three above, exactly as written (they stand alone, with no
// value after them).
bool isInternalArgument(const std::string& argument);

// The arguments in their order, without the internal ones.
std::vector<std::string> withoutInternalArguments(const std::vector<std::string>& arguments);

// Whether name stands among the arguments after the first (the program).
bool hasArgument(const std::vector<std::string>& arguments, const char* name);
