#include "platform/LeadByte.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The pure rule against the system's own table of code page 936, and the
// system's lead bytes against it on this system, whose code page is 936.
TEST(LeadByte, GbkRuleIsTheSystemsTableOf936)
{
    ASSERT_EQ(GetACP(), 936u);
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_EQ(isGbkLeadByte(byte), IsDBCSLeadByteEx(936, byte) != FALSE) << c;
        EXPECT_EQ(isSystemLeadByte(byte), isGbkLeadByte(byte)) << c;
    }
}

} // namespace
