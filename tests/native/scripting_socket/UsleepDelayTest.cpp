// clientsocket.usleep's microseconds to the resume timer's milliseconds.
#include "scripting/UsleepDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(UsleepDelay, TruncatesAndClamps)
{
    const struct {
        double us;
        unsigned ms;
    } cases[] = {
        {100000, 100},
        {2500.9, 2},
        {999, 0},
        {0, 0},
        {-5000, 0}, // not a wrap-around to 49 days
        {std::nan(""), 0},
        {1e300, 2147483},
        {std::numeric_limits<double>::infinity(), 2147483},
        {2147483647.0, 2147483},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usleepToMilliseconds(c.us), c.ms) << c.us;
}
