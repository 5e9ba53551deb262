#include "toolkit/WidgetGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

static std::ostream& operator<<(std::ostream& os, const WidgetRect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

TEST(WidgetGeometry, PaintedAreaIsTheBoundingBoxOfTheNonEmptyRectangles)
{
    struct Case {
        WidgetRect last, current, area;
    } cases[] = {
        {{10, 10, 50, 20}, {100, 10, 50, 20}, {10, 10, 140, 20}}, // a move to the right
        {{0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},               // never painted
        {{5, 6, 7, 8}, {20, 20, 0, 9}, {5, 6, 7, 8}},             // shrunk to nothing
        {{0, 0, 100, 100}, {10, 10, 20, 20}, {0, 0, 100, 100}},   // shrunk inside
        {{3, 3, 9, 0}, {1, 1, 0, 4}, {1, 1, 0, 4}},               // both empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintedArea(c.last, c.current), c.area) << c.last << " " << c.current;
}

TEST(WidgetGeometry, Intersection)
{
    WidgetRect r;
    EXPECT_TRUE(intersectRects({0, 0, 100, 50}, {50, 20, 100, 100}, &r));
    EXPECT_EQ(r, (WidgetRect{50, 20, 50, 30}));
    EXPECT_FALSE(intersectRects({0, 0, 10, 10}, {10, 0, 10, 10}, &r)); // touching edges only
    EXPECT_TRUE(r.empty());
    EXPECT_FALSE(intersectRects({0, 0, 10, 10}, {2, 2, 0, 5}, &r));
}

// Picture positions come from the publisher's configuration: any int must
// give an answer, and one far off the window draws nothing.
TEST(WidgetGeometry, ExtremePositionsAndSizesDoNotWrap)
{
    const WidgetRect window{0, 0, 660, 480};
    WidgetRect r;
    const WidgetRect farRight = offsetRect({INT_MAX - 10, 5, 100, 50}, 20, 0);
    EXPECT_EQ(farRight.x, INT_MAX);
    EXPECT_FALSE(intersectRects(farRight, window, &r));
    EXPECT_FALSE(intersectRects(offsetRect({INT_MIN + 10, 5, 100, 50}, -20, 0), window, &r));
    EXPECT_FALSE(intersectRects({INT_MAX - 10, 0, INT_MAX, 10}, window, &r));
    EXPECT_TRUE(intersectRects({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-5, -5, 10, 10}, &r));
    EXPECT_EQ(r, (WidgetRect{-5, -5, 4, 4}));
    EXPECT_TRUE(intersectRects({-10, -10, INT_MAX, INT_MAX}, window, &r));
    EXPECT_EQ(r, window);

    EXPECT_EQ(rightEdge({INT_MAX - 1, 0, 100, 0}), INT_MAX);
    EXPECT_EQ(bottomEdge({0, -50, 0, 20}), -30);
    EXPECT_EQ(paintedArea({INT_MIN, 0, 10, 10}, {INT_MAX - 10, 0, 10, 10}), (WidgetRect{INT_MIN, 0, INT_MAX, 10}));
    EXPECT_EQ(backBufferExtent(INT_MAX), INT_MAX);
}

TEST(WidgetGeometry, VisibleSourcePartScalesDownWithTruncation)
{
    struct Case {
        WidgetRect dest, visible, source, expected;
    } cases[] = {
        // 200 x 100 from a 100 x 50 source, left half visible: the left half of the source.
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 0, 100, 50}, {0, 0, 50, 50}},
        // Right half visible: the right half, from its middle.
        {{0, 0, 200, 100}, {100, 0, 100, 100}, {0, 0, 100, 50}, {50, 0, 50, 50}},
        // A source offset inside the picture and a visible part inside the destination.
        {{10, 20, 40, 40}, {20, 30, 10, 10}, {8, 4, 20, 20}, {13, 9, 5, 5}},
        // So thin a strip that the source width truncates to 0: one pixel still draws.
        {{0, 0, 1000, 10}, {999, 0, 1, 10}, {0, 0, 10, 10}, {9, 0, 1, 10}},
        // A source of no width or height stretches its one column or row.
        {{0, 0, 200, 100}, {50, 0, 100, 100}, {30, 0, 0, 50}, {30, 0, 1, 50}},
        {{0, 0, 200, 100}, {0, 0, 200, 100}, {0, 7, 40, 0}, {0, 7, 40, 1}},
        // A negative one stays negative: nothing for the picture cache to draw.
        {{0, 0, 50, 50}, {0, 0, 50, 50}, {40, 0, -20, 10}, {40, 0, -20, 10}},
        // Large sizes must not wrap in the products.
        {{0, 0, 60000, 60000}, {30000, 30000, 30000, 30000}, {0, 0, 50000, 50000}, {25000, 25000, 25000, 25000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleSourcePart(c.dest, c.visible, c.source), c.expected) << c.dest << " " << c.visible;
}

TEST(WidgetGeometry, BackBufferExtentIsAlwaysLargerThanAsked)
{
    const int cases[][2] = {{660, 672}, {480, 512}, {680, 704}, {64, 96}, {0, 32}, {31, 32}, {32, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(backBufferExtent(c[0]), c[1]) << c[0];
}

TEST(WidgetGeometry, NineSliceKeepsCornersAndStretchesTheRest)
{
    // An 11 x 11 border at source x 22 stretched over 100 x 40 at x 5, with
    // 4-pixel left and top edges: 3-pixel right and bottom edges remain.
    const NineSlicePiece expected[] = {
        {{5, 0, 4, 4}, {22, 0, 4, 4}},     {{9, 0, 93, 4}, {26, 0, 4, 4}},    {{102, 0, 3, 4}, {30, 0, 3, 4}},
        {{5, 4, 4, 33}, {22, 4, 4, 4}},    {{9, 4, 93, 33}, {26, 4, 4, 4}},   {{102, 4, 3, 33}, {30, 4, 3, 4}},
        {{5, 37, 4, 3}, {22, 8, 4, 3}},    {{9, 37, 93, 3}, {26, 8, 4, 3}},   {{102, 37, 3, 3}, {30, 8, 3, 3}},
    };
    auto all = nineSlicePieces(5, 100, 40, 22, 11, 11, 4, 4, 4, 4, false);
    ASSERT_EQ(all.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(all[i].dest, expected[i].dest) << "piece " << i;
        EXPECT_EQ(all[i].source, expected[i].source) << "piece " << i;
    }
    auto frame = nineSlicePieces(5, 100, 40, 22, 11, 11, 4, 4, 4, 4, true);
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame[4].dest, expected[5].dest); // the centre alone is left out
}
