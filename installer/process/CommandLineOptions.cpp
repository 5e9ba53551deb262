#include "installer/process/CommandLineOptions.h"

#include "installer/process/InternalArguments.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <shellapi.h>

namespace {

std::vector<std::string> readArguments()
{
    std::vector<std::string> arguments;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(wideToUtf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

} // namespace

const std::vector<std::string>& commandLineArguments()
{
    static const std::vector<std::string> arguments = readArguments();
    return arguments;
}

const OptionMap& commandLineOptions()
{
    static const OptionMap options = [] {
        // The program's own marks would take the next argument as their value.
        const std::vector<std::string> arguments = withoutInternalArguments(commandLineArguments());
        std::vector<const char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(a.c_str());
        return buildOptionMap(static_cast<int>(argv.size()), argv.data());
    }();
    return options;
}

bool hasCommandLineArgument(const char* name)
{
    return hasArgument(commandLineArguments(), name);
}
