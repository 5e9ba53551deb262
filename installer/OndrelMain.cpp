// Entry of the installer: elevation, the installer's own switches, the
// single-instance guard, the process-wide services, the main window and
// the message loop, whose quit code becomes the exit code.
#include "installer/process/CommandLineOptions.h"
#include "installer/process/Elevation.h"
#include "installer/process/InternalArguments.h"
#include "installer/process/RunEnd.h"
#include "installer/process/SingleInstance.h"
#include "installer/setup/InstallManager.h"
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

// "/verysilent" and "/path" in any letter case. The value after "/path" is
// scanned too, as any other argument. The program's own marks are not
// arguments here: none of them is a "/path" value. True when silent.
bool scanSwitches()
{
    std::vector<const char*> args;
    for (int i = 1; i < __argc; ++i)
        if (__argv[i] && !isInternalArgument(__argv[i]))
            args.push_back(__argv[i]);
    bool silent = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (lstrcmpiA(args[i], "/verysilent") == 0) {
            InstallManager::instance().setSilentInstall(true);
            silent = true;
        } else if (lstrcmpiA(args[i], "/path") == 0 && i + 1 < args.size()) {
            InstallManager::instance().setCommandLinePath(args[i + 1]);
        }
    }
    return silent;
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

    const bool silent = scanSwitches();
    // A broken configuration ends the run with its own code before another
    // installer is looked for, and nothing starts: no extraction, no query,
    // no setup program. Its box has shown.
    if (InstallManager::instance().configFailed())
        return endBeforeWindow(RunEnd::ConfigFailed);
    // Named after the game: another game's installer is no reason to stop.
    const std::string& game = InstallManager::instance().getConfig().installName;
    if (!silent && createSingleInstanceMutex(game.c_str()) == InstanceGuard::AlreadyRunning) {
        showMessageBox(nullptr, "游戏已经启动了！", "提示", MB_OK | MB_ICONERROR);
        return endBeforeWindow(RunEnd::AlreadyRunning);
    }

    srand(GetTickCount() ^ static_cast<unsigned>(time(nullptr)));
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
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
