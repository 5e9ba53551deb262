/*
 * Builds a check box on top of the button by drawing its own box picture and label in place of the
 * button's picture. Gaining a parent or provider runs layout, which measures the label, sizes the
 * widget and builds the draw items; state changes reach the same items through refresh. Without a
 * provider both steps do nothing.
 */
#include "toolkit/TaviCheckBox.h"

#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"

namespace {

constexpr const char* kFont = "simsun";
constexpr int kFontSize = 12;
constexpr int kBoxHeight = 13;
constexpr int kLabelGap = 3;   // between the box frame and the label
constexpr int kExtraWidth = 16; // the box and the gap beside the label

} // namespace

class TaviCheckBox::Impl {
public:
    Impl(TaviCheckBox* o, const char* n, const char* l) : owner(o), label(l ? l : ""), name(n ? n : "") {}

    void layout()
    {
        TaviGUIServiceProvider* host = owner->root()->provider();
        if (!host)
            return;
        // Goes in as the widest line allowed and comes back as the measured width, so an ordinary
        // label does not wrap. A label measured at 60 gives a widget 76 wide.
        labelWidth = 65535;
        labelHeight = kFontSize;
        host->measureText(label.c_str(), kFont, kFontSize, false, false, false, &labelWidth, &labelHeight);
        owner->setGeometry(owner->x(), owner->y(), labelWidth + kExtraWidth, kBoxHeight);
        buildItems();
    }

    void buildItems()
    {
        TaviGUIServiceProvider* host = owner->root()->provider();
        if (!host)
            return;
        TaviWidget::Impl& w = owner->impl();
        w.clearDrawList();
        const std::string& pic = checked ? checkedPicture : uncheckedPicture;
        int pw = 0, ph = 0;
        if (!host->pictureSize(pic.c_str(), &pw, &ph))
            return; // neither box nor label until the picture is there
        // A strip 39 wide has frames of 13, so hover reads from column 13 and the label starts at
        // 16, in step with kExtraWidth.
        const int frameWidth = pw / 3;
        // A disabled box (state 3) points past the 3-frame strip and shows no box.
        w.addPictureRect(pic.c_str(), 0, 0, frameWidth, ph, owner->state() * frameWidth, 0, frameWidth, ph);
        w.addText(label.c_str(), kFont, kFontSize, false, labelColour, frameWidth + kLabelGap,
                  (ph - kFontSize) / 2, labelWidth, kFontSize, 0, 0, false);
    }

    TaviCheckBox* owner;
    bool checked = false;
    std::string uncheckedPicture = "res/check1.png";
    std::string checkedPicture = "res/check2.png";
    std::string label;
    std::string name;
    int labelWidth = 0, labelHeight = 0;
    COLORREF labelColour = 0x555555;
};

// The button gets no picture, so it draws nothing and its hit test accepts the whole rectangle,
// label included. The size stays 0 until layout runs.
TaviCheckBox::TaviCheckBox(int x, int y, const char* name, const char* label)
    : TaviButton("TaviCheckBox", nullptr, x, y, 0, 0, 3), impl_(std::make_unique<Impl>(this, name, label))
{
    setClickBeforeHover(true);
}

TaviCheckBox::~TaviCheckBox() = default;

void TaviCheckBox::onParentChanged()
{
    impl_->layout();
}

void TaviCheckBox::onProviderChanged(TaviGUIServiceProvider*)
{
    impl_->layout();
}

void TaviCheckBox::refresh()
{
    impl().clearDrawList();
    // Must come before buildItems, because it clears the draw list.
    TaviButton::refresh();
    impl_->buildItems();
}

void TaviCheckBox::click()
{
    setChecked(!isChecked());
    TaviButton::click();
}

bool TaviCheckBox::isChecked()
{
    return impl_->checked;
}

void TaviCheckBox::setChecked(bool checked)
{
    impl_->checked = checked;
    impl_->buildItems();
}

std::string TaviCheckBox::name() const { return impl_->name; }
int TaviCheckBox::labelWidth() const { return impl_->labelWidth; }
int TaviCheckBox::labelHeight() const { return impl_->labelHeight; }
