// One picture decoded from the installer's resources, held as a
// premultiplied 32-bpp GDI+ bitmap. A picture whose data did not decode has
// no bitmap: it measures 0 x 0 and draws nothing.
#pragma once

#include <memory>

namespace Gdiplus {
class GpBitmap;
}

class LoadedPicture {
public:
    // Takes ownership of bitmap (may be null).
    LoadedPicture(Gdiplus::GpBitmap* bitmap, bool hasAlpha);
    ~LoadedPicture();
    LoadedPicture(const LoadedPicture&) = delete;
    LoadedPicture& operator=(const LoadedPicture&) = delete;

    // A premultiplied copy of source; hasAlpha tells whether the source's
    // pixel format carries alpha. A null source gives an empty picture.
    static std::shared_ptr<LoadedPicture> fromBitmap(Gdiplus::GpBitmap* source);
    // The grey variant of plain: luminance in red, green and blue, alpha kept.
    static std::shared_ptr<LoadedPicture> greyOf(const LoadedPicture& plain);

    Gdiplus::GpBitmap* bitmap() const { return bitmap_; }
    bool hasAlpha() const { return hasAlpha_; }
    int width() const;
    int height() const;

private:
    Gdiplus::GpBitmap* bitmap_;
    bool hasAlpha_;
};
