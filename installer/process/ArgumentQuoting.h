// Writes one argument into a Windows command line so that the standard
// parser (CommandLineToArgvW and the C runtime) gives back exactly the
// same string: blanks and quotes are enclosed and escaped, and backslashes
// are doubled only where they precede a quote.
#pragma once

#include <string>

// Tells the lead byte of a double-byte character in the ANSI code page: its
// trail byte may be 0x5C and is then no backslash. Null for single-byte text.
using LeadBytePredicate = bool (*)(unsigned char);

// With always set, the argument is quoted even when it needs no quotes.
std::string quoteArgument(const std::string& arg, bool always, LeadBytePredicate isLeadByte = nullptr);
