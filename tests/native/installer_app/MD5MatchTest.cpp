/*
 * Checks that sameMD5 accepts two texts just when both are 32 hex digits and equal apart from
 * case, so equal texts that are no digest, such as two empty ones, do not match.
 */
#include "installer/download/MD5Match.h"

#include <gtest/gtest.h>

namespace {

TEST(MD5Match, SameDigitsWhateverTheirCase)
{
    const std::wstring digest = L"9e107d9d372bb6826bd81d3542a419d6";
    // 'G' and 'g' would meet under plain case folding, so these rows fail unless the digits
    // themselves are checked; the F row shows that the last valid letter still folds.
    const std::wstring g(32, L'g');
    const struct {
        std::wstring expected;
        std::wstring computed;
        bool same;
    } cases[] = {
        {L"9e107d9d372bb6826bd81d3542a419d6", digest, true},
        {L"9E107D9D372BB6826BD81D3542A419D6", digest, true},
        {L"9e107D9d372Bb6826bD81d3542A419d6", digest, true},
        {L"9e107d9d372bb6826bd81d3542a419d7", digest, false}, // last digit
        {L"9e107d9d372bb6826bd81d3542a419d", digest, false},  // 31 digits
        {L"9e107d9d372bb6826bd81d3542a419d60", digest, false}, // 33 digits
        {L" 9e107d9d372bb6826bd81d3542a419d", digest, false},
        {L"9g107d9d372bb6826bd81d3542a419d6", digest, false},
        {L"", digest, false},
        // Letters past 'f' are no digits, even where upper and lower case meet.
        {g, g, false},
        {std::wstring(32, L'G'), g, false},
        {std::wstring(32, L'F'), std::wstring(32, L'f'), true},
        {L"", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameMD5(c.expected, c.computed), c.same) << c.expected.size() << " " << c.computed.size();
}

} // namespace
