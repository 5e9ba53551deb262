// The arithmetic of drawing a picture: which part of it lands where once the
// source is clipped to the picture, and which GDI+ quality settings a draw
// uses. Free of Windows headers so that it is tested natively.
#pragma once

struct PictureRect {
    int x;
    int y;
    int w;
    int h;
};

inline bool operator==(const PictureRect& a, const PictureRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

struct PicturePart {
    PictureRect dst;
    PictureRect src;
};

// Clips the source rectangle to a picture of the given size and shrinks and
// shifts the destination in proportion. False when nothing is to be drawn:
// the source is empty (zero or negative width or height) or misses the
// picture.
bool clipPicturePart(const PictureRect& dst, const PictureRect& src, int pictureW, int pictureH,
                     PicturePart* out);

// GDI+ settings of one draw, as the values of the GDI+ enumerations.
struct PictureDrawSettings {
    int compositingMode;    // 0 source-over, 1 source-copy
    int interpolationMode;  // 0 default, 5 nearest neighbour, 7 high-quality bicubic
    int smoothingMode;      // 0 default, 1 high speed, 3 none
    int pixelOffsetMode;    // 0 default, 3 none, 4 half
    int compositingQuality; // 0 default, 1 high speed
};

inline bool operator==(const PictureDrawSettings& a, const PictureDrawSettings& b)
{
    return a.compositingMode == b.compositingMode && a.interpolationMode == b.interpolationMode &&
           a.smoothingMode == b.smoothingMode && a.pixelOffsetMode == b.pixelOffsetMode &&
           a.compositingQuality == b.compositingQuality;
}

// Opaque pictures drawn without attributes are copied, everything else is
// blended; natural size takes the cheapest path, shrinking the best filter
// and enlarging keeps hard pixel edges.
PictureDrawSettings pictureDrawSettings(bool hasAlpha, bool hasAttributes, int dstW, int dstH, int srcW,
                                        int srcH);
