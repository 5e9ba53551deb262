#include "toolkit/WidgetGeometry.h"

#include <algorithm>

WidgetRect paintedArea(const WidgetRect& last, const WidgetRect& current)
{
    if (last.empty())
        return current;
    if (current.empty())
        return last;
    const int left = std::min(last.x, current.x);
    const int top = std::min(last.y, current.y);
    const int right = std::max(last.x + last.w, current.x + current.w);
    const int bottom = std::max(last.y + last.h, current.y + current.h);
    return {left, top, right - left, bottom - top};
}

bool intersectRects(const WidgetRect& a, const WidgetRect& b, WidgetRect* out)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    if (a.empty() || b.empty() || right <= left || bottom <= top) {
        *out = WidgetRect{};
        return false;
    }
    *out = {left, top, right - left, bottom - top};
    return true;
}

WidgetRect visibleSourcePart(const WidgetRect& dest, const WidgetRect& visible, const WidgetRect& source)
{
    // 64-bit products: a large picture scaled into a large rectangle must not wrap.
    auto scale = [](long long v, long long num, long long den) { return static_cast<int>(v * num / den); };
    // A negative size stays negative, so the picture cache draws nothing for it.
    auto atLeastOne = [](int n) { return n == 0 ? 1 : n; };
    WidgetRect r;
    r.x = source.x + scale(visible.x - dest.x, source.w, dest.w);
    r.y = source.y + scale(visible.y - dest.y, source.h, dest.h);
    r.w = atLeastOne(scale(source.w, visible.w, dest.w));
    r.h = atLeastOne(scale(source.h, visible.h, dest.h));
    return r;
}

int backBufferExtent(int n)
{
    return (n / 32 + 1) * 32;
}

std::vector<NineSlicePiece> nineSlicePieces(int x, int w, int h, int srcX, int srcW, int srcH, int left, int top,
                                            int centreW, int centreH, bool skipCentre)
{
    const int right = srcW - left - centreW;
    const int bottom = srcH - top - centreH;
    const int midW = w - left - right;
    const int midH = h - top - bottom;
    const int srcRightX = srcX + left + centreW;
    const int srcBottomY = top + centreH;
    std::vector<NineSlicePiece> pieces = {
        {{x, 0, left, top}, {srcX, 0, left, top}},
        {{x + left, 0, midW, top}, {srcX + left, 0, centreW, top}},
        {{x + w - right, 0, right, top}, {srcRightX, 0, right, top}},
        {{x, top, left, midH}, {srcX, top, left, centreH}},
        {{x + left, top, midW, midH}, {srcX + left, top, centreW, centreH}},
        {{x + w - right, top, right, midH}, {srcRightX, top, right, centreH}},
        {{x, h - bottom, left, bottom}, {srcX, srcBottomY, left, bottom}},
        {{x + left, h - bottom, midW, bottom}, {srcX + left, srcBottomY, centreW, bottom}},
        {{x + w - right, h - bottom, right, bottom}, {srcRightX, srcBottomY, right, bottom}},
    };
    if (skipCentre)
        pieces.erase(pieces.begin() + 4);
    return pieces;
}
