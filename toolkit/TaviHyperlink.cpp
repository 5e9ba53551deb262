/*
 * Draws a link as one text item and fits the widget to the measured text. A new parent or provider
 * leads to layout, which measures through the host, stores the new size and then builds the item;
 * refresh only rebuilds the item for the present state and size. Without a host nothing can be
 * measured, so the size from construction stands until there is one.
 */
#include "toolkit/TaviHyperlink.h"

#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"

#include <algorithm>
#include <string>

// The default colour 0xB25C00 is r 0, g 92, b 178. Its sum of 270 is not above 381, so hover gives
// 0, 73, 142, and disabled gives 270 / 3 = 90 in each channel. The cap at 255 matters for bright
// channels: 230 * 12 / 10 would be 276.
COLORREF hyperlinkColour(COLORREF base, int state)
{
    const int r = GetRValue(base), g = GetGValue(base), b = GetBValue(base);
    const int sum = r + g + b;
    if (state == ButtonHover || state == ButtonPressed) {
        const int factor = sum > 381 ? 12 : 8; // tenths
        auto scale = [factor](int c) { return std::min(c * factor / 10, 255); };
        return RGB(scale(r), scale(g), scale(b));
    }
    if (state == ButtonDisabled) {
        const int grey = sum / 3;
        return RGB(grey, grey, grey);
    }
    return base;
}

class TaviHyperlink::Impl {
public:
    Impl(TaviHyperlink* o, const char* t) : owner(o), text(t ? t : "") {}

    void buildText()
    {
        TaviWidget::Impl& w = owner->impl();
        w.clearDrawList();
        const ButtonState s = owner->state();
        const bool underline = s != ButtonNormal && s != ButtonDisabled;
        w.addText(text.c_str(), font.c_str(), size, bold, hyperlinkColour(colour, s), 0, 0, owner->width(),
                  owner->height(), 0, 0, underline);
    }

    void layout(TaviGUIServiceProvider* host)
    {
        if (!host)
            return;
        int w = owner->width(), h = owner->height();
        host->measureText(text.c_str(), font.c_str(), size, bold, false, false, &w, &h);
        // Must come before buildText, which takes the item's rectangle from the widget's width and
        // height.
        owner->setGeometry(owner->x(), owner->y(), w, h + 1);
        buildText();
    }

    TaviHyperlink* owner;
    std::string text;
    std::string font = "宋体";
    int size = 12;
    bool bold = false;
    COLORREF colour = 0xB25C00;
};

TaviHyperlink::TaviHyperlink(const char* text)
    : TaviButton(text, nullptr, 136, 409, 120, 30, 4), impl_(std::make_unique<Impl>(this, text))
{
    impl_->buildText();
}

TaviHyperlink::~TaviHyperlink() = default;

void TaviHyperlink::onParentChanged()
{
    impl_->layout(root()->provider());
}

void TaviHyperlink::refresh()
{
    impl_->buildText();
}

bool TaviHyperlink::onMouse(MouseEventType type, int x, int y, unsigned keys)
{
    if (type == MouseSetCursor && state() != ButtonDisabled) {
        if (TaviGUIServiceProvider* host = root()->provider())
            host->setCursor("hand");
        return true;
    }
    return TaviButton::onMouse(type, x, y, keys);
}

void TaviHyperlink::onProviderChanged(TaviGUIServiceProvider* provider)
{
    impl_->layout(provider);
    TaviButton::onProviderChanged(provider);
}
