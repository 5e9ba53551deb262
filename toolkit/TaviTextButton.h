// A text button: one frame of a three-frame skin picture stretched over the
// whole button as a nine-slice (corners a third of the frame each way), with
// a centred caption that drops one pixel while pressed. It is hit anywhere
// in its rectangle. A disabled text button shows frame 0.
#pragma once

#include "toolkit/TaviButton.h"

#include <windows.h>

#include <memory>
#include <string>

class TaviTextButton : public TaviButton {
public:
    // The caption is also the widget name.
    TaviTextButton(int x, int y, int w, int h, const char* picture, const char* text, COLORREF textColour,
                   int size, const char* font);
    ~TaviTextButton() override;

    void onParentChanged() override;
    void refresh() override;
    void onProviderChanged(TaviGUIServiceProvider* provider) override;
    // Replaces the caption and redraws; the change shows with the next repaint.
    void setText(const char* text) override;
    std::string text() override;

    // Caption colours by state; the next refresh uses them.
    virtual void setTextColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
