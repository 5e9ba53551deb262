// Owns a window: destroys it when dropped or replaced, unless it is gone
// already (a child window dies with its parent).
#pragma once

#include "handles/Holder.h"

#include <windows.h>

namespace simpleGUI {

struct DestroyWindowTraits : ZeroIsEmpty {
    static void close(HWND h)
    {
        if (IsWindow(h))
            DestroyWindow(h);
    }
};

class WindowHolder {
public:
    WindowHolder() = default;
    explicit WindowHolder(HWND h) : window_(h) {}

    void reset(HWND h = nullptr) { window_.reset(h); }
    // The window while it exists; null once it was destroyed by anyone.
    HWND get() const
    {
        const HWND h = window_.get();
        return h && IsWindow(h) ? h : nullptr;
    }

private:
    Holder<HWND, DestroyWindowTraits> window_;
};

} // namespace simpleGUI
