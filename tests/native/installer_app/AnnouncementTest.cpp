/*
 * Checks how the announced size and MD5 of a package are read, and how a URL is turned into plain
 * ASCII. The tests run tables of inputs through readAnnouncement, encodeUrl and encodeUrlBytes. A
 * fresh PackageAnnouncement serves each row, so no value carries over from the row before, and its
 * fields are compared just for accepted rows.
 */
#include "installer/download/PackageAnnouncement.h"
#include "installer/download/UrlText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const char* kMD5 = "0123456789abcdef0123456789abcdef";

// Digits alone make a size: "1234.0" is refused although its value is whole, while leading zeros
// pass and stay decimal, so "0009" is 9. Zero is refused like text that cannot be read.
TEST(PackageAnnouncement, SizeIsAWholeNumberFromOneTo2To63Minus1)
{
    const struct {
        const char* size;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {"1", true, 1},
        {"3000000", true, 3000000},
        {"9223372036854775807", true, INT64_MAX},
        {"0009", true, 9},
        {"0", false, 0},
        {"", false, 0},
        {"nil", false, 0},
        {"9223372036854775808", false, 0}, // 2^63
        {"1e6", false, 0},
        {"1234.5", false, 0},
        {"1234.0", false, 0},
        {"-1", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
    };
    for (const auto& c : cases) {
        PackageAnnouncement a;
        EXPECT_EQ(readAnnouncement(c.size, kMD5, &a), c.ok) << c.size;
        if (c.ok)
            EXPECT_EQ(a.size, c.value) << c.size;
    }
    PackageAnnouncement a;
    EXPECT_FALSE(readAnnouncement(nullptr, kMD5, &a));
}

TEST(PackageAnnouncement, MD5IsThirtyTwoHexDigitsStoredInLowerCase)
{
    const struct {
        const char* md5;
        // One field gives both the expected result and the expected digest, so a refused row has
        // nothing to compare.
        const char* stored; // null: refused
    } cases[] = {
        {kMD5, kMD5},
        {"0123456789ABCDEF0123456789ABCDEF", kMD5},
        {"0123456789AbCdEf0123456789aBcDeF", kMD5},
        {"0123456789abcdef0123456789abcde", nullptr},   // 31
        {"0123456789abcdef0123456789abcdef0", nullptr}, // 33
        {"0123456789abcdef0123456789abcdeg", nullptr},
        {"", nullptr},
        {"pkgmd5", nullptr},
    };
    for (const auto& c : cases) {
        PackageAnnouncement a;
        EXPECT_EQ(readAnnouncement("10", c.md5, &a), c.stored != nullptr) << c.md5;
        if (c.stored)
            EXPECT_EQ(a.md5, c.stored);
    }
    PackageAnnouncement a;
    EXPECT_FALSE(readAnnouncement("10", nullptr, &a));
}

TEST(UrlText, CharactersOutsideAsciiArePercentEncodedAsUtf8)
{
    // U+1F600 as one character and as the pair D83D DE00 must give the same four bytes, F0 9F 98
    // 80. A lone D800 has no UTF-8 form and becomes U+FFFD, EF BF BD. An existing %E5 stays as it
    // is, not turned into %25E5.
    const struct {
        std::wstring url;
        std::wstring encoded;
    } cases[] = {
        {L"http://h/a/b?c=d", L"http://h/a/b?c=d"},
        {L"http://h/%E5%8C%85/pkg", L"http://h/%E5%8C%85/pkg"},
        {L"http://h/\u5305/pkg", L"http://h/%E5%8C%85/pkg"},
        {L"http://h/\u00e9", L"http://h/%C3%A9"},
        {L"http://h/a b", L"http://h/a%20b"},
        {L"http://h/\U0001F600", L"http://h/%F0%9F%98%80"},
        {std::wstring(L"http://h/") + wchar_t(0xD83D) + wchar_t(0xDE00), L"http://h/%F0%9F%98%80"}, // UTF-16 pair
        {std::wstring(L"http://h/") + wchar_t(0xD800) + L"x", L"http://h/%EF%BF%BDx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeUrl(c.url), c.encoded);
    // Takes bytes that are UTF-8 already: E5 8C 85 give the same escapes as U+5305 above.
    EXPECT_EQ(encodeUrlBytes("/\xE5\x8C\x85/pkg?t=1"), L"/%E5%8C%85/pkg?t=1");
    EXPECT_EQ(encodeUrlBytes("sub/pkg"), L"sub/pkg");
}

} // namespace
