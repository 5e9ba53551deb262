#include "toolkit/Window.h"

#include "toolkit/MessageLoop.h"

#include <commctrl.h>

namespace simpleGUI {

HINSTANCE moduleInstance = nullptr;

Window::~Window()
{
    if (hwnd_ && IsWindow(hwnd_)) {
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    }
    if (hwnd_ && IsWindow(hwnd_) && GetWindowLongPtrA(hwnd_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
}

LRESULT Window::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        postQuit(0);
        return 0;
    }
    return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

bool Window::preTranslateMessage(MSG*) { return false; }

LRESULT CALLBACK staticWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* object = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (object) {
        // The object's default processing must reach this window also while
        // the creating call has not yet returned the handle.
        if (!object->hwnd_)
            object->hwnd_ = hwnd;
        return object->windowProc(msg, wParam, lParam);
    }
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace simpleGUI

void registerWindowClass(HINSTANCE instance)
{
    simpleGUI::moduleInstance = instance;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = simpleGUI::staticWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(32512));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kWindowClassName;
    if (!RegisterClassExA(&wc))
        MessageBoxA(nullptr, "RegisterClassEx failed!", "SimpleWindow", MB_ICONHAND);
    InitCommonControls();
}
