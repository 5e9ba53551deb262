#include "installer/setup/SetupCommandLine.h"

SetupCommand composeSetupCommandLine(const SetupLaunch& launch, LeadBytePredicate isLeadByte)
{
    OptionMap options = launch.options;
    options.erase("/verysilent");
    options["-notify_wnd"] = launch.notifyTitle;
    options["-startGame"] = "false";
    // An empty "-installPath" from the command line names no folder.
    auto given = options.find("-installPath");
    if (given == options.end() || given->second.empty())
        options["-installPath"] = launch.installPath;
    options["-silentInstall"] = launch.silentInstall ? "true" : "false";

    SetupCommand command;
    command.installPath = options["-installPath"];
    std::string& line = command.commandLine;
    line = quoteArgument(launch.setupDir + "setup.exe", true, isLeadByte) + " /verysilent";
    for (const auto& option : options) {
        line += ' ';
        line += quoteArgument(option.first, false, isLeadByte);
        // A switch takes its value also when it is empty: the setup program
        // would otherwise take the next key for it.
        if (!option.second.empty() || option.first.compare(0, 1, "-") == 0) {
            line += ' ';
            line += quoteArgument(option.second, true, isLeadByte);
        }
    }
    line += ' ';
    line += launch.extraParams;
    return command;
}
