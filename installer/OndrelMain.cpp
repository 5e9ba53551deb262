// Entry of the installer.
#include "installer/InstallManager.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Window.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    registerWindowClass(instance);
    // Loads the configuration and chooses the install path; a bad
    // configuration has shown its message and queued the quit code 100.
    InstallManager::instance();
    return runMessageLoop();
}
