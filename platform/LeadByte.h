// Lead bytes of double-byte characters. A trail byte may be 0x5C or a
// letter: code that looks for a backslash or changes letters in narrow text
// steps over the whole character.
#pragma once

// Tells the lead byte of a double-byte character; null for text taken as
// single-byte.
using LeadBytePredicate = bool (*)(unsigned char);

// Code page 936 (GBK), the configuration's and the program's own texts on
// every system.
constexpr bool isGbkLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

// The system's ANSI code page, for paths and other texts the system handed
// over.
bool isSystemLeadByte(unsigned char byte);
