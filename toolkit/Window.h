// The window class "SimpleWindow" that every toolkit window uses, and the
// object a window of that class is bound to.
#pragma once

#include <windows.h>

namespace simpleGUI {

extern HINSTANCE moduleInstance;

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // True when the message is consumed before TranslateMessage/DispatchMessage.
    virtual bool preTranslateMessage(MSG* msg);

    HWND handle() const { return hwnd_; }

protected:
    HWND hwnd_ = nullptr;

private:
    friend LRESULT CALLBACK staticWindowProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK staticWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace simpleGUI

constexpr const char* kWindowClassName = "SimpleWindow";
constexpr const wchar_t* kWindowClassNameW = L"SimpleWindow";

// Records the instance and registers "SimpleWindow"; a failure is reported
// in a message box and the program goes on.
void registerWindowClass(HINSTANCE instance);
