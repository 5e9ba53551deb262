// The packer's command line: the setup program, the output file name taken
// from it and the output folder. Texts are ANSI (double-byte code page)
// bytes, so a backslash is only found where it is not a trail byte.
#pragma once

#include "platform/LeadByte.h"

#include <string>
#include <vector>

struct PackerArgs {
    std::string setupPath = "data/setup.exe";
    std::string outputName = "setup.exe";
    std::string outputDir = "output";
};

// `args` are the arguments after the program's own name.
PackerArgs parsePackerArgs(const std::vector<std::string>& args,
                           LeadBytePredicate isLead = isGbkLeadByte);

// The position of the last backslash that is a character of its own, or npos.
size_t findLastBackslash(const std::string& text, LeadBytePredicate isLead = isGbkLeadByte);

// A plain file name that stays inside the output folder: not empty, not "."
// or "..", no path separator, drive colon, wildcard or control character.
// Trail bytes of double-byte characters are part of their character.
bool isPlainFileName(const std::string& name, LeadBytePredicate isLead = isGbkLeadByte);
