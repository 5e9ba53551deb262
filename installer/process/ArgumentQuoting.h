// Writes one argument into a Windows command line so that the standard
// parser (CommandLineToArgvW and the C runtime) gives back exactly the
// same string: blanks and quotes are enclosed and escaped, and backslashes
// are doubled only where they precede a quote.
#pragma once

#include "platform/LeadByte.h"

#include <string>

// With always set, the argument is quoted even when it needs no quotes.
std::string quoteArgument(const std::string& arg, bool always, LeadBytePredicate isLeadByte = nullptr);
