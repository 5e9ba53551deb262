// Random draw-item rectangles, offsets and repaint areas: no overflow, the
// visible part lies inside both the item and the area, and the source part
// it maps to stays inside a source of positive size.
#include "toolkit/WidgetGeometry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int v[14] = {};
    std::memcpy(v, data, size < sizeof v ? size : sizeof v);
    const WidgetRect item = offsetRect({v[0], v[1], v[2], v[3]}, v[4], v[5]);
    const WidgetRect area{v[6], v[7], v[8], v[9]};
    const WidgetRect source{v[10], v[11], v[12], v[13]};
    paintedArea(item, area);
    backBufferExtent(v[2]);
    WidgetRect visible;
    if (!intersectRects(item, area, &visible))
        return 0;
    if (visible.empty() || visible.x < item.x || visible.x < area.x || rightEdge(visible) > rightEdge(item) ||
        rightEdge(visible) > rightEdge(area) || visible.y < item.y || visible.y < area.y || bottomEdge(visible) > bottomEdge(item) ||
        bottomEdge(visible) > bottomEdge(area))
        abort();
    const WidgetRect s = visibleSourcePart(item, visible, source);
    if (source.w > 0 && (s.w <= 0 || s.x < source.x || int64_t(s.x) + s.w > int64_t(source.x) + source.w))
        abort();
    if (source.h > 0 && (s.h <= 0 || s.y < source.y || int64_t(s.y) + s.h > int64_t(source.y) + source.h))
        abort();
    return 0;
}
