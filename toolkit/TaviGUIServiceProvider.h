// What a widget tree needs from the window that shows it. The widget base and
// the widgets reach it through the provider of their top-level widget and
// never see a window handle.
#pragma once

#include <cstdint>

class TaviWidget;

class TaviGUIServiceProvider {
public:
    virtual ~TaviGUIServiceProvider() = default;

    // Takes root as the shown widget, lays it out to the client area and paints it.
    virtual void attachRoot(TaviWidget* root) = 0;
    // Forgets the root; called by a root that is being destroyed.
    virtual void detachRoot() = 0;
    // Repaints the area (window coordinates) before returning, walking from start.
    virtual void invalidate(int x, int y, int w, int h, TaviWidget* start) = 0;
    virtual void clientToScreen(int* x, int* y) = 0;
    // Moves and sizes the window on the screen and repaints it.
    virtual void setWindowGeometry(int x, int y, int w, int h) = 0;
    // False and 0 x 0 when the picture is missing.
    virtual bool pictureSize(const char* name, int* w, int* h) = 0;
    // 0xAABBGGRR; 0xFFFFFFFF for a missing picture, 0xFF000000 for an unreadable pixel.
    virtual uint32_t picturePixel(const char* name, int x, int y) = 0;
    virtual void show(bool visible) = 0;
    // *w and *h bound the text on entry and hold its extent on return.
    virtual void measureText(const char* text, const char* font, int size, bool bold, bool centred,
                             bool singleLine, int* w, int* h) = 0;
    // During a set-cursor query: shows "arrow", "hand" or "ibeam" and answers the query.
    virtual void setCursor(const char* name) = 0;
    // The widget base records the widget; the window only captures the mouse.
    virtual void setCapture(TaviWidget* widget) = 0;
    virtual void releaseCapture() = 0;
};
