/*
 * Runs clipPicturePart and pictureDrawSettings over tables of worked cases. The clipping test
 * hands in a destination, a source and a picture size, then compares the returned flag and, where
 * something is drawn, both resulting rectangles. The settings test compares the modes chosen from
 * two flags and the two sizes. The stream operators let gtest print both struct types readably
 * when a comparison fails.
 */
#include "toolkit/PictureGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Kept outside the unnamed namespace so that argument-dependent lookup from gtest's templates can
// find it.
std::ostream& operator<<(std::ostream& os, const PictureRect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

std::ostream& operator<<(std::ostream& os, const PictureDrawSettings& s)
{
    return os << "{" << s.compositingMode << " " << s.interpolationMode << " " << s.smoothingMode << " "
              << s.pixelOffsetMode << " " << s.compositingQuality << "}";
}

namespace {

TEST(PictureGeometry, ClipsTheSourceToThePicture)
{
    struct Case {
        const char* what;
        PictureRect dst, src;
        int pw, ph;
        bool draws;
        PictureRect wantDst, wantSrc;
    };
    // The destination shrinks in proportion to the source. In "left outside, origin truncates" one
    // of three source columns is cut, so the 10-wide destination starts at 10 * 1 / 3 = 3 and is
    // 10 * 2 / 3 = 6 wide. In "huge source around the picture" INT_MIN + INT_MAX is -1, so the
    // source ends before the picture. In "huge destination" half the source is cut and the origin
    // stays at INT_MAX instead of wrapping.
    const Case cases[] = {
        {"inside: unchanged", {7, 8, 30, 40}, {10, 5, 20, 20}, 100, 50, true, {7, 8, 30, 40}, {10, 5, 20, 20}},
        {"whole picture", {0, 0, 100, 50}, {0, 0, 100, 50}, 100, 50, true, {0, 0, 100, 50}, {0, 0, 100, 50}},
        {"right half outside, scaled", {0, 0, 200, 100}, {50, 0, 100, 50}, 100, 50, true, {0, 0, 100, 100},
         {50, 0, 50, 50}},
        {"left and top outside", {10, 20, 30, 30}, {-10, -10, 30, 30}, 100, 50, true, {20, 30, 20, 20},
         {0, 0, 20, 20}},
        {"left outside, origin truncates", {0, 0, 10, 10}, {-1, 0, 3, 3}, 100, 50, true, {3, 0, 6, 10},
         {0, 0, 2, 3}},
        {"bottom outside, shrunk", {0, 0, 50, 50}, {0, 40, 100, 20}, 100, 50, true, {0, 0, 50, 25},
         {0, 40, 100, 10}},
        {"negative destination size kept in proportion", {100, 100, -40, 40}, {80, 0, 40, 40}, 100, 50, true,
         {100, 100, -20, 40}, {80, 0, 20, 40}},
        {"wholly right", {0, 0, 50, 50}, {100, 0, 10, 10}, 100, 50, false, {}, {}},
        {"wholly above", {0, 0, 50, 50}, {0, -20, 10, 20}, 100, 50, false, {}, {}},
        {"zero source width", {0, 0, 50, 50}, {10, 0, 0, 10}, 100, 50, false, {}, {}},
        {"zero source height", {0, 0, 50, 50}, {10, 0, 10, 0}, 100, 50, false, {}, {}},
        {"negative source width", {0, 0, 50, 50}, {40, 0, -20, 10}, 100, 50, false, {}, {}},
        {"empty picture", {0, 0, 50, 50}, {0, 0, 10, 10}, 0, 0, false, {}, {}},
        {"source end past INT_MAX", {0, 0, 10, 10}, {INT_MAX - 5, 0, 100, 10}, 100, 50, false, {}, {}},
        {"huge source around the picture", {0, 0, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 100,
         50, false, {}, {}},
        {"huge destination", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {-100, -50, 200, 100}, 100, 50, true,
         {INT_MAX, INT_MAX, INT_MAX / 2, INT_MAX / 2}, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with -1 so that a rectangle the call leaves unwritten cannot match an expected
        // one.
        PicturePart part{{-1, -1, -1, -1}, {-1, -1, -1, -1}};
        ASSERT_EQ(clipPicturePart(c.dst, c.src, c.pw, c.ph, &part), c.draws);
        // The rectangles have no expected value when nothing is drawn, so those rows leave them
        // empty.
        if (!c.draws)
            continue;
        EXPECT_EQ(part.dst, c.wantDst);
        EXPECT_EQ(part.src, c.wantSrc);
    }
}

TEST(PictureGeometry, SettingsFollowAlphaAttributesAndScale)
{
    // Equal sizes take natural, either side smaller takes shrink, and otherwise a larger side
    // takes enlarge: 40 x 10 from 20 x 20 shrinks although its width doubles.
    const PictureDrawSettings natural{1, 0, 3, 3, 1}, shrink{1, 7, 0, 0, 0}, enlarge{1, 5, 1, 4, 1};
    // Works on its own copy, so the three base settings stay as they are. Either flag changes the
    // compositing mode and nothing else.
    auto blended = [](PictureDrawSettings s) {
        s.compositingMode = 0;
        return s;
    };
    struct Case {
        bool alpha, attributes;
        int dstW, dstH, srcW, srcH;
        PictureDrawSettings want;
    };
    const Case cases[] = {
        {false, false, 20, 20, 20, 20, natural},
        {true, false, 20, 20, 20, 20, blended(natural)},
        {false, true, 20, 20, 20, 20, blended(natural)},
        {true, true, 20, 20, 20, 20, blended(natural)},
        {false, false, 10, 20, 20, 20, shrink},
        {false, false, 40, 10, 20, 20, shrink}, // shrinking one way wins
        {false, false, 20, 40, 20, 20, enlarge},
        {true, false, 40, 40, 20, 20, blended(enlarge)},
        {false, false, -20, 20, 20, 20, shrink}, // signed comparison
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureDrawSettings(c.alpha, c.attributes, c.dstW, c.dstH, c.srcW, c.srcH), c.want)
            << c.alpha << c.attributes << " " << c.dstW << "x" << c.dstH << " from " << c.srcW << "x" << c.srcH;
}

} // namespace
