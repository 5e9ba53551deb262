/*
 * Computes frame positions and edge zones from plain integers; the caller keeps the cascade state
 * and passes it to each placement.
 */
#include "toolkit/FramePlacement.h"

namespace {

constexpr int kStepX = 28;
constexpr int kStepY = 25;
constexpr int kBand = 4;

} // namespace

FramePosition placeFrame(int screenW, int screenH, FrameCascade& c)
{
    if (c.lastW != kFrameWidth || c.lastH != kFrameHeight) {
        c.dx = c.dy = 0;
        c.lastW = kFrameWidth;
        c.lastH = kFrameHeight;
    }
    const int x0 = (screenW - kFrameWidth) / 2;
    const int y0 = (screenH - kFrameHeight) / 2;
    // On 1024 x 768 the centre is (182, 144). The seventh frame has dy 150, and 144 + 480 + 150
    // reaches 768, so the offsets become -154 and -119, which puts it at (28, 25).
    if (x0 + kFrameWidth + c.dx >= screenW || y0 + kFrameHeight + c.dy >= screenH) {
        c.dx = kStepX - x0;
        c.dy = kStepY - y0;
    }
    const FramePosition p = {x0 + c.dx, y0 + c.dy};
    c.dx += kStepX;
    c.dy += kStepY;
    return p;
}

FrameZone frameHitZone(int x, int y, int w, int h, bool maximized)
{
    FrameZone zone;
    if (maximized || x < 0 || y < 0 || x >= w || y >= h)
        return zone;
    if (x < kBand)
        zone.column = -1;
    if (x >= w - kBand)
        zone.column = 1;
    if (y < kBand)
        zone.row = -1;
    if (y >= h - kBand)
        zone.row = 1;
    return zone;
}
