/*
 * Computes where a text box's edit control goes: a 100 x 20 box at (0, 0) gives (4, 4, 92, 12).
 */
#include "toolkit/TextBoxGeometry.h"

namespace {

constexpr int kEditHeight = 12;

} // namespace

WidgetRect textBoxEditRect(int x, int y, int w, int h)
{
    const int pad = (h - kEditHeight) / 2;
    const int innerH = h - 2 * pad;
    WidgetRect r;
    r.x = x + pad;
    r.y = y + pad + (innerH - kEditHeight) / 2;
    r.w = w - 2 * pad < 0 ? 0 : w - 2 * pad;
    r.h = kEditHeight;
    return r;
}
