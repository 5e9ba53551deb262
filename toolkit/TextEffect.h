// One line of wide text drawn as filled, anti-aliased GDI+ outline paths
// into a bitmap of its own. Glyphs are placed by their drawn extent, not by
// the font's advance widths, so the gap between two outlines is always the
// letter spacing. Render once and keep the bitmap: every glyph is a path.
// UI thread only.
#pragma once

#include <memory>

namespace Gdiplus {
class GpBitmap;
class GpFontFamily;
} // namespace Gdiplus

class TextEffect {
public:
    // Makes sure GDI+ runs (the picture cache owns it).
    TextEffect();
    ~TextEffect();
    TextEffect(const TextEffect&) = delete;
    TextEffect& operator=(const TextEffect&) = delete;

    // Renders text at 26 pixels (regular) into a (width + 1) x 33 bitmap in
    // colour (ARGB). The family is borrowed for the call; without one the
    // bitmap stays transparent. What falls outside the bitmap is lost.
    void draw(Gdiplus::GpFontFamily* family, int width, unsigned colour, const wchar_t* text, float spacing);

    // 32bppARGB, not premultiplied; owned here, valid until the next draw.
    // Null before the first draw.
    Gdiplus::GpBitmap* bitmap() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
