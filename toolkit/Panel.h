// The transparent container of the wizard pages: it takes the mouse only
// where one of its children lies, so the frame behind it stays draggable
// and clickable.
#pragma once

#include "toolkit/TaviWidget.h"

class Panel : public TaviWidget {
public:
    // Always at x 0 of its parent.
    Panel(int y, int width, int height);

    // True where a visible child that accepts the point lies; the panel's
    // own rectangle and enabled state do not count.
    bool hitTest(int x, int y) const override;
};
