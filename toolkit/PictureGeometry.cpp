/*
 * Works out what a picture draw covers and with which quality. clipPicturePart intersects the
 * source with the picture and scales the cut onto the destination in 64-bit integers, going back
 * to int only at the end; pictureDrawSettings chooses from the sizes and two flags. Neither keeps
 * any state or calls the other.
 */
#include "toolkit/PictureGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Wide arithmetic keeps sums like srcX + srcW defined for any input; the
// results are brought back into int range.
int saturate(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

bool clipPicturePart(const PictureRect& dst, const PictureRect& src, int pictureW, int pictureH,
                     PicturePart* out)
{
    // An empty source would otherwise divide by zero below.
    if (src.w <= 0 || src.h <= 0 || pictureW <= 0 || pictureH <= 0)
        return false;
    const int64_t left = src.x, top = src.y;
    const int64_t right = left + src.w, bottom = top + src.h;
    const int64_t il = std::max<int64_t>(left, 0), it = std::max<int64_t>(top, 0);
    const int64_t ir = std::min<int64_t>(right, pictureW), ib = std::min<int64_t>(bottom, pictureH);
    if (ir <= il || ib <= it)
        return false;
    // Source x -10 and width 20 on a picture 40 wide, drawn at x 0 and width 100: the inside runs
    // from 0 to 10, so half the destination is left, at x 50 and 50 wide.
    const int64_t iw = ir - il, ih = ib - it;
    if (iw == src.w && ih == src.h) {
        *out = {dst, src};
        return true;
    }
    // Products before divisions; C++ division truncates toward zero.
    const int64_t x = dst.x + (il - left) * dst.w / src.w;
    const int64_t y = dst.y + (it - top) * dst.h / src.h;
    const int64_t w = iw * dst.w / src.w;
    const int64_t h = ih * dst.h / src.h;
    out->dst = {saturate(x), saturate(y), saturate(w), saturate(h)};
    // These lie between 0 and the picture size, so plain casts lose nothing.
    out->src = {static_cast<int>(il), static_cast<int>(it), static_cast<int>(iw), static_cast<int>(ih)};
    return true;
}

PictureDrawSettings pictureDrawSettings(bool hasAlpha, bool hasAttributes, int dstW, int dstH, int srcW,
                                        int srcH)
{
    PictureDrawSettings s{};
    s.compositingMode = (!hasAlpha && !hasAttributes) ? 1 : 0;
    if (dstW == srcW && dstH == srcH) {
        s.interpolationMode = 0;
        s.smoothingMode = 3;
        s.pixelOffsetMode = 3;
        s.compositingQuality = 1;
    } else if (dstW < srcW || dstH < srcH) {
        // One shrinking side is enough: 100 x 20 drawn at 50 x 40 lands here.
        s.interpolationMode = 7;
        s.smoothingMode = 0;
        s.pixelOffsetMode = 0;
        s.compositingQuality = 0;
    } else {
        s.interpolationMode = 5;
        s.smoothingMode = 1;
        s.pixelOffsetMode = 4;
        s.compositingQuality = 1;
    }
    return s;
}
