// The installer's arguments as an ordered map of options, free of Windows:
// a word beginning with '-' takes the next argument as its value (whatever
// it looks like), any other word stands alone with an empty value, and a
// later key replaces an earlier one. Keys compare byte by byte.
#pragma once

#include <map>
#include <string>

using OptionMap = std::map<std::string, std::string>;

// argv[0] is the program and is skipped.
OptionMap buildOptionMap(int argc, const char* const* argv);
