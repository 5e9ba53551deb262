// Entry of the installer.
#include "toolkit/MessageLoop.h"
#include "toolkit/Window.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    registerWindowClass(instance);
    return runMessageLoop();
}
