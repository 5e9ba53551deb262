#include "installer/process/InternalArguments.h"

bool isInternalArgument(const std::string& argument)
{
    return argument == kRelaunchedArg || argument == kPretendUnelevatedArg || argument == kPretendNoAccessListsArg;
}

std::vector<std::string> withoutInternalArguments(const std::vector<std::string>& arguments)
{
    std::vector<std::string> kept;
    for (const std::string& a : arguments)
        if (!isInternalArgument(a))
            kept.push_back(a);
    return kept;
}

bool hasArgument(const std::vector<std::string>& arguments, const char* name)
{
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == name)
            return true;
    return false;
}
