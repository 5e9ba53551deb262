/*
 * Rejects every point, even those inside the widget's own rectangle.
 */
#include "toolkit/NoMouseWidget.h"

bool NoMouseWidget::hitTest(int, int) const
{
    return false;
}
