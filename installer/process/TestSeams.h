// The test seams (see InternalArguments.h) are read only in a test build of
// the installer: the template a publisher builds links the variant that
// answers false for every seam, so that no player's command line can make
// it pretend.
#pragma once

// Whether the seam name stands among the program's arguments; always false
// in the published template.
bool testSeamGiven(const char* name);
