/*
 * Builds the button's look as a draw list: nine picture pieces from one skin frame, then the
 * caption on top. refresh rebuilds the whole list from the present size, state and text, and needs
 * a provider to learn the picture's size; until there is one, only the caption is drawn. A new
 * parent or provider therefore refreshes again and repaints, while setText refreshes without
 * repainting.
 */
#include "toolkit/TaviTextButton.h"

#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"

class TaviTextButton::Impl {
public:
    Impl(TaviTextButton* o, const char* pic, const char* t, int s, const char* f)
        : owner(o), picture(pic ? pic : ""), text(t ? t : ""), size(s), font(f ? f : "")
    {
    }

    TaviTextButton* owner;
    std::string picture;
    std::string text;
    int size;
    int frameCount = 3;
    bool bold = false;
    COLORREF textColour[4] = {};
    int textOffsetX[4] = {0, 0, 0, 0};
    int textOffsetY[4] = {0, 0, 1, 0}; // the caption drops while pressed
    int sliceColumns = 3;
    int sliceRows = 3;
    std::string font;
};

TaviTextButton::TaviTextButton(int x, int y, int w, int h, const char* picture, const char* text,
                               COLORREF textColour, int size, const char* font)
    : TaviButton(text, picture, x, y, w, h, 3), impl_(std::make_unique<Impl>(this, picture, text, size, font))
{
    setPixelHitTest(false);
    // Before refresh, which copies the colour of the present state into the text item.
    setTextColors(textColour, textColour, textColour, textColour);
    refresh();
}

TaviTextButton::~TaviTextButton() = default;

void TaviTextButton::onParentChanged()
{
    refresh();
    impl().invalidate();
}

void TaviTextButton::refresh()
{
    Impl& r = *impl_;
    TaviWidget::Impl& w = impl();
    w.clearDrawList();
    const int width = this->width(), height = this->height();
    const ButtonState s = state();
    TaviGUIServiceProvider* host = root()->provider();
    int pw = 0, ph = 0;
    if (host && host->pictureSize(r.picture.c_str(), &pw, &ph)) {
        // A 96 x 32 picture has frames 32 wide. State 2 takes frame 2, starting at x = 64; the
        // corners are 32 / 3 = 10 each way, and the centre takes the remaining 32 - 2 * 10 = 12.
        // State 3 has no frame of its own and falls back to 0.
        const int frameWidth = pw / r.frameCount;
        const int frame = s >= 0 && s < r.frameCount ? s : 0;
        const int cornerW = frameWidth / r.sliceColumns, cornerH = ph / r.sliceRows;
        addNineSlice(this, r.picture.c_str(), 0, width, height, frame * frameWidth, frameWidth, ph, cornerW,
                     cornerH, frameWidth - 2 * cornerW, ph - 2 * cornerH, false);
    }
    // Colours and offsets have four entries, one more than the frames, so a disabled button keeps
    // its own caption colour.
    const int i = s >= 0 && s < 4 ? s : 0;
    w.addText(r.text.c_str(), r.font.c_str(), r.size, r.bold, r.textColour[i], r.textOffsetX[i], r.textOffsetY[i],
              width, height + 1, 1, 1, false);
}

void TaviTextButton::onProviderChanged(TaviGUIServiceProvider* provider)
{
    TaviButton::onProviderChanged(provider);
    refresh();
    impl().invalidate();
}

void TaviTextButton::setText(const char* text)
{
    impl_->text = text ? text : "";
    refresh();
}

std::string TaviTextButton::text()
{
    return impl_->text;
}

void TaviTextButton::setTextColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled)
{
    impl_->textColour[0] = normal;
    impl_->textColour[1] = hover;
    impl_->textColour[2] = pressed;
    impl_->textColour[3] = disabled;
}
