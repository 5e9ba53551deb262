#include "platform/LeadByte.h"

#include <gtest/gtest.h>

namespace {

TEST(LeadByte, GbkLeadBytes)
{
    struct {
        unsigned char byte;
        bool lead;
    } cases[] = {
        {0x00, false}, {0x41, false}, {0x5C, false}, {0x7F, false},
        {0x80, false}, // the euro sign, a character of its own
        {0x81, true},  // first lead byte (81 5C is one character)
        {0xB0, true},  {0xB4, true}, // B0 B2 "安", B4 ED "错"
        {0xD3, true},  {0xFE, true}, // D3 CE "游", the last lead byte
        {0xFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isGbkLeadByte(c.byte), c.lead) << int(c.byte);
}

} // namespace
