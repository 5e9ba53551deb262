// The host window: shows one top-level widget in a borderless layered
// "SimpleWindow" whose magenta pixels are see-through and click-through.
// It keeps the window's image in a back buffer, repaints dirty areas of it
// at once by replaying the widgets' draw lists, and turns window messages
// into widget events. UI thread only.
#pragma once

#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/Window.h"

#include <windows.h>

#include <memory>

class TaviWidget;

// Posted by a resizable host to itself to repaint its frame.
constexpr UINT WM_FRAME_REDRAW = 5810;

class TaviGUISPWnd : public simpleGUI::Window, public TaviGUIServiceProvider {
public:
    // Creates the window at the root's geometry, with the root's name as its
    // title, takes the root over from any other host and paints it.
    TaviGUISPWnd(HWND parent, TaviWidget* root, bool resizable, bool maximized, bool appWindow, bool noActivate);
    // Lets the root go, then closes the window (which posts the quit message).
    ~TaviGUISPWnd() override;

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool preTranslateMessage(MSG* msg) override;

    void attachRoot(TaviWidget* root) override;
    void detachRoot() override;
    void invalidate(int x, int y, int w, int h, TaviWidget* start) override;
    void clientToScreen(int* x, int* y) override;
    void setWindowGeometry(int x, int y, int w, int h) override;
    bool pictureSize(const char* name, int* w, int* h) override;
    uint32_t picturePixel(const char* name, int x, int y) override;
    void show(bool visible) override;
    void measureText(const char* text, const char* font, int size, bool bold, bool centred, bool singleLine,
                     int* w, int* h) override;
    void setCursor(const char* name) override;
    void setCapture(TaviWidget* widget) override;
    void releaseCapture() override;

    // Gives the window 18 x 18 rounded corners (the standard frame does).
    void setRoundCorners();

    TaviWidget* root() const;
    // True while one of this window's messages is being handled, also from
    // inside a modal loop that a handler runs.
    bool isDispatching() const;
    // The back buffer grows in steps of 32 pixels and never shrinks; 0 before the first layout.
    int backBufferWidth() const;
    int backBufferHeight() const;
    // The retained image, for checks of what was painted.
    HBITMAP backBuffer() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
