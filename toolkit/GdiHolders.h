// Owning holders for GDI handles, on the programs' one handle holder.
#pragma once

#include "handles/Holder.h"

#include <windows.h>

namespace simpleGUI {

template <typename Handle, typename Traits>
using GdiHolder = Holder<Handle, Traits>;

// For DCs that were created; one from GetDC must go back through ReleaseDC, as WindowDC does.
struct DeleteDcTraits : ZeroIsEmpty {
    static void close(HDC h) { DeleteDC(h); }
};
// Select the object out of its DC before its holder closes it.
struct DeleteObjectTraits : ZeroIsEmpty {
    static void close(HGDIOBJ h) { DeleteObject(h); }
};

using MemoryDC = GdiHolder<HDC, DeleteDcTraits>;
using GdiObject = GdiHolder<HGDIOBJ, DeleteObjectTraits>;

// Borrows a window's DC for the object's lifetime. ReleaseDC must run on the thread that called
// GetDC, so keep the object on one thread.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    // A copy would release the same DC twice.
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A 32-bpp bottom-up DIB section, cleared to transparent black.
class DibSection {
public:
    DibSection() = default;
    DibSection(int width, int height);
    // Moving copies bits_ and the size as plain values, so do not read them from a moved-from
    // section.
    DibSection(DibSection&&) noexcept = default;
    DibSection& operator=(DibSection&&) noexcept = default;

    HBITMAP get() const { return static_cast<HBITMAP>(bitmap_.get()); }
    void* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GdiHolder<HGDIOBJ, DeleteObjectTraits> bitmap_;
    // Points into memory that the bitmap owns and is invalid once the bitmap is deleted.
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

class FontHandle {
public:
    FontHandle() = default;
    FontHandle(int height, bool bold, const char* face, bool underline);
    HFONT get() const { return static_cast<HFONT>(font_.get()); }
    // The holder takes over f, so the caller must not delete it.
    void reset(HFONT f) { font_.reset(f); }

private:
    GdiHolder<HGDIOBJ, DeleteObjectTraits> font_;
};

} // namespace simpleGUI
