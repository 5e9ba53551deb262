// Where a text box places its native edit control, free of windows.h so that
// it is tested natively.
#pragma once

#include "toolkit/WidgetGeometry.h"

// The edit control of a w x h text box whose top-left corner lies at (x, y)
// of the host window: inset by (h - 12) / 2 on every side and 12 pixels high,
// centred in the inset height. A box too small for it gets a size of 0.
WidgetRect textBoxEditRect(int x, int y, int w, int h);
