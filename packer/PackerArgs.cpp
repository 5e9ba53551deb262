#include "packer/PackerArgs.h"

#include <cstring>

size_t findLastBackslash(const std::string& text, LeadBytePredicate isLead)
{
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLead(c) && i + 1 < text.size())
            ++i;
        else if (c == '\\')
            found = i;
    }
    return found;
}

PackerArgs parsePackerArgs(const std::vector<std::string>& args, LeadBytePredicate isLead)
{
    PackerArgs result;
    if (!args.empty() && (args[0].empty() || args[0][0] != '-')) {
        result.setupPath = args[0];
        size_t slash = findLastBackslash(args[0], isLead);
        result.outputName = slash == std::string::npos ? args[0] : args[0].substr(slash + 1);
    }
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-outputdir") {
            result.outputDir = args[i + 1];
            break;
        }
    }
    return result;
}

bool isPlainFileName(const std::string& name, LeadBytePredicate isLead)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (isLead(c) && i + 1 < name.size())
            ++i;
        else if (c < 0x20 || std::strchr("<>:\"/\\|?*", c))
            return false;
    }
    // Windows drops trailing dots and spaces, which would name another file.
    char last = name.back();
    return last != '.' && last != ' ';
}
