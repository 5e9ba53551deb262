#include "toolkit/MessageLoop.h"

#include "toolkit/Window.h"

#include <cstring>

namespace {

bool quitPosted = false;
int firstQuitCode = 0;

bool preTranslate(MSG* msg)
{
    if (!msg->hwnd)
        return false;
    HWND top = msg->hwnd;
    // GetParent also climbs from a popup to its owner.
    for (HWND up = GetParent(top); up; up = GetParent(up))
        top = up;
    char className[64];
    std::memset(className, 0, sizeof className);
    // The class is checked before the user data is read, since another class may store something
    // else there.
    if (!GetClassNameA(top, className, sizeof className - 1))
        return false;
    if (std::strcmp(className, kWindowClassName) != 0)
        return false;
    auto* object = reinterpret_cast<simpleGUI::Window*>(GetWindowLongPtrA(top, GWLP_USERDATA));
    return object && object->preTranslateMessage(msg);
}

} // namespace

int runMessageLoop()
{
    MSG msg;
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The loop has ended: a loop run after it starts afresh.
            quitPosted = false;
            return static_cast<int>(msg.wParam);
        }
        if (got == -1)
            return -1;
        if (preTranslate(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void postQuit(int code)
{
    // After postQuit(3), a postQuit(0) posts 3 again.
    if (!quitPosted) {
        quitPosted = true;
        firstQuitCode = code;
    }
    PostQuitMessage(firstQuitCode);
}

bool quitPending()
{
    return quitPosted;
}
