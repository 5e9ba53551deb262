#include "toolkit/TextBoxGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

static std::ostream& operator<<(std::ostream& os, const WidgetRect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

TEST(TextBoxGeometry, EditIsInsetByHalfTheSpareHeightAndTwelveHigh)
{
    struct Case {
        int x, y, w, h;
        WidgetRect edit;
    } cases[] = {
        {131, 189, 312, 26, {138, 196, 298, 12}}, // the default box: 7 inside
        {0, 0, 312, 27, {7, 7, 298, 12}},         // odd inner height: still 7 below the top
        {0, 0, 100, 12, {0, 0, 100, 12}},
        {0, 0, 100, 13, {0, 0, 100, 12}},
        {5, 5, 100, 40, {19, 19, 72, 12}},
        {0, 0, 100, 9, {-1, -1, 102, 12}}, // (9 - 12) / 2 truncates toward zero
        {0, 0, 10, 40, {14, 14, 0, 12}},   // narrower than the inset: no width
    };
    for (const Case& c : cases)
        EXPECT_EQ(textBoxEditRect(c.x, c.y, c.w, c.h), c.edit) << c.x << "," << c.y << " " << c.w << "x" << c.h;
}
