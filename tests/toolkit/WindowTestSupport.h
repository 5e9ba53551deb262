// Shared by the toolkit tests that open real windows: the window class
// registered once per program, a pixel of a host window's back buffer, and
// a colour comparison that allows for decoding and blending steps.
#pragma once

#include "toolkit/GdiHolders.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace windowtest {

class RegisterWindowClass : public testing::Environment {
public:
    void SetUp() override { registerWindowClass(GetModuleHandleA(nullptr)); }
};
inline testing::Environment* const registered = testing::AddGlobalTestEnvironment(new RegisterWindowClass);

inline COLORREF backBufferPixel(const TaviGUISPWnd& w, int x, int y)
{
    simpleGUI::MemoryDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), w.backBuffer());
    const COLORREF c = GetPixel(dc.get(), x, y);
    SelectObject(dc.get(), old);
    return c;
}

// Within 3 on every channel; expected may carry an alpha in its top byte.
inline testing::AssertionResult closeTo(COLORREF actual, uint32_t expected)
{
    auto diff = [](int a, int b) { return std::abs(a - b); };
    if (diff(GetRValue(actual), GetRValue(expected)) <= 3 && diff(GetGValue(actual), GetGValue(expected)) <= 3 &&
        diff(GetBValue(actual), GetBValue(expected)) <= 3)
        return testing::AssertionSuccess();
    char text[64];
    wsprintfA(text, "got 0x%06X, expected 0x%06X", actual, expected & 0xFFFFFF);
    return testing::AssertionFailure() << text;
}

} // namespace windowtest
