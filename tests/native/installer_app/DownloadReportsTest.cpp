/*
 * Checks the numbers and texts a download reports: the parameter pairs for progress and for the
 * end, the test for completeness, and the wording about disk space and folders. Sizes are 64-bit
 * throughout, and the tables sit on the edges where a cut to 32 bits, an overflow or a rounding
 * would show. The two kinds of report order their pair differently: progress puts the total in
 * wParam, the finished report puts the bytes done there.
 */
#include "installer/download/DownloadReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(DownloadReports, ProgressSwitchesToThousandsAboveOneBillion)
{
    // The total alone picks the unit, and both numbers are then divided by 1000 and cut, so their
    // ratio holds: 1999 of 1000000001 becomes 1 of 1000000.
    struct Case {
        std::int64_t done, total;
        std::uint64_t wParam, lParam;
    } cases[] = {
        {0, 0, 0, 0},
        {500, 1000, 1000, 500},
        {999999999, 1000000000, 1000000000, 999999999}, // exactly 10^9 stays in bytes
        {1999, 1000000001, 1000000, 1},
        {3500000000LL, 5000000000LL, 5000000, 3500000}, // above 4 GB, fits the page's int
    };
    for (const Case& c : cases) {
        const ReportParams p = progressReportParams(c.done, c.total);
        EXPECT_EQ(p.wParam, c.wParam) << c.total;
        EXPECT_EQ(p.lParam, c.lParam) << c.total;
    }
}

TEST(DownloadReports, FinishedCarriesFullSizesAndCompletenessNeedsAll)
{
    // 4 GiB + 5: cut to 32 bits this would read as 5 of 5, a false "complete".
    const std::int64_t big = (std::int64_t{1} << 32) + 5;
    const ReportParams p = finishedReportParams(5, big);
    EXPECT_EQ(p.wParam, 5u);
    EXPECT_EQ(p.lParam, static_cast<std::uint64_t>(big));
    // Completeness is judged from the values as they travelled in the report, so a loss on the way
    // there would show.
    EXPECT_FALSE(downloadComplete(static_cast<std::int64_t>(p.wParam), static_cast<std::int64_t>(p.lParam)));

    EXPECT_TRUE(downloadComplete(big, big));
    EXPECT_TRUE(downloadComplete(1, 1));
    EXPECT_FALSE(downloadComplete(0, 0)); // nothing expected is a failed download
    EXPECT_FALSE(downloadComplete(-1, -1));
    EXPECT_FALSE(downloadComplete(99, 100));
}

TEST(DownloadReports, LeadingInteger)
{
    // Blanks, then one sign, then digits up to the first other character. Without a digit the
    // result is 0, so "+-3" is 0, and a number out of range stops at the nearest limit.
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"1234", 1234},
        {"  42abc", 42},
        {"\t+7", 7},
        {"-15", -15},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-3", 0},
        {"5000000000", 5000000000LL}, // above 32 bits
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-99999999999999999999999", kMin},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingInteger(c.text), c.value) << (c.text ? c.text : "(null)");
}

// Rounded up, so that freeing what the box says is always enough.
TEST(DownloadReports, SpaceIsShownInTenthsRoundedUp)
{
    // A tenth of an MB is 104857.6 bytes, so 104857 shows as 0.1 and 104858 as 0.2. The unit is
    // chosen before rounding: one byte below 1 GiB reads "1024.0 MB". Zero and negative counts
    // show the smallest step, and kMax must round up without overflowing.
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.1 MB"},
        {1, "0.1 MB"},
        {104857, "0.1 MB"},
        {104858, "0.2 MB"},
        {1048576, "1.0 MB"},
        {1048577, "1.1 MB"},
        {30000000, "28.7 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},
        {1073741825, "1.1 GB"},
        {5000000000LL, "4.7 GB"},
        {kMax, "8589934592.0 GB"},
        {-5, "0.1 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spaceText(c.bytes), c.text) << c.bytes;
}

TEST(DownloadReports, BoxesNameTheDriveAndTheSpace)
{
    for (const std::string& text : {noRoomText("Y:\\troleninstall", 30000000),
                                    cannotWriteText("Y:\\troleninstall", 30000000)}) {
        EXPECT_EQ(text.compare(0, 2, "Y:") == 0 || text.find(" Y:\\troleninstall") != std::string::npos, true) << text;
        EXPECT_NE(text.find("28.7 MB"), std::string::npos) << text;
    }
    // The drive opens the first text but stands inside the second, so the second is searched.
    EXPECT_EQ(noRoomText("Y:\\troleninstall", 1).compare(0, 3, "Y: "), 0);
    EXPECT_NE(cannotWriteText("W:\\troleninstall", 1).find("W: "), std::string::npos);
    // A path without a drive letter is named whole.
    EXPECT_EQ(driveOf("\\\\server\\share"), "\\\\server\\share");
}

TEST(DownloadReports, FolderOnTheDriveOfTheDefaultPath)
{
    // Only the drive is taken from the path. "C:" needs no backslash after it, and an empty path
    // gives an empty name, not a folder on some default drive.
    EXPECT_EQ(downloadFolderName(L"D:\\Games\\vormelplay"), L"D:\\troleninstall");
    EXPECT_EQ(downloadFolderName(L"X:\\games\\\uACBD\uB85C"), L"X:\\troleninstall");
    EXPECT_EQ(downloadFolderName(L"C:"), L"C:\\troleninstall");
    EXPECT_EQ(downloadFolderName(L""), L"");
}

} // namespace
