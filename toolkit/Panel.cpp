#include "toolkit/Panel.h"

Panel::Panel(int y, int width, int height) : TaviWidget("Panel")
{
    setGeometry(0, y, width, height);
}

bool Panel::hitTest(int x, int y) const
{
    // widgetAt does not change the tree; it is just not declared const.
    return const_cast<Panel*>(this)->widgetAt(x, y) != this;
}
