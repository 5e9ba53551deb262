// Conversions between the thread's ANSI code page, the system's, UTF-8 and
// wide text. Each converts up to the terminating NUL; a refused conversion
// (a null text) gives an empty string, and characters the target lacks
// become the system's default character.
#pragma once

#include <string>

// The thread's code page follows SetThreadLocale: after the entry has set
// Simplified Chinese it reads the configuration's texts. Before that, and
// for anything the system handed over, it is the user's, not the system's.
std::wstring ansiToWide(const char* text);
std::string wideToAnsi(const wchar_t* text);
std::wstring utf8ToWide(const char* text);
// The system's ANSI code page (CP_ACP): what the narrow system calls speak,
// so paths, registry values, arguments and window texts read back narrow.
// It is the same whatever the thread locale or the user's formats are.
std::wstring systemToWide(const char* text);
std::string wideToSystem(const wchar_t* text);
// Wide text to UTF-8, for the script boundary and the log file.
std::string wideToUtf8(const wchar_t* text);
// Text in the given code page to wide text.
std::wstring codePageToWide(unsigned codePage, const char* text);
