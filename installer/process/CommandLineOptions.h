// The installer's own arguments, read wide from the process's command line
// and held as UTF-8, so that no argument depends on a code page on its way
// through; built on first use, read-only afterwards.
#pragma once

#include "installer/process/OptionMap.h"

#include <string>
#include <vector>

// Every argument, the program first, as CommandLineToArgvW splits them.
const std::vector<std::string>& commandLineArguments();

// The option map of those arguments, without the program's own marks
// (InternalArguments.h).
const OptionMap& commandLineOptions();

// Whether the argument name was given (after the program).
bool hasCommandLineArgument(const char* name);
