// The numbers of the frame's placement and hit zones, the progress bar's
// fill and the steps panel's labels.
#include "toolkit/FramePlacement.h"
#include "toolkit/ProgressFill.h"
#include "toolkit/StepsLayout.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ProgressFill, ProportionTruncatedAndBadNumbersFillNothingOrAll)
{
    struct Case {
        int total, done, width, fill;
    } cases[] = {
        {1000, 500, 577, 288}, // 288.5 truncated
        {1000, 0, 577, 0},
        {1000, 1000, 577, 577},
        {1, 0, 577, 0}, // the bar's initial values
        {3, 1, 577, 192},
        {1000, 999, 577, 576},
        {0, 0, 577, 0},          // no total yet
        {0, 5, 577, 0},
        {-10, 5, 577, 0},        // negative numbers from the setup program
        {100, -5, 577, 0},
        {INT_MIN, INT_MIN, 577, 0},
        {100, 250, 577, 577},    // done beyond the total
        {1, INT_MAX, 577, 577},
        {INT_MAX, INT_MAX - 1, 577, 576},
        {INT_MAX, 1, 577, 0},
        {100, 50, 0, 0},         // the bar without its background picture
        {100, 50, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressFillWidth(c.total, c.done, c.width), c.fill)
            << c.total << " " << c.done << " " << c.width;
}

TEST(StepsLayout, TheMainWindowsThreeStepsAndTheWidthRule)
{
    // "欢迎", "下载安装", "完成" in code page 936: 4, 8 and 4 bytes.
    const std::vector<StepsLabel> labels = stepsLabelLayout({4, 8, 4});
    struct Expected {
        bool separator;
        int x, w;
    } expected[] = {{false, 512, 26}, {true, 543, 6}, {false, 554, 52}, {true, 611, 6}, {false, 622, 26}};
    ASSERT_EQ(labels.size(), 5u);
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].separator, expected[i].separator) << i;
        EXPECT_EQ(labels[i].x, expected[i].x) << i;
        EXPECT_EQ(labels[i].w, expected[i].w) << i;
        EXPECT_EQ(labels[i].y, 40) << i;
        EXPECT_EQ(labels[i].h, 14) << i;
    }
    const int widths[][2] = {{5, 32}, {0, 0}, {1, 6}, {2, 13}, {3, 19}};
    for (const auto& c : widths)
        EXPECT_EQ(stepsLabelWidth(c[0]), c[1]) << c[0];
    EXPECT_GT(stepsLabelWidth(size_t(-1)), 0) << "a runaway length stays inside int";
}

TEST(FramePlacement, CentredThenCascadedAndBackToTheCornerAtTheEdge)
{
    FrameCascade c;
    struct Step {
        int x, y;
    };
    // A 1920 x 1040 client area: 12 frames fit below one another before the
    // 13th would reach the bottom edge.
    std::vector<Step> expected;
    for (int k = 0; k < 12; ++k)
        expected.push_back({630 + 28 * k, 280 + 25 * k});
    expected.push_back({28, 25});
    expected.push_back({56, 50});
    for (size_t i = 0; i < expected.size(); ++i) {
        const FramePosition p = placeFrame(1920, 1040, c);
        EXPECT_EQ(p.x, expected[i].x) << i;
        EXPECT_EQ(p.y, expected[i].y) << i;
    }

    // A frame's deletion resets the offset: centred again.
    c.dx = c.dy = 0;
    FramePosition p = placeFrame(1920, 1040, c);
    EXPECT_EQ(p.x, 630);
    EXPECT_EQ(p.y, 280);

    // A screen barely larger than the frame: the second frame goes to the corner.
    FrameCascade small;
    p = placeFrame(700, 500, small);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 10);
    p = placeFrame(700, 500, small);
    EXPECT_EQ(p.x, 28);
    EXPECT_EQ(p.y, 25);
    // A screen smaller than the frame: straight to the corner.
    FrameCascade tiny;
    p = placeFrame(640, 400, tiny);
    EXPECT_EQ(p.x, 28);
    EXPECT_EQ(p.y, 25);
    // A remembered size other than the frame's restarts the cascade.
    FrameCascade stale{100, 100, 500, 500};
    p = placeFrame(1920, 1040, stale);
    EXPECT_EQ(p.x, 630);
    EXPECT_EQ(stale.lastW, 660);
    EXPECT_EQ(stale.lastH, 480);
}

TEST(FramePlacement, FourPixelBandsRightAndBottomWinOutsideIsMiddle)
{
    struct Case {
        int x, y;
        bool maximized;
        int column, row;
    } cases[] = {
        {300, 200, false, 0, 0},  {3, 200, false, -1, 0},  {4, 200, false, 0, 0},
        {655, 200, false, 0, 0},  {656, 200, false, 1, 0}, {659, 200, false, 1, 0},
        {300, 3, false, 0, -1},   {300, 4, false, 0, 0},   {300, 475, false, 0, 0},
        {300, 476, false, 0, 1},  {0, 0, false, -1, -1},   {659, 479, false, 1, 1},
        {660, 200, false, 0, 0},  {-1, 200, false, 0, 0},  {300, 480, false, 0, 0},
        {0, 0, true, 0, 0},       {659, 479, true, 0, 0},
    };
    for (const Case& c : cases) {
        const FrameZone z = frameHitZone(c.x, c.y, 660, 480, c.maximized);
        EXPECT_EQ(z.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(z.row, c.row) << c.x << "," << c.y;
    }
    // A frame narrower than two bands: right wins.
    EXPECT_EQ(frameHitZone(2, 2, 6, 6, false).column, 1);
    EXPECT_EQ(frameHitZone(2, 2, 6, 6, false).row, 1);
}
