/*
 * Normalises pictures by redrawing them into new premultiplied 32-bpp bitmaps, so drawing code
 * meets a single pixel format whatever the source was. The grey variant starts from such a copy
 * and is redrawn through a colour matrix. Failures along the way leave a null bitmap or skip the
 * drawing; the result is a picture object in every case, never a null pointer.
 */
#include "toolkit/LoadedPicture.h"

#include "toolkit/GdiplusHolders.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr ARGB kClearColour = 0x00FFFFFF;

// Rows are input channels and columns output channels. Pure red 255 gives about 76 in red, green
// and blue; the three weights add up to 1, so white stays white.
const ColorMatrix kGreyMatrix = {{
    {0.3f, 0.3f, 0.3f, 0, 0},
    {0.59f, 0.59f, 0.59f, 0, 0},
    {0.11f, 0.11f, 0.11f, 0, 0},
    {0, 0, 0, 1, 0},
    {0, 0, 0, 0, 1},
}};

UINT imageWidth(GpBitmap* b)
{
    UINT w = 0;
    if (!b || GdipGetImageWidth(b, &w) != Ok)
        return 0;
    return w;
}

UINT imageHeight(GpBitmap* b)
{
    UINT h = 0;
    if (!b || GdipGetImageHeight(b, &h) != Ok)
        return 0;
    return h;
}

} // namespace

LoadedPicture::LoadedPicture(GpBitmap* bitmap, bool hasAlpha) : bitmap_(bitmap), hasAlpha_(hasAlpha) {}

LoadedPicture::~LoadedPicture()
{
    if (bitmap_)
        GdipDisposeImage(bitmap_);
}

int LoadedPicture::width() const
{
    return static_cast<int>(imageWidth(bitmap_));
}

int LoadedPicture::height() const
{
    return static_cast<int>(imageHeight(bitmap_));
}

std::shared_ptr<LoadedPicture> LoadedPicture::fromBitmap(GpBitmap* source)
{
    PixelFormat format = 0;
    if (source)
        GdipGetImagePixelFormat(source, &format);
    // Taken from the source, because the copy's own format has alpha even for an opaque picture.
    const bool alpha = (format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0;
    auto picture = std::make_shared<LoadedPicture>(nullptr, alpha);
    const UINT w = imageWidth(source), h = imageHeight(source);
    if (w == 0 || h == 0)
        return picture;
    // With stride 0 and no pixel pointer, GDI+ allocates and owns the pixels.
    if (GdipCreateBitmapFromScan0(static_cast<INT>(w), static_cast<INT>(h), 0, PixelFormat32bppPARGB,
                                  nullptr, &picture->bitmap_) != Ok) {
        picture->bitmap_ = nullptr;
        return picture;
    }
    GpGraphics* g = nullptr;
    if (GdipGetImageGraphicsContext(picture->bitmap_, &g) == Ok) {
        simpleGUI::GdiplusGraphics graphics(g);
        GdipGraphicsClear(g, kClearColour);
        // Giving both rectangles in pixels copies one to one; the source's stored resolution
        // cannot scale it.
        GdipDrawImageRectRectI(g, source, 0, 0, w, h, 0, 0, w, h, UnitPixel, nullptr, nullptr, nullptr);
    }
    return picture;
}

std::shared_ptr<LoadedPicture> LoadedPicture::greyOf(const LoadedPicture& plain)
{
    std::shared_ptr<LoadedPicture> grey = fromBitmap(plain.bitmap_);
    grey->hasAlpha_ = true;
    if (!grey->bitmap_)
        return grey;
    GpGraphics* g = nullptr;
    if (GdipGetImageGraphicsContext(grey->bitmap_, &g) != Ok)
        return grey;
    simpleGUI::GdiplusGraphics graphics(g);
    // Wipes the coloured copy, which would otherwise show through translucent grey pixels.
    GdipGraphicsClear(g, kClearColour);
    GpImageAttributes* a = nullptr;
    if (GdipCreateImageAttributes(&a) != Ok)
        return grey;
    simpleGUI::GdiplusImageAttributes attributes(a);
    GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, TRUE, &kGreyMatrix, nullptr,
                                      ColorMatrixFlagsDefault);
    const INT w = grey->width(), h = grey->height();
    GdipDrawImageRectRectI(g, plain.bitmap_, 0, 0, w, h, 0, 0, w, h, UnitPixel, a, nullptr, nullptr);
    return grey;
}
