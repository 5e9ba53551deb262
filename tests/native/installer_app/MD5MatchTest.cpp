#include "installer/MD5Match.h"

#include <gtest/gtest.h>

namespace {

TEST(MD5Match, SameDigitsWhateverTheirCase)
{
    const std::wstring computed = L"9e107d9d372bb6826bd81d3542a419d6";
    const struct {
        const wchar_t* expected;
        bool same;
    } cases[] = {
        {L"9e107d9d372bb6826bd81d3542a419d6", true},
        {L"9E107D9D372BB6826BD81D3542A419D6", true},
        {L"9e107D9d372Bb6826bD81d3542A419d6", true},
        {L"9e107d9d372bb6826bd81d3542a419d7", false}, // last digit
        {L"9e107d9d372bb6826bd81d3542a419d", false},  // 31 digits
        {L"9e107d9d372bb6826bd81d3542a419d60", false}, // 33 digits
        {L" 9e107d9d372bb6826bd81d3542a419d", false},
        {L"9g107d9d372bb6826bd81d3542a419d6", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameMD5(c.expected, computed), c.same) << std::wstring(c.expected).size();
}

// Letters past 'f' are no digits, even where upper and lower case meet.
TEST(MD5Match, OnlyHexadecimalDigitsCount)
{
    const std::wstring g(32, L'g');
    EXPECT_FALSE(sameMD5(g, g));
    EXPECT_FALSE(sameMD5(std::wstring(32, L'G'), g));
    EXPECT_TRUE(sameMD5(std::wstring(32, L'F'), std::wstring(32, L'f')));
    EXPECT_FALSE(sameMD5(L"", L""));
}

} // namespace
