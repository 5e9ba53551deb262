#include "installer/wizard/ProgressText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ProgressText, PercentIsTruncatedAndBounded)
{
    struct Case {
        int64_t total, done;
        int percent;
    } cases[] = {
        {1050000, 525000, 50}, {100, 29, 29},  {3, 2, 66},         {100, 0, 0},
        {100, 150, 100},       {0, 50, 0},     {-5, 50, 0},        {100, -1, 0},
        {1000, 999, 99},       // not rounded up to 100 before the end
        {INT64_MAX, INT64_MAX - 1, 99}, {INT64_MAX, INT64_MAX / 2, 49},
        {5000000000LL, 2500000000LL, 50}, // past 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

TEST(ProgressText, SizeInMillionsCutToHundredths)
{
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {1050000, "1.05"},      {123456789, "123.45"}, {9999, "0.00"},          {0, "0.00"},
        {-1050000, "0.00"},     {10000, "0.01"},       {1000000, "1.00"},       {99999999, "99.99"},
        {4500000000LL, "4500.00"}, // a package above 4 GB keeps its size
    };
    for (const Case& c : cases)
        EXPECT_EQ(packageSizeText(c.bytes), c.text) << c.bytes;
}

TEST(ProgressText, KilobytesRoundedAndSaneForAnyDouble)
{
    EXPECT_EQ(kilobytesPerSecond(0), 0);
    EXPECT_EQ(kilobytesPerSecond(499), 0);
    EXPECT_EQ(kilobytesPerSecond(500), 1);
    EXPECT_EQ(kilobytesPerSecond(1234567), 1235);
    EXPECT_EQ(kilobytesPerSecond(-5000), 0);
    EXPECT_EQ(kilobytesPerSecond(std::nan("")), 0);
    EXPECT_EQ(kilobytesPerSecond(std::numeric_limits<double>::infinity()), 1000000000000000LL);
}

TEST(DownloadSpeed, FirstSampleShowsNoSpeedAndLaterOnesAverage)
{
    DownloadSpeed s;
    EXPECT_EQ(s.update(0, 50000), 0);
    // 16 ms later: the first computation, over the 16 ms there are.
    EXPECT_DOUBLE_EQ(s.update(16000, 50016), 16000 / 0.016);
    // Within the second after it the figure holds.
    EXPECT_DOUBLE_EQ(s.update(500000, 50500), 16000 / 0.016);
    EXPECT_DOUBLE_EQ(s.update(1000000, 51017), 1000000 / 1.017);
}

TEST(DownloadSpeed, KeepsThreeSecondsAndTheNewestOlderSample)
{
    DownloadSpeed s;
    for (uint32_t t = 0; t <= 10000; t += 500)
        s.update(t * 10, 100000 + t);
    // Samples at 7000 (exactly 3000 old, the newest of the old ones) to 10000.
    ASSERT_EQ(s.samples().size(), 7u);
    EXPECT_EQ(s.samples().front().tick, 107000u);
    EXPECT_EQ(s.samples().back().tick, 110000u);
    EXPECT_DOUBLE_EQ(s.speed(), 10000.0); // 10 bytes a millisecond

    // Exactly 3000 ms old stays as the oldest; one past it goes.
    DownloadSpeed t;
    t.update(0, 0);
    t.update(10, 1);
    t.update(20, 3000);
    ASSERT_EQ(t.samples().size(), 3u);
    t.update(30, 3001);
    ASSERT_EQ(t.samples().size(), 3u);
    EXPECT_EQ(t.samples().front().tick, 1u);
}

TEST(DownloadSpeed, SameTickAndFallingCountGiveNoNonsense)
{
    DownloadSpeed s;
    s.update(1000, 90000);
    // Same tick at both ends: no division by zero, the figure stays 0 and
    // the next sample computes at once.
    EXPECT_EQ(s.update(2000, 90000), 0);
    EXPECT_DOUBLE_EQ(s.update(3000, 90100), 2000 / 0.1);

    DownloadSpeed back;
    back.update(5000, 10000);
    EXPECT_EQ(back.update(100, 12000), 0);
    EXPECT_TRUE(std::isfinite(back.speed()));
}

TEST(DownloadSpeed, TickWrapAround)
{
    DownloadSpeed s;
    s.update(0, 0xFFFFFF00u);
    // 1536 ms later, across the wrap.
    EXPECT_DOUBLE_EQ(s.update(1536, 0x500u), 1000.0);
    EXPECT_EQ(s.samples().size(), 2u);
}

} // namespace

// The setup program's values at full width; a 32-bit setup's LPARAM comes
// sign-extended and is read as unsigned 32-bit.
TEST(ProgressText, SetupValuesAtFullWidth)
{
    const struct {
        uint64_t raw;
        int64_t value;
    } cases[] = {
        {0, 0},
        {100, 100},
        {3000000000ull, 3000000000ll},             // above 2^31, from a 64-bit setup
        {(1ull << 33) + 5, (1ll << 33) + 5},        // above 2^32
        {0xFFFFFFFFB2D05E00ull, 3000000000ll},      // 3e9 from a 32-bit setup's LPARAM
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFll},      // its 2^32 - 1
        {0x8000000000000000ull, INT64_MAX},         // beyond 63 bits: held
    };
    for (const auto& c : cases)
        EXPECT_EQ(setupProgressValue(c.raw), c.value) << c.raw;
    EXPECT_EQ(progressPercent(setupProgressValue(1ull << 34), setupProgressValue(1ull << 33)), 50);
}

TEST(ProgressText, BarValuesKeepTheirRatioInInt)
{
    const struct {
        int64_t total, done;
        int barTotal, barDone;
    } cases[] = {
        {100, 50, 100, 50},
        {-5, -1, 0, 0},
        {1ll << 34, 1ll << 33, 1 << 30, 1 << 29},
        {INT64_MAX, INT64_MAX / 4, INT32_MAX, INT32_MAX / 4},
    };
    for (const auto& c : cases) {
        const BarValues bar = barValues(c.total, c.done);
        EXPECT_EQ(bar.total, c.barTotal) << c.total;
        EXPECT_EQ(bar.done, c.barDone) << c.total;
    }
}
