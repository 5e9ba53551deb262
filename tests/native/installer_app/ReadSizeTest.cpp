#include "installer/download/ReadSize.h"

#include <gtest/gtest.h>

namespace {

// An attempt asks what is available and reads that; only a line that fills
// Wine's buffer at once, read after read, gets reads of a fixed size, which
// end at the first slow or short one.
TEST(ReadSize, AsksFirstAndReadsWhatCame)
{
    ReadPace pace;
    EXPECT_TRUE(pace.ask);
    EXPECT_EQ(readSizeFor(pace, 512), 512u);
    EXPECT_EQ(readSizeFor(pace, 1u << 20), kMaxRead);
    // A slow line never leaves asking.
    for (int i = 0; i < 100; ++i)
        afterRead(pace, 512, 512, 4500);
    EXPECT_TRUE(pace.ask);
    // Full answers that come quickly, but not enough in a row.
    for (int i = 0; i < kQuickCyclesForBulk - 1; ++i)
        afterRead(pace, kFullAnswer, kFullAnswer, 1);
    afterRead(pace, 100, 100, 1);
    EXPECT_TRUE(pace.ask);
}

TEST(ReadSize, FastLineReadsLargerUntilALineSlowsDown)
{
    ReadPace pace;
    for (int i = 0; i < kQuickCyclesForBulk; ++i)
        afterRead(pace, kFullAnswer, kFullAnswer, 1);
    ASSERT_FALSE(pace.ask);
    EXPECT_EQ(readSizeFor(pace, 0), kFirstBulkRead);
    for (int i = 0; i < 10; ++i)
        afterRead(pace, readSizeFor(pace, 0), readSizeFor(pace, 0), 1);
    EXPECT_EQ(readSizeFor(pace, 0), kMaxRead);
    // Neither too slow nor quick: the size stays.
    afterRead(pace, kMaxRead, kMaxRead, 100);
    EXPECT_EQ(readSizeFor(pace, 0), kMaxRead);
    // Slow: back to asking.
    afterRead(pace, kMaxRead, kMaxRead, kSlowReadMs + 1);
    EXPECT_TRUE(pace.ask);

    ReadPace shortRead;
    for (int i = 0; i < kQuickCyclesForBulk; ++i)
        afterRead(shortRead, kFullAnswer, kFullAnswer, 1);
    afterRead(shortRead, kFirstBulkRead, 10, 1);
    EXPECT_TRUE(shortRead.ask);
}

} // namespace
