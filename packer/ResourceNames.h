// Resource names of the packed installer's pictures.
#pragma once

#include "platform/LeadByte.h"

#include <string>

// Upper-cases the ASCII letters of single-byte characters; the trail bytes of
// double-byte characters are left alone.
void ToUpperAscii(std::string& name, LeadBytePredicate isLead = isGbkLeadByte);

// The picture that is the program icon: its upper-cased name is "ICON".
bool IsIconName(const std::string& name);
