/*
 * Keeps a label's text item and the widget's size in step. Each text change goes through the
 * record's setText, which measures if asked to, sets the geometry and rebuilds the item; parent
 * and provider changes send the present text through it again. The size given at construction is
 * kept apart from the widget's size, so a field that stops sizing itself can return to it.
 */
#include "toolkit/TaviTextField.h"

#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"

class TaviTextField::Impl {
public:
    TaviTextField* owner;
    int width, height; // from construction
    int size;
    COLORREF colour;
    int hAlign, vAlign;
    bool bold = false;
    std::string font;
    std::string text;
    bool autoWidth = false, autoHeight = false;

    void setText(const char* newText, bool autoW, bool autoH)
    {
        // A copy first: the caller may hand in this record's own text.
        std::string value = newText ? newText : "";
        text = std::move(value);
        autoWidth = autoW;
        autoHeight = autoH;
        TaviWidget::Impl& r = owner->impl();
        r.clearDrawList();
        int w = width, h = height;
        TaviGUIServiceProvider* host = owner->root()->provider();
        if (host && (autoWidth || autoHeight)) {
            // 65535 stands for no limit in a direction that follows the text; the other direction
            // keeps the constructed size as its bound. Without a host both stay as constructed.
            if (autoWidth)
                w = 65535;
            if (autoHeight)
                h = 65535;
            host->measureText(text.c_str(), font.c_str(), size, bold, false, false, &w, &h);
        }
        owner->setGeometry(owner->x(), owner->y(), w, h);
        // Uses the same w and h as the geometry, so the alignment works within the widget's real
        // size.
        r.addText(text.c_str(), font.c_str(), size, bold, colour, 0, 0, w, h, hAlign, vAlign, false);
    }
};

TaviTextField::TaviTextField(const char* text, int x, int y, int w, int h, int size, COLORREF colour, int hAlign,
                             int vAlign, const char* font)
    : TaviWidget(text), impl_(std::make_unique<Impl>())
{
    Impl& r = *impl_;
    r.owner = this;
    r.width = w;
    r.height = h;
    r.size = size;
    r.colour = colour;
    r.hAlign = hAlign;
    r.vAlign = vAlign;
    r.font = font ? font : "";
    // Sets the position first, because setText reads x and y back from the widget and passes them
    // on.
    setGeometry(x, y, w, h);
    r.setText(text, false, false);
    impl().invalidate();
}

TaviTextField::~TaviTextField() = default;

void TaviTextField::onParentChanged()
{
    impl_->setText(impl_->text.c_str(), impl_->autoWidth, impl_->autoHeight);
}

void TaviTextField::onProviderChanged(TaviGUIServiceProvider* provider)
{
    TaviWidget::onProviderChanged(provider);
    impl_->setText(impl_->text.c_str(), impl_->autoWidth, impl_->autoHeight);
}

void TaviTextField::setText(const char* text, bool autoWidth, bool autoHeight)
{
    impl_->setText(text, autoWidth, autoHeight);
}

void TaviTextField::setHighlight(bool on)
{
    Impl& r = *impl_;
    // Without this check a repeated call would remove the item and add an identical one.
    if (on == r.bold)
        return;
    r.bold = on;
    // The item is found by its text, so it has to go before the new one is added, or both would be
    // drawn. The stored bold flag also applies when setText next rebuilds the item.
    impl().removeItem(r.text.c_str());
    impl().addText(r.text.c_str(), r.font.c_str(), r.size, r.bold, r.colour, 0, 0, r.width, r.height, 0, 0, false);
}

const std::string& TaviTextField::text() const { return impl_->text; }
bool TaviTextField::isHighlighted() const { return impl_->bold; }
