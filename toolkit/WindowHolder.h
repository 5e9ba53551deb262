// Owns a window: destroys it when dropped or replaced, unless it is gone
// already (a child window dies with its parent).
#pragma once

#include <windows.h>

#include <utility>

namespace simpleGUI {

class WindowHolder {
public:
    WindowHolder() = default;
    explicit WindowHolder(HWND h) : hwnd_(h) {}
    ~WindowHolder() { reset(); }
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;
    WindowHolder(WindowHolder&& o) noexcept : hwnd_(std::exchange(o.hwnd_, nullptr)) {}
    WindowHolder& operator=(WindowHolder&& o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.hwnd_, nullptr));
        return *this;
    }

    void reset(HWND h = nullptr)
    {
        if (hwnd_ && hwnd_ != h && IsWindow(hwnd_))
            DestroyWindow(hwnd_);
        hwnd_ = h;
    }
    // The window while it exists; null once it was destroyed by anyone.
    HWND get() const { return hwnd_ && IsWindow(hwnd_) ? hwnd_ : nullptr; }

private:
    HWND hwnd_ = nullptr;
};

} // namespace simpleGUI
