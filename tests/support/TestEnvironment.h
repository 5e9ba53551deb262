// The variables CTest gives every test of the tree (ondrel_test_environment
// in cmake/Ondrel.cmake): ONDREL_SOURCE_DIR and ONDREL_BINARY_DIR.
#pragma once

#include <string>

// The variable's value. Where it is not set (the program was started by
// hand, not through CTest) it throws, and the test fails with a message that
// names the variable instead of going on with a path that leads nowhere.
std::string requiredEnvironment(const char* name);
