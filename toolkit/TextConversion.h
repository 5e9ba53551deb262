// Conversions between the thread's ANSI code page, UTF-8 and wide text. Each
// converts up to the terminating NUL; a refused conversion (a null text)
// gives an empty string, and characters the target lacks become the system's
// default character.
#pragma once

#include <string>

std::wstring ansiToWide(const char* text);
std::string wideToAnsi(const wchar_t* text);
std::wstring utf8ToWide(const char* text);
// Wide text to UTF-8, for the script boundary and the log file.
std::string wideToUtf8(const wchar_t* text);
// Text in the given code page to wide text.
std::wstring codePageToWide(unsigned codePage, const char* text);
