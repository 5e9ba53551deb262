// Dialog windows ("#32770": message boxes, the folder browser) of other
// processes, as the test drivers find and read them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// What a dialog shows: its caption, the text of its first Static control
// that has one, and whether an icon Static holds an icon.
struct DialogView {
    std::wstring caption;
    std::wstring text;
    bool icon = false;
};

std::string utf8(const std::wstring& text);

// A visible top-level dialog of the class "#32770".
bool isShownDialog(HWND window);
DialogView readDialog(HWND dialog);
// The file name (no folder) of the program that owns the window; empty when
// it cannot be asked.
std::wstring ownerProgramName(HWND window);

// Looks for a shown dialog that the test accepts, every 50 ms until the
// deadline: another process's windows give nothing to wait on.
HWND waitForDialog(const std::function<bool(HWND)>& wanted, DWORD timeoutMs);
