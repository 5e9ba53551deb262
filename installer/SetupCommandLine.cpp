#include "installer/SetupCommandLine.h"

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
        if (!option.second.empty()) {
            line += ' ';
            line += quoteArgument(option.second, true, isLeadByte);
        }
    }
    line += ' ';
    line += launch.extraParams;
    return command;
}
