// Rectangle arithmetic of the widget base and the host window, free of
// windows.h so that it is tested natively.
#pragma once

#include <vector>

struct WidgetRect {
    int x = 0, y = 0, w = 0, h = 0;
    // A rectangle without width or height covers nothing.
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const WidgetRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The right and bottom edges, stopping at the end of the range of int.
int rightEdge(const WidgetRect& r);
int bottomEdge(const WidgetRect& r);

// r moved by (dx, dy). A position past the range of int stops at its end,
// far outside any window, so that a wild position just draws nothing.
WidgetRect offsetRect(const WidgetRect& r, int dx, int dy);

// The area to repaint for a widget that covered `last` and covers `current`:
// the bounding box of both, an empty one counting for nothing.
WidgetRect paintedArea(const WidgetRect& last, const WidgetRect& current);

// False (and an empty *out) when the two do not overlap.
bool intersectRects(const WidgetRect& a, const WidgetRect& b, WidgetRect* out);

// The part of the source that lands in the visible part `visible` of the
// destination `dest` when `source` is scaled into `dest`. Integer arithmetic
// truncating toward zero; a width or height of 0 becomes 1, so a thin strip
// (or a source of no width) still draws one pixel. dest must not be empty.
WidgetRect visibleSourcePart(const WidgetRect& dest, const WidgetRect& visible, const WidgetRect& source);

// Back-buffer side for a window side n: the next multiple of 32 above n.
int backBufferExtent(int n);

struct NineSlicePiece {
    WidgetRect dest;
    WidgetRect source;
};

// The pieces that stretch the region (srcX, 0, srcW, srcH) of a picture over
// (x, 0, w, h): corners kept, edges and centre stretched, in the order
// top-left, top, top-right, left, centre, right, bottom-left, bottom,
// bottom-right; the centre is left out when skipCentre.
std::vector<NineSlicePiece> nineSlicePieces(int x, int w, int h, int srcX, int srcW, int srcH, int left, int top,
                                            int centreW, int centreH, bool skipCentre);
