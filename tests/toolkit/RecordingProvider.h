// A host-window stand-in for widget tests: it records every call the widget
// base makes and can be attached to a root like a real host window.
#pragma once

#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/WidgetGeometry.h"

#include <string>
#include <vector>

// Captures the toolkit's window calls without any window, so a test drives a widget and then reads
// the log. Window-level requests become text lines in calls, in call order, while repaint requests
// go to two parallel vectors. Queries get fixed answers or leave their outputs alone.
class RecordingProvider : public TaviGUIServiceProvider {
public:
    // The provider is set before the widget is notified, so onProviderChanged already runs with it
    // in place.
    void attach(TaviWidget* widget)
    {
        root = widget;
        widget->impl().setProvider(this);
        widget->onProviderChanged(this);
    }

    void attachRoot(TaviWidget* widget) override { root = widget; }
    void detachRoot() override
    {
        calls.push_back("detachRoot");
        root = nullptr;
    }
    void invalidate(int x, int y, int w, int h, TaviWidget* start) override
    {
        // Both vectors grow together: index i in each describes the same call.
        invalidated.push_back({x, y, w, h});
        starts.push_back(start);
    }
    // Leaves the coordinates as they came, so client and screen positions coincide.
    void clientToScreen(int*, int*) override {}
    void setWindowGeometry(int x, int y, int w, int h) override
    {
        calls.push_back("setWindowGeometry " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(w) + " " + std::to_string(h));
    }
    bool pictureSize(const char*, int* w, int* h) override
    {
        *w = *h = 0;
        // No picture is ever found, and its size reads 0 x 0.
        return false;
    }
    uint32_t picturePixel(const char*, int, int) override { return 0xFFFFFFFF; }
    void show(bool visible) override { calls.push_back(visible ? "show 1" : "show 0"); }
    // Writes neither output; the caller's initial values stand.
    void measureText(const char*, const char*, int, bool, bool, bool, int*, int*) override {}
    void setCursor(const char* name) override { calls.push_back(std::string("setCursor ") + name); }
    void setCapture(TaviWidget* widget) override { calls.push_back(std::string("setCapture ") + widget->name()); }
    void releaseCapture() override { calls.push_back("releaseCapture"); }

    TaviWidget* root = nullptr;
    std::vector<std::string> calls;
    std::vector<WidgetRect> invalidated;
    std::vector<TaviWidget*> starts;
};
