// The packer's command line: the setup program, the output file name taken
// from it and the output folder. The arguments are read wide, so that a name
// in any characters stays itself.
#pragma once

#include <string>
#include <vector>

struct PackerArgs {
    std::wstring setupPath = L"data/setup.exe";
    std::wstring outputName = L"setup.exe";
    std::wstring outputDir = L"output";
};

// `args` are the arguments after the program's own name.
PackerArgs parsePackerArgs(const std::vector<std::wstring>& args);

// The position of the last backslash, or npos.
size_t findLastBackslash(const std::wstring& text);

// A plain file name that stays inside the output folder: not empty, not "."
// or "..", no path separator, drive colon, wildcard or control character.
bool isPlainFileName(const std::wstring& name);
