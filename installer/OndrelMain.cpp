// Entry of the installer: elevation, the installer's own switches, the
// single-instance guard, the process-wide services, the main window and
// the message loop, whose quit code becomes the exit code.
#include "installer/process/CommandLineOptions.h"
#include "installer/process/Elevation.h"
#include "installer/process/InternalArguments.h"
#include "installer/process/RunEnd.h"
#include "installer/process/SingleInstance.h"
#include "installer/setup/InstallManager.h"
#include "installer/setup/InstallPathCheck.h"
#include "installer/wizard/Updater.h"
#include "platform/DllSearch.h"
#include "platform/ShownText.h"
#include "platform/TextConversion.h"
#include "scripting/LuaScript.h"
#include "toolkit/DevLog.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/PopUpRegistry.h"
#include "toolkit/Window.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// What the switch scan found.
struct Switches {
    bool silent = false;
    // A "/path" or "-installPath" value that cannot be the install path,
    // and why; the run ends before anything keeps it.
    std::wstring refusedPath;
    InstallPathProblem problem = InstallPathProblem::None;
};

// "/verysilent" and "/path" in any letter case. The value after "/path" is
// scanned too, as any other argument. The program's own marks are not
// arguments here: none of them is a "/path" value. The arguments are the
// ones read wide (the runtime's narrow ones have lost what the system's
// code page lacks). An "-installPath" handed on to the setup program is
// held to the same rule as "/path".
Switches scanSwitches()
{
    const std::vector<std::string> all = commandLineArguments();
    std::vector<std::wstring> args;
    for (size_t i = 1; i < all.size(); ++i)
        if (!isInternalArgument(all[i]))
            args.push_back(utf8ToWide(all[i].c_str()));
    Switches found;
    auto refuse = [&found](const std::wstring& value, InstallPathProblem problem) {
        if (problem != InstallPathProblem::None && found.problem == InstallPathProblem::None) {
            found.refusedPath = value;
            found.problem = problem;
        }
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (lstrcmpiW(args[i].c_str(), L"/verysilent") == 0) {
            InstallManager::instance().setSilentInstall(true);
            found.silent = true;
        } else if (lstrcmpiW(args[i].c_str(), L"/path") == 0 && i + 1 < args.size()) {
            refuse(args[i + 1], InstallManager::instance().setCommandLinePath(args[i + 1]));
        }
    }
    // An empty value names no folder: the setup gets the installer's own.
    const OptionMap& options = commandLineOptions();
    const auto given = options.find("-installPath");
    if (given != options.end() && !given->second.empty()) {
        const std::wstring value = utf8ToWide(given->second.c_str());
        refuse(value, checkInstallPath(value));
    }
    return found;
}

// The refused value is named as it came, in any characters.
void showRefusedPath(const Switches& switches)
{
    const std::wstring text = shownText(installPathProblemText(switches.problem)) + switches.refusedPath;
    MessageBoxW(nullptr, text.c_str(), shownText("错误").c_str(), MB_OK | MB_ICONERROR);
}

// An end before the window exists takes the same road as every other: its
// code goes through the quit message and the process ends by returning, so
// that every destructor runs.
int endBeforeWindow(RunEnd road)
{
    endRun(road);
    return runMessageLoop();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    restrictDllSearch();
    if (!isRunningAsAdmin()) {
        // A relaunched copy that the system did not elevate goes on without
        // the rights: asking again would start copies without end.
        if (isRelaunchedCopy()) {
            devLog("Not runningAsAdmin after the relaunch. Going on ...");
        } else {
            devLog("Not runningAsAdmin. Elevating ...");
            // Rebuilt from the parsed arguments, each quoted, rather than the
            // raw text: the elevated process gets exactly the strings this
            // one got, and the mark of the relaunch.
            relaunchAsAdmin(relaunchParameters(commandLineArguments()).c_str());
            return endBeforeWindow(RunEnd::Elevating);
        }
    }

    // Before anything can build the install manager: its configuration's
    // texts are read in the thread's code page when the paths are composed.
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    const Switches switches = scanSwitches();
    const bool silent = switches.silent;
    // A broken configuration ends the run with its own code before another
    // installer is looked for, and nothing starts: no extraction, no query,
    // no setup program. Its box has shown.
    if (InstallManager::instance().configFailed())
        return endBeforeWindow(RunEnd::ConfigFailed);
    // So does a path that cannot be installed into: no install path.
    if (switches.problem != InstallPathProblem::None) {
        showRefusedPath(switches);
        return endBeforeWindow(RunEnd::ConfigFailed);
    }
    // Named after the game: another game's installer is no reason to stop.
    const std::string& game = InstallManager::instance().getConfig().installName;
    if (!silent && createSingleInstanceMutex(game.c_str()) == InstanceGuard::AlreadyRunning) {
        showMessageBox(nullptr, "游戏已经启动了！", "提示", MB_OK | MB_ICONERROR);
        return endBeforeWindow(RunEnd::AlreadyRunning);
    }

    srand(GetTickCount() ^ static_cast<unsigned>(time(nullptr)));
    InitCommonControls();
    OleInitialize(nullptr);

    const OptionMap& options = commandLineOptions();
    const auto notify = options.find("-notify_wnd");
    if (notify != options.end())
        InstallManager::instance().setParentNotifyWindow(FindWindowW(nullptr, utf8ToWide(notify->second.c_str()).c_str()));

    registerWindowClass(instance);
    LuaScript::instance();

    Updater* window;
    {
        const IMConfig& config = InstallManager::instance().getConfig();
        window = new Updater(config.installName.c_str());
    }
    PopUpRegistry& popUps = PopUpRegistry::instance();
    window->show();
    popUps.popUps(0).insert(window);

    const int code = runMessageLoop();

    popUps.deletePending(popUps.pendingPopUps());
    popUps.deleteAllRegistered();
    return code;
}
