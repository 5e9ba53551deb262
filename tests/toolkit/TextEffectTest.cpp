// Path text under Wine's GDI+: the bitmap's size, transparency where no
// glyph is, and glyphs placed by their drawn extent with a fixed gap.
#include "toolkit/GdiplusHolders.h"
#include "toolkit/TextEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr unsigned kBlue = 0xFF005CB2;

struct Family {
    Family()
    {
        TextEffect warmUp; // starts GDI+
        if (GdipCreateFontFamilyFromName(L"微软雅黑", nullptr, &family) != Ok)
            family = nullptr;
    }
    ~Family()
    {
        if (family)
            GdipDeleteFontFamily(family);
    }
    GpFontFamily* family = nullptr;
};

GpFontFamily* yaHei()
{
    static Family f;
    return f.family;
}

struct Size {
    int w = 0, h = 0;
};

Size sizeOf(GpBitmap* b)
{
    UINT w = 0, h = 0;
    GdipGetImageWidth(b, &w);
    GdipGetImageHeight(b, &h);
    return {static_cast<int>(w), static_cast<int>(h)};
}

ARGB pixel(GpBitmap* b, int x, int y)
{
    ARGB p = 0;
    GdipBitmapGetPixel(b, x, y, &p);
    return p;
}

// For each column: does any pixel carry ink (alpha above 0)?
std::vector<bool> inkColumns(GpBitmap* b)
{
    const Size s = sizeOf(b);
    std::vector<bool> ink(s.w, false);
    for (int x = 0; x < s.w; ++x)
        for (int y = 0; y < s.h && !ink[x]; ++y)
            ink[x] = (pixel(b, x, y) >> 24) != 0;
    return ink;
}

struct InkRun {
    int first, last;
};

std::vector<InkRun> inkRuns(GpBitmap* b)
{
    std::vector<InkRun> runs;
    const std::vector<bool> ink = inkColumns(b);
    for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
        if (!ink[x])
            continue;
        if (runs.empty() || runs.back().last != x - 1)
            runs.push_back({x, x});
        else
            runs.back().last = x;
    }
    return runs;
}

bool fullyTransparent(GpBitmap* b)
{
    const Size s = sizeOf(b);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (pixel(b, x, y) >> 24)
                return false;
    return true;
}

TEST(TextEffect, TwoGlyphsFillTheirOutlinesOnATransparentBitmapOfWidthPlusOne)
{
    ASSERT_TRUE(yaHei()) << "no font family under the name 微软雅黑";
    TextEffect effect;
    EXPECT_EQ(effect.bitmap(), nullptr);
    effect.draw(yaHei(), 68, kBlue, L"欢迎", 0.2f);
    ASSERT_TRUE(effect.bitmap());
    const Size s = sizeOf(effect.bitmap());
    EXPECT_EQ(s.w, 69);
    EXPECT_EQ(s.h, 33);

    const std::vector<InkRun> runs = inkRuns(effect.bitmap());
    ASSERT_FALSE(runs.empty());
    EXPECT_LE(runs.front().first, 1) << "the first outline starts at the pen";
    // Two 26-pixel glyphs end well before the right edge; past them nothing.
    EXPECT_LT(runs.back().last, 60);
    for (int x = runs.back().last + 1; x < s.w; ++x)
        for (int y = 0; y < s.h; ++y)
            ASSERT_EQ(pixel(effect.bitmap(), x, y) >> 24, 0u) << x << "," << y;
    // Solid ink somewhere, in the brush's colour.
    bool solid = false;
    for (int y = 0; y < s.h && !solid; ++y)
        for (int x = 0; x < s.w && !solid; ++x)
            solid = pixel(effect.bitmap(), x, y) == kBlue;
    EXPECT_TRUE(solid);
}

TEST(TextEffect, TheGapBetweenOutlinesIsTheLetterSpacingWhateverTheSideBearings)
{
    ASSERT_TRUE(yaHei());
    // Pairs that a proportional font kerns, overlaps or spaces widely; every
    // glyph here inks a continuous band of columns.
    const wchar_t* pairs[] = {L"AV", L"VA", L"Tj", L"li", L"WW", L"ll"};
    for (float spacing : {6.0f, 12.0f}) {
        for (const wchar_t* pair : pairs) {
            SCOPED_TRACE(std::to_string(static_cast<int>(spacing)) + " " + std::to_string(pair[0]));
            TextEffect effect;
            effect.draw(yaHei(), 120, kBlue, pair, spacing);
            const std::vector<InkRun> runs = inkRuns(effect.bitmap());
            ASSERT_EQ(runs.size(), 2u);
            // An edge that only grazes a column (the foot of an A) may
            // leave it blank, and a fractional edge may ink one more.
            EXPECT_LE(runs[0].first, 1);
            const int gap = runs[1].first - runs[0].last - 1;
            EXPECT_GE(gap, spacing - 1);
            EXPECT_LE(gap, spacing + 1);
        }
    }
}

TEST(TextEffect, SpacesAndAMissingFamilyLeaveTheBitmapTransparent)
{
    ASSERT_TRUE(yaHei());
    TextEffect spaces;
    spaces.draw(yaHei(), 40, kBlue, L"   ", 2.0f);
    ASSERT_TRUE(spaces.bitmap());
    EXPECT_TRUE(fullyTransparent(spaces.bitmap()));

    TextEffect noFamily;
    noFamily.draw(nullptr, 40, kBlue, L"AB", 2.0f);
    ASSERT_TRUE(noFamily.bitmap());
    EXPECT_TRUE(fullyTransparent(noFamily.bitmap()));

    // A space advances the pen by the spacing only: "l l" is "ll" with
    // twice the gap.
    TextEffect spaced;
    spaced.draw(yaHei(), 120, kBlue, L"l l", 6.0f);
    const std::vector<InkRun> runs = inkRuns(spaced.bitmap());
    ASSERT_EQ(runs.size(), 2u);
    const int gap = runs[1].first - runs[0].last - 1;
    EXPECT_GE(gap, 11);
    EXPECT_LE(gap, 13);
}

TEST(TextEffect, ABitmapOfTheSameSizeIsReusedAndAnotherSizeReplacesIt)
{
    ASSERT_TRUE(yaHei());
    TextEffect effect;
    effect.draw(yaHei(), 68, kBlue, L"AB", 0.2f);
    // A mark that only this bitmap object carries: an address alone may come
    // back for a new bitmap once the old one is freed.
    ASSERT_EQ(GdipBitmapSetResolution(effect.bitmap(), 123.0f, 123.0f), Ok);
    const auto resolution = [&] {
        REAL dpi = 0;
        GdipGetImageHorizontalResolution(effect.bitmap(), &dpi);
        return dpi;
    };
    effect.draw(yaHei(), 68, kBlue, L"  ", 0.2f);
    EXPECT_EQ(resolution(), 123.0f) << "the same bitmap is drawn again";
    EXPECT_TRUE(fullyTransparent(effect.bitmap())) << "a render clears the previous one";
    effect.draw(yaHei(), 100, kBlue, L"AB", 0.2f);
    ASSERT_TRUE(effect.bitmap());
    EXPECT_NE(resolution(), 123.0f) << "another size gets a new bitmap";
    EXPECT_EQ(sizeOf(effect.bitmap()).w, 101);
    EXPECT_EQ(sizeOf(effect.bitmap()).h, 33);
    EXPECT_FALSE(fullyTransparent(effect.bitmap()));
}

} // namespace
