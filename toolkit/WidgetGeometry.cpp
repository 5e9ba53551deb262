/*
 * Rectangle arithmetic for widgets and painting: edges, unions, intersections, the source area
 * behind a partly visible picture, back buffer sizes and nine-slice layout. The functions keep no
 * state and work on plain values.
 */
#include "toolkit/WidgetGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// Edges are summed in 64 bits and brought back into the range of int, so
// that no position plus size overflows.
namespace {

int saturate(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int64_t right64(const WidgetRect& r)
{
    return int64_t(r.x) + r.w;
}

int64_t bottom64(const WidgetRect& r)
{
    return int64_t(r.y) + r.h;
}

} // namespace

int rightEdge(const WidgetRect& r)
{
    return saturate(right64(r));
}

int bottomEdge(const WidgetRect& r)
{
    return saturate(bottom64(r));
}

WidgetRect offsetRect(const WidgetRect& r, int dx, int dy)
{
    return {saturate(int64_t(r.x) + dx), saturate(int64_t(r.y) + dy), r.w, r.h};
}

WidgetRect paintedArea(const WidgetRect& last, const WidgetRect& current)
{
    // An empty rectangle still has a position, which would stretch the union to a place where
    // nothing was painted.
    if (last.empty())
        return current;
    if (current.empty())
        return last;
    const int left = std::min(last.x, current.x);
    const int top = std::min(last.y, current.y);
    const int64_t r = std::max(right64(last), right64(current));
    const int64_t b = std::max(bottom64(last), bottom64(current));
    // For example, (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15), including the gap
    // between them.
    return {left, top, saturate(r - left), saturate(b - top)};
}

bool intersectRects(const WidgetRect& a, const WidgetRect& b, WidgetRect* out)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int64_t r = std::min(right64(a), right64(b));
    const int64_t bt = std::min(bottom64(a), bottom64(b));
    // Rectangles that only touch do not intersect: with right edge 10 and left edge 10, r equals
    // left. Everything needed from a and b is read before out is written, so out may point to
    // either of them.
    if (a.empty() || b.empty() || r <= left || bt <= top) {
        *out = WidgetRect{};
        return false;
    }
    // Never wider than either rectangle, so it fits.
    *out = {left, top, static_cast<int>(r - left), static_cast<int>(bt - top)};
    return true;
}

// Maps the visible part of a scaled picture back to source pixels. With dest (0, 0, 200, 100),
// visible (50, 0, 100, 100) and source (10, 0, 100, 50) the result is (35, 0, 50, 50). Both dest
// sizes are divisors and must not be 0.
WidgetRect visibleSourcePart(const WidgetRect& dest, const WidgetRect& visible, const WidgetRect& source)
{
    // 64-bit products: a large picture scaled into a large rectangle must not wrap.
    auto scale = [](long long v, long long num, long long den) { return static_cast<int>(v * num / den); };
    // A negative size stays negative, so the picture cache draws nothing for it.
    auto atLeastOne = [](int n) { return n == 0 ? 1 : n; };
    WidgetRect r;
    r.x = saturate(int64_t(source.x) + scale(int64_t(visible.x) - dest.x, source.w, dest.w));
    r.y = saturate(int64_t(source.y) + scale(int64_t(visible.y) - dest.y, source.h, dest.h));
    // Division can round a thin strip down to nothing: 10 source pixels over 100, with 5 visible,
    // give 0, which becomes 1.
    r.w = atLeastOne(scale(source.w, visible.w, dest.w));
    r.h = atLeastOne(scale(source.h, visible.h, dest.h));
    return r;
}

int backBufferExtent(int n)
{
    // Rounds up to a multiple of 32 that is strictly larger than a non-negative n: 31 gives 32,
    // and 32 gives 64.
    return saturate((int64_t(n) / 32 + 1) * 32);
}

std::vector<NineSlicePiece> nineSlicePieces(int x, int w, int h, int srcX, int srcW, int srcH, int left, int top,
                                            int centreW, int centreH, bool skipCentre)
{
    // The right and bottom corners are what the source has left: 30 wide with left 10 and centre
    // 12 leaves 8. At a target width of 100 the middle then stretches to 82.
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
    // Pieces run row by row from the top left, so index 4 is the centre; reordering the list would
    // drop the wrong piece.
    if (skipCentre)
        pieces.erase(pieces.begin() + 4);
    return pieces;
}
