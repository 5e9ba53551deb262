// An underlined text link: a button without a picture that sizes itself to
// its text, shows the "hand" cursor unless disabled and takes its colour from
// its state (lighter or darker on hover and press, grey when disabled).
#pragma once

#include "toolkit/TaviButton.h"

#include <windows.h>

#include <memory>

class TaviHyperlink : public TaviButton {
public:
    // The text is also the widget name and stays fixed.
    explicit TaviHyperlink(const char* text);
    ~TaviHyperlink() override;

    void onParentChanged() override;
    void refresh() override;
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override;
    void onProviderChanged(TaviGUIServiceProvider* provider) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The colour of a link of colour base (COLORREF) in a button state: 20 %
// lighter (light colours) or darker on hover and press, grey when disabled.
COLORREF hyperlinkColour(COLORREF base, int state);
