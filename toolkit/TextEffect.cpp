/*
 * Draws a line of text by turning each character into an outline path, placing the outlines side
 * by side by their measured width and filling them all in one go. Each draw call stores its
 * parameters in the Impl, and render then works from those fields alone. The bitmap persists
 * between calls and is replaced only when the required size changes.
 */
#include "toolkit/TextEffect.h"

#include "toolkit/GdiplusHolders.h"
#include "toolkit/PictureCache.h"

#include <string>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

struct DeletePathTraits : ZeroIsEmpty {
    static void close(GpPath* p) { GdipDeletePath(p); }
};
struct DeleteBrushTraits : ZeroIsEmpty {
    static void close(GpSolidFill* b) { GdipDeleteBrush(b); }
};
struct DeleteStringFormatTraits : ZeroIsEmpty {
    static void close(GpStringFormat* f) { GdipDeleteStringFormat(f); }
};
using PathHolder = simpleGUI::GdiHolder<GpPath*, DeletePathTraits>;
using BrushHolder = simpleGUI::GdiHolder<GpSolidFill*, DeleteBrushTraits>;
using StringFormatHolder = simpleGUI::GdiHolder<GpStringFormat*, DeleteStringFormatTraits>;

PathHolder newPath()
{
    // On failure the holder is empty, so callers test get() before using the path.
    GpPath* p = nullptr;
    if (GdipCreatePath(FillModeAlternate, &p) != Ok)
        p = nullptr;
    return PathHolder(p);
}

// (int)(side + 0.5) + 1, kept inside int for any width a caller passes.
int bitmapSide(float side)
{
    const double rounded = static_cast<double>(side) + 0.5;
    if (rounded < -1e9)
        return 0;
    if (rounded > 1e9)
        return 1000000001;
    return static_cast<int>(rounded) + 1;
}

} // namespace

// render takes no arguments: draw has to set every field it reads before calling it.
struct TextEffect::Impl {
    void render();

    TextEffect* owner = nullptr;
    simpleGUI::GdiplusBitmap bitmap;
    std::wstring text;
    GpFontFamily* family = nullptr; // borrowed during draw
    float layoutWidth = 0;
    float layoutHeight = 32.0f;
    float letterSpacing = 0;
    float emSize = 26.0f;
    INT fontStyle = FontStyleRegular;
    BrushHolder brush;
};

void TextEffect::Impl::render()
{
    const int bw = bitmapSide(layoutWidth);
    const int bh = bitmapSide(layoutHeight);
    UINT currentW = 0, currentH = 0;
    if (bitmap.get()) {
        GdipGetImageWidth(bitmap.get(), &currentW);
        GdipGetImageHeight(bitmap.get(), &currentH);
    }
    // A bitmap of the right size is reused, so a repeated draw at the same width overwrites the
    // pixels behind the pointer handed out earlier.
    if (!bitmap.get() || static_cast<int>(currentW) != bw || static_cast<int>(currentH) != bh) {
        GpBitmap* fresh = nullptr;
        if (GdipCreateBitmapFromScan0(bw, bh, 0, PixelFormat32bppARGB, nullptr, &fresh) != Ok)
            fresh = nullptr;
        bitmap.reset(fresh);
    }
    if (!bitmap.get())
        return;

    GpGraphics* rawGraphics = nullptr;
    if (GdipGetImageGraphicsContext(bitmap.get(), &rawGraphics) != Ok)
        return;
    simpleGUI::GdiplusGraphics graphics(rawGraphics);
    // Alpha 0 makes the whole bitmap transparent, which also wipes the previous text from a reused
    // one.
    GdipGraphicsClear(graphics.get(), 0x00FFFFFF);
    GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
    GdipSetInterpolationMode(graphics.get(), InterpolationModeHighQualityBicubic);
    GdipSetPageUnit(graphics.get(), UnitPixel);

    // Wine refuses a null string format with InvalidParameter; the generic
    // default is what Windows uses for null anyway. It belongs to GDI+, so
    // a copy of it is what gets deleted.
    GpStringFormat* generic = nullptr;
    GpStringFormat* rawFormat = nullptr;
    if (GdipStringFormatGetGenericDefault(&generic) != Ok || GdipCloneStringFormat(generic, &rawFormat) != Ok)
        rawFormat = nullptr;
    StringFormatHolder format(rawFormat);

    PathHolder textPath = newPath();
    PathHolder glyph = newPath();
    if (!textPath.get() || !glyph.get())
        return;
    float x = 0;
    for (wchar_t c : text) {
        // One glyph path serves all characters; without the reset, earlier outlines would be
        // measured and added again.
        GdipResetPath(glyph.get());
        // A layout box of zero width and height sets only the origin, so the text is neither
        // wrapped nor clipped.
        const RectF box(x, 0, 0, 0);
        RectF bounds(0, 0, 0, 0);
        if (family && GdipAddPathString(glyph.get(), &c, 1, family, fontStyle, emSize, &box, format.get()) == Ok)
            if (GdipGetPathWorldBounds(glyph.get(), &bounds, nullptr, nullptr) != Ok)
                bounds = RectF(0, 0, 0, 0);
        // Start the outline exactly at the pen, whatever the side bearing.
        GpMatrix* shift = nullptr;
        // With the pen at 10 and an outline starting at 12, the shift is -2.
        if (GdipCreateMatrix2(1, 0, 0, 1, x - bounds.X, 0, &shift) == Ok) {
            GdipTransformPath(glyph.get(), shift);
            GdipDeleteMatrix(shift);
        }
        // FALSE starts a new figure, so no line joins this outline to the previous one.
        GdipAddPathPath(textPath.get(), glyph.get(), FALSE);
        // The pen moves by the drawn width: from 10, an outline 8 wide and a spacing of 2 lead to
        // 20. A character without an outline, such as a space, adds only the spacing.
        x += bounds.Width + letterSpacing;
    }
    // Outlines can overlap, for instance with negative spacing. The alternate mode set at creation
    // would leave holes there, while winding keeps them filled.
    GdipSetPathFillMode(textPath.get(), FillModeWinding);
    if (brush.get())
        GdipFillPath(graphics.get(), brush.get(), textPath.get());
}

TextEffect::TextEffect() : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    PictureCache::instance();
}

TextEffect::~TextEffect() = default;

void TextEffect::draw(GpFontFamily* family, int width, unsigned colour, const wchar_t* text, float spacing)
{
    Impl& r = *impl_;
    r.text = text ? text : L"";
    r.family = family;
    r.layoutWidth = static_cast<float>(width);
    r.layoutHeight = 32.0f;
    r.emSize = 26.0f;
    r.fontStyle = FontStyleRegular;
    r.letterSpacing = spacing;
    GpSolidFill* fill = nullptr;
    if (GdipCreateSolidFill(colour, &fill) != Ok)
        fill = nullptr;
    r.brush.reset(fill);
    r.render();
    // The family belongs to the caller, so no pointer to it is kept past the call.
    r.family = nullptr;
}

GpBitmap* TextEffect::bitmap() const
{
    return impl_->bitmap.get();
}
