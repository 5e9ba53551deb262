// dialog_driver keys TIMEOUT_MS KEYS: waits for a shown dialog ("#32770":
// a message box, the folder browser), brings it to the front and types KEYS
// through the keyboard input ("t" Tab, "e" Enter). The release of the last
// key comes once the dialog has closed, as a player's does. Prints the
// dialog's caption and text (UTF-8, "caption|text"). Exits 0 when the dialog
// closed on its keys, 1 when none came or it stayed open, 2 on a bad key.
#include "support/DialogWindow.h"

#include <cstdio>
#include <string>

namespace {

void sendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
    Sleep(100);
}

int typeKeys(DWORD timeoutMs, const std::wstring& keys)
{
    HWND dialog = waitForDialog([](HWND) { return true; }, timeoutMs);
    if (!dialog) {
        std::fprintf(stderr, "dialog_driver: no dialog\n");
        return 1;
    }
    // Keys go to the foreground window: on a loaded machine the dialog can
    // take a while to become it after it shows.
    for (int n = 0; n < 100 && GetForegroundWindow() != dialog; ++n) {
        SetForegroundWindow(dialog);
        Sleep(100);
    }
    Sleep(300); // and to give the focus to its control
    const DialogView view = readDialog(dialog);
    std::printf("%s\n", utf8(view.caption + L"|" + view.text).c_str());
    for (size_t i = 0; i < keys.size(); ++i) {
        const WORD vk = keys[i] == L't' ? VK_TAB : keys[i] == L'e' ? VK_RETURN : 0;
        if (!vk)
            return 2;
        sendKey(vk, false);
        if (i + 1 == keys.size()) {
            for (int n = 0; n < 100 && IsWindow(dialog) && IsWindowVisible(dialog); ++n)
                Sleep(50);
            if (IsWindow(dialog) && IsWindowVisible(dialog)) {
                std::fprintf(stderr, "dialog_driver: the dialog stayed open (foreground %s)\n",
                             GetForegroundWindow() == dialog ? "yes" : "no");
                return 1;
            }
            Sleep(200);
        }
        sendKey(vk, true);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 || std::wstring(argv[1]) != L"keys") {
        std::fprintf(stderr, "usage: dialog_driver keys TIMEOUT_MS KEYS\n");
        return 2;
    }
    return typeKeys(DWORD(_wtoi(argv[2])), argv[3]);
}
