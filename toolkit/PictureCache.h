// The process-wide cache of decoded pictures. Pictures are RT_INSTALLDATA
// (1056) resources of the running executable, found by name without regard
// to case; each is decoded once and kept for the whole run, and its grey
// variant lives under the name plus "~GREY". The cache owns GDI+: its
// creation starts GDI+ and its destruction at exit shuts it down.
// UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/LoadedPicture.h"

namespace Gdiplus {
class GpGraphics;
class GpImageAttributes;
} // namespace Gdiplus

class PictureCache {
public:
    static PictureCache& instance();

    // The picture (or its grey variant), decoded on first use; empty when
    // the resource is missing. Keys are case-sensitive even though the
    // resource lookup is not.
    std::shared_ptr<LoadedPicture> get(const std::string& name, bool grey);

    // The whole picture at its natural size, top-left corner at (x, y).
    void drawPicture(HDC dc, const std::string& name, int x, int y);
    void drawPicture(Gdiplus::GpGraphics* graphics, const std::string& name, int x, int y);

    // The part (srcX, srcY, srcW, srcH) scaled into (dstX, dstY, dstW, dstH).
    // A source sticking out of the picture draws only its inside, into the
    // proportionally shrunk destination; an empty source draws nothing.
    void drawPart(HDC dc, const std::string& name, int dstX, int dstY, int dstW, int dstH, int srcX, int srcY,
                  int srcW, int srcH, bool grey);
    void drawPart(Gdiplus::GpGraphics* graphics, const std::string& name, int dstX, int dstY, int dstW, int dstH,
                  int srcX, int srcY, int srcW, int srcH, bool grey, Gdiplus::GpImageAttributes* attributes);

    // False and 0 x 0 when the picture is missing; a picture that did not
    // decode is there and measures 0 x 0.
    bool pictureSize(const std::string& name, int* w, int* h);

    // 0xAABBGGRR (a COLORREF under the alpha); 0xFF000000 when the pixel
    // cannot be read, 0xFFFFFFFF when the picture is missing.
    uint32_t picturePixel(const std::string& name, int x, int y);

private:
    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
