// Conversions between narrow text and wide text, each named by the narrow
// text it reads or writes: the configuration's (the thread's code page), the
// system's (CP_ACP), UTF-8 and the program's own Chinese texts (936). Each
// converts up to the terminating NUL; a refused conversion (a null text)
// gives an empty string, and characters the target lacks become the
// system's default character.
#pragma once

#include <string>

// The thread's code page follows SetThreadLocale: after the entry has set
// Simplified Chinese it reads the configuration's texts. Before that, and
// for anything the system handed over, it is the user's, not the system's.
std::wstring ansiToWide(const char* text);
std::string wideToAnsi(const wchar_t* text);
// The system's ANSI code page (CP_ACP): what the narrow system calls speak.
// It is the same whatever the thread locale or the user's formats are. It
// cannot hold every character, so paths stay wide and never come here,
// except where a narrow text must keep the bytes it always had.
std::wstring systemToWide(const char* text);
std::string wideToSystem(const wchar_t* text);
// UTF-8, for the script boundary and the log file.
std::wstring utf8ToWide(const char* text);
std::string wideToUtf8(const wchar_t* text);
// The program's own texts (messages, captions, titles, labels, font face
// names) are code page 936 bytes, whatever the system's code page is: they
// reach the system as UTF-16 through the wide calls, so that a Western
// Windows shows the same Chinese. Paths are wide from the system and do
// not come here.
std::wstring shownText(const char* text);
// The configuration's texts as code page 936 on every system, where nothing
// has set the thread's code page (the packer's picture paths).
std::wstring gbkToWide(const char* text);
// Wide text as the program's own texts hold it (for text from elsewhere
// that is shown among them, such as the update answer's version).
std::string wideToShown(const wchar_t* text);
