#include "toolkit/Window.h"

#include "platform/ShownText.h"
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
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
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
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace simpleGUI

void registerWindowClass(HINSTANCE instance)
{
    simpleGUI::moduleInstance = instance;
    // A Unicode class: a title or text given wide reaches the window as
    // it is, not through the system's code page.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = simpleGUI::staticWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(32512));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kWindowClassNameW;
    if (!RegisterClassExW(&wc))
        showMessageBox(nullptr, "RegisterClassEx failed!", "SimpleWindow", MB_ICONHAND);
    InitCommonControls();
}
