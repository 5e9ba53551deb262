#include "platform/ShownText.h"

int showMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxW(owner, shownText(text).c_str(), shownText(caption).c_str(), type);
}

void setWindowTitle(HWND window, const char* title)
{
    SetWindowTextW(window, shownText(title).c_str());
}
