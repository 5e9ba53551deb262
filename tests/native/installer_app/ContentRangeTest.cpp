/*
 * Checks the two forms of a Content-Range: the range of a partial answer, read by
 * parseContentRange, and the bare size of an unsatisfied one, read by parseUnsatisfiedRange. Each
 * table pairs a text with the numbers or the refusal expected. Both readers must leave their
 * output alone when they refuse, which the tests see by filling it beforehand.
 */
#include "installer/download/ContentRange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ContentRange, ReadsTheRangeOfAPartialAnswer)
{
    // The last position is inclusive, so it is at most complete - 1: "0-0/1" is the one byte of a
    // one-byte file.
    struct Case {
        const char* text;
        std::uint64_t first, last, complete;
    } cases[] = {
        {"bytes 0-0/1", 0, 0, 1},
        {"bytes 1000-2999999/3000000", 1000, 2999999, 3000000},
        {"BYTES 5-9/10", 5, 9, 10},
        {"  bytes   7-8/9 \t", 7, 8, 9},
        // Beyond 32 bits: 4 GiB + 64 KiB, the rest after 4 GiB.
        {"bytes 4294967296-4295032831/4295032832", 4294967296ULL, 4295032831ULL, 4295032832ULL},
        {"bytes 0-9223372036854775806/9223372036854775807", 0, 9223372036854775806ULL,
         9223372036854775807ULL},
    };
    for (const Case& c : cases) {
        ContentRange r;
        ASSERT_TRUE(parseContentRange(c.text, &r)) << c.text;
        EXPECT_EQ(r.first, c.first) << c.text;
        EXPECT_EQ(r.last, c.last) << c.text;
        EXPECT_EQ(r.complete, c.complete) << c.text;
    }
}

TEST(ContentRange, RefusesWhatNamesNoPlaceForTheBody)
{
    // Overflow must refuse, not wrap: 2^64 cut to 64 bits is 0, and "bytes
    // 0-18446744073709551616/1" would then pass as the valid 0-0/1.
    const char* cases[] = {
        "",
        "bytes",
        "bytes ",
        "bytes 0-9",            // no size
        "bytes 0-9/*",          // size unknown
        "bytes */3000000",      // the form of a 416
        "bytes=0-9/10",         // the request's syntax
        "bytes0-9/10",
        "octets 0-9/10",
        "bytes -9/10",
        "bytes 0-/10",
        "bytes +1-9/10",
        "bytes 1 -9/10",
        "bytes 0-9/10 x",
        "bytes 0-9/10/11",
        "bytes 0-9, 20-29/30",
        "bytes 9-8/10",         // last before first
        "bytes 0-10/10",        // last past the end
        "bytes 10-10/10",
        "bytes 0-9/0x10",
        "bytes 0-9/9223372036854775808",   // 2^63
        "bytes 0-18446744073709551616/1",  // 2^64
        "bytes 99999999999999999999999-1/2",
    };
    for (const char* text : cases) {
        ContentRange r;
        // A value none of the texts would give, so a write before the refusal shows.
        r.first = 11;
        EXPECT_FALSE(parseContentRange(text, &r)) << '"' << text << '"';
        EXPECT_EQ(r.first, 11u) << "written on failure: " << text;
    }
    // The explicit length of 13 keeps the zero byte after the 12 characters. A reader that stopped
    // at the zero would accept 0-9/10.
    ContentRange r;
    EXPECT_FALSE(parseContentRange(std::string("bytes 0-9/10\0", 13), &r));
}

} // namespace

namespace {

TEST(ContentRange, ReadsTheSizeOfAnUnsatisfiedRange)
{
    const struct {
        const char* text;
        bool read;
        std::uint64_t complete;
    } cases[] = {
        {"bytes */3000000", true, 3000000},
        {" BYTES  */0 ", true, 0},
        {"bytes */4295032832", true, 4295032832ULL},
        {"bytes */", false, 0},
        {"bytes */*", false, 0},
        {"bytes 0-9/10", false, 0},
        {"bytes * /10", false, 0},
        {"bytes */10 x", false, 0},
        {"*/10", false, 0},
        {"bytes */9223372036854775808", false, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t complete = 7;
        EXPECT_EQ(parseUnsatisfiedRange(c.text, &complete), c.read) << c.text;
        EXPECT_EQ(complete, c.read ? c.complete : 7u) << c.text;
    }
}

} // namespace
