// The program's own texts (code page 936, see shownText) put on the screen
// through the wide calls.
#pragma once

#include "platform/TextConversion.h"

#include <windows.h>

// MessageBoxW with both texts converted.
int showMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// SetWindowTextW with the text converted.
void setWindowTitle(HWND window, const char* title);
