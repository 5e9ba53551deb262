// The spreader code in the installer's file name: name.code.dlN.exe gives
// code. Free of Windows.
#pragma once

#include "platform/LeadByte.h"

#include <string>
#include <vector>

// Splits at every '.'; empty parts count.
std::vector<std::string> splitString(const char* text);

// The part of path after its last '\' or '/' (all of it without either). A
// double-byte character whose trail byte is 0x5C is no separator.
const char* fileNamePart(const char* path, LeadBytePredicate isLeadByte = nullptr);

// The file name of modulePath must have at least four dot-separated parts,
// the second-to-last beginning with "dl"; the third-to-last is the code.
bool spreaderFromFileName(const char* modulePath, std::string& code, LeadBytePredicate isLeadByte = nullptr);
