// The spreader code in the installer's file name: name.code.dlN.exe gives
// code. Free of Windows.
#pragma once

#include <string>
#include <vector>

// Splits at every '.'; empty parts count.
std::vector<std::string> splitString(const char* text);

// The part of modulePath after its last '\' or '/' must have at least four
// dot-separated parts, the second-to-last beginning with "dl"; the
// third-to-last is the code.
bool spreaderFromFileName(const char* modulePath, std::string& code);
