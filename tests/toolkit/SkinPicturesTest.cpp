// The installer's own skin, decoded by the picture cache: every picture the
// toolkit and the pages ask for is there, in the size and frame layout that
// their geometry relies on.
#include "toolkit/PictureCache.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinPictures, EveryPictureDecodesInItsLayout)
{
    struct Case {
        const char* name;
        int w, h;
        bool alpha;
    };
    const Case cases[] = {
        {"res/bg.jpg", 660, 480, false},              // the frame's background
        {"res/bg2.jpg", 660, 480, false},             // the finish page
        {"res/border.png", 11, 11, true},             // nine-slice 4 + 4 + 3
        {"res/border2.png", 11, 11, true},
        {"res/btmin.png", 3 * 31, 30, true},          // at x 584, up to the close button at 615
        {"res/btclose.png", 3 * 45, 30, true},        // at x 615, up to the right edge
        {"res/btn.png", 3 * 89, 30, true},            // text buttons 89 x 30
        {"res/btnOneKeyInstall.png", 3 * 177, 43, true},
        {"res/oneKeyShadow.png", 177, 43, true},
        {"res/btnCustomInstall.png", 2 * 87, 15, true}, // two frames: normal, hover
        {"res/check1.png", 3 * 13, 13, true},         // a check box is 13 high, text 3 right of the box
        {"res/check2.png", 3 * 13, 13, true},
        {"res/progressBg.png", 577, 10, true},        // the bar takes the track's size
        {"res/progress.png", 577, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = PictureCache::instance().get(c.name, false);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.w);
        EXPECT_EQ(picture->height(), c.h);
        EXPECT_EQ(picture->hasAlpha(), c.alpha);
    }
}

TEST(SkinPictures, RoundedBorderCornersUseTheColourKey)
{
    PictureCache& cache = PictureCache::instance();
    const int corners[][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    for (const auto& p : corners) {
        EXPECT_EQ(cache.picturePixel("res/border.png", p[0], p[1]), 0xFFFF00FFu) << p[0] << "," << p[1];
        EXPECT_NE(cache.picturePixel("res/border2.png", p[0], p[1]) & 0xFFFFFF, 0xFF00FFu);
    }
    // Edges and everything the frame shows elsewhere stay clear of magenta.
    for (int i = 4; i <= 6; ++i) {
        EXPECT_NE(cache.picturePixel("res/border.png", i, 0) & 0xFFFFFF, 0xFF00FFu);
        EXPECT_NE(cache.picturePixel("res/border.png", 0, i) & 0xFFFFFF, 0xFF00FFu);
    }
}

} // namespace
