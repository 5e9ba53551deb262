// updater_probe: the installer's entry without the wizard's buttons. It
// builds the main window as the installer does, then starts the one-key
// flow itself, so the update road (script answer, download, check, setup)
// runs as in the product; it ends with the loop's quit code, or with 0 once
// the install has completed. Started without arguments, as the installer's
// restart starts it, it only leaves a mark in ONDREL_PROBE_RESTART_MARK.
#include "installer/InstallManager.h"
#include "installer/Updater.h"
#include "installer/UpdaterImpl.h"
#include "scripting/LuaScript.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/PopUpRegistry.h"
#include "toolkit/Window.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class QuitOnComplete : public EventListener {
public:
    void onEvent(const char*, const char* event, intptr_t, intptr_t) override
    {
        if (std::strcmp(event, "EVENT_INSTALL_COMPLETE") == 0)
            PostQuitMessage(0);
    }
};

} // namespace

int main(int argc, char**)
{
    if (argc < 2) {
        if (const char* mark = std::getenv("ONDREL_PROBE_RESTART_MARK"))
            if (FILE* f = std::fopen(mark, "w"))
                std::fclose(f);
        return 0;
    }
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    registerWindowClass(GetModuleHandleA(nullptr));
    LuaScript::instance();
    auto* window = new Updater(InstallManager::instance().getConfig().installName.c_str());
    PopUpRegistry& popUps = PopUpRegistry::instance();
    window->show();
    popUps.popUps(0).insert(window);
    QuitOnComplete quit;
    InstallManager::instance().events().subscribe(&quit);

    window->flow().actionPerformed("btnOneKeyInstall");
    const int code = runMessageLoop();
    std::printf("state %d\n", static_cast<int>(InstallManager::instance().state));
    InstallManager::instance().events().unsubscribe(&quit, false);
    popUps.deletePending(popUps.pendingPopUps());
    popUps.deleteAllRegistered();
    return code;
}
