// A widget that paints but never takes the mouse (the frame's border).
#pragma once

#include "toolkit/TaviWidget.h"

class NoMouseWidget : public TaviWidget {
public:
    using TaviWidget::TaviWidget;
    bool hitTest(int x, int y) const override;
};
