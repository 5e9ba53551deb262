// Owning holders for GDI+ flat-API objects, on the same non-copyable holder
// as the GDI handles.
#pragma once

#include "toolkit/GdiHolders.h"

#include <objbase.h>

#include <gdiplus.h>

namespace simpleGUI {

struct DisposeBitmapTraits : ZeroIsEmpty {
    static void close(Gdiplus::GpBitmap* b) { Gdiplus::DllExports::GdipDisposeImage(b); }
};
struct DeleteGraphicsTraits : ZeroIsEmpty {
    static void close(Gdiplus::GpGraphics* g) { Gdiplus::DllExports::GdipDeleteGraphics(g); }
};
struct DisposeImageAttributesTraits : ZeroIsEmpty {
    static void close(Gdiplus::GpImageAttributes* a) { Gdiplus::DllExports::GdipDisposeImageAttributes(a); }
};

using GdiplusBitmap = GdiHolder<Gdiplus::GpBitmap*, DisposeBitmapTraits>;
using GdiplusGraphics = GdiHolder<Gdiplus::GpGraphics*, DeleteGraphicsTraits>;
using GdiplusImageAttributes = GdiHolder<Gdiplus::GpImageAttributes*, DisposeImageAttributesTraits>;

} // namespace simpleGUI
