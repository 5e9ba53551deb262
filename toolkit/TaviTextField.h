// A text label: one text item in a given font, size, colour and alignment,
// optionally sized to its text, with a bold highlight. The widget name is
// the text it was built with.
#pragma once

#include "toolkit/TaviWidget.h"

#include <windows.h>

#include <memory>
#include <string>

class TaviTextField : public TaviWidget {
public:
    // hAlign: 0 left, 1 centre, 2 right; vAlign: 0 top with wrap, 1 centred
    // single line, 2 bottom with wrap. (w, h) is the size unless it sizes itself.
    TaviTextField(const char* text, int x, int y, int w, int h, int size, COLORREF colour, int hAlign, int vAlign,
                  const char* font);
    ~TaviTextField() override;

    // Both re-measure the text in the new surroundings.
    void onParentChanged() override;
    void onProviderChanged(TaviGUIServiceProvider* provider) override;

    // Shows text (null: empty). With autoWidth or autoHeight, and only inside
    // a tree with a provider, the field takes the text's extent in that
    // direction. No repaint: follow it with impl().invalidate().
    void setText(const char* text, bool autoWidth, bool autoHeight);
    // Bold on or off, drawn in the construction rectangle, left and top
    // aligned. No repaint.
    void setHighlight(bool on);

    const std::string& text() const;
    bool isHighlighted() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
