// The program's own texts (messages, captions, titles, labels, font face
// names) are code page 936 bytes, whatever the system's code page is: they
// reach the system as UTF-16 through the wide calls, so that a Western
// Windows shows the same Chinese. Paths and registry values are the
// system's own text and do not come here.
#pragma once

#include <windows.h>

#include <string>

// Code page 936 text to UTF-16; a null text gives an empty string.
std::wstring shownText(const char* text);

// MessageBoxW with both texts converted.
int showMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// SetWindowTextW with the text converted.
void setWindowTitle(HWND window, const char* title);
