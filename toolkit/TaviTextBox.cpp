#include "toolkit/TaviTextBox.h"

#include "toolkit/GdiHolders.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/TextBoxGeometry.h"
#include "toolkit/Window.h"
#include "toolkit/WindowHolder.h"

#include <vector>

namespace {

std::wstring windowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return L"";
    // One extra element for the terminating null. The reported length can exceed what is really
    // copied, so the string is built from the copied count, and a failed copy gives an empty
    // string.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

} // namespace

class TaviTextBox::Impl {
public:
    Impl(TaviTextBox* o, const wchar_t* text) : owner(o), initialText(text ? text : L"") {}

    void createEdit(TaviGUIServiceProvider* provider)
    {
        // Only a host window can parent a native control.
        auto* host = dynamic_cast<TaviGUISPWnd*>(provider);
        if (host && host->handle()) {
            HWND existing = edit.get();
            // One control per box. One of another window is replaced, not
            // moved: an edit keeps sending its notifications to the parent
            // it was created with. The typed text goes along.
            if (!existing || GetParent(existing) != host->handle()) {
                // Read before edit.reset below gives up the old control, as the typed text exists
                // nowhere else.
                const std::wstring text = existing ? windowText(existing) : initialText;
                DWORD style = WS_CHILD | ES_AUTOHSCROLL;
                // A box hidden before it had a control gets a hidden one; setVisible acts only on
                // a control that already exists.
                if (owner->isVisible())
                    style |= WS_VISIBLE;
                edit.reset(CreateWindowExW(0, L"EDIT", text.c_str(), style, owner->x(), owner->y(),
                                           owner->width(), owner->height(), host->handle(), nullptr,
                                           simpleGUI::moduleInstance, nullptr));
                if (HWND created = edit.get()) {
                    font.reset(CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                           VARIABLE_PITCH, L"simsun"));
                    // The control uses this font without owning it, so the holder must keep the
                    // font for as long as the control lives.
                    SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
                }
            }
        }
        // Runs with or without a control, so the box is drawn either way. It also moves a new
        // control from the box's parent-relative position to its place in the window.
        layout(owner->width(), owner->height());
    }

    void layout(int w, int h)
    {
        TaviWidget::Impl& r = owner->impl();
        r.clearDrawList();
        r.addFillRect(backgroundColour, 0, 0, w, h);
        r.addFillRect(borderColour, 0, 0, w, 1);
        r.addFillRect(borderColour, 0, h - 1, w, 1);
        r.addFillRect(borderColour, 0, 0, 1, h);
        r.addFillRect(borderColour, w - 1, 0, 1, h);
        if (HWND e = edit.get()) {
            // The box's place in the host window's client area.
            int x = owner->x(), y = owner->y();
            // The sum stops short of the root, whose x and y are the window's place on the screen,
            // not an offset inside it. A box at (131, 189) in a panel at (10, 20) under the root
            // gives (141, 209).
            TaviWidget* top = owner->root();
            for (TaviWidget* a = owner->parent(); a && a != top; a = a->parent()) {
                x += a->x();
                y += a->y();
            }
            const WidgetRect place = textBoxEditRect(x, y, w, h);
            SetWindowPos(e, nullptr, place.x, place.y, place.w, place.h, SWP_NOZORDER);
        }
        r.invalidate();
    }

    TaviTextBox* owner;
    // Destroyed before the font it draws with.
    simpleGUI::GdiObject font;
    // Members are destroyed in reverse order, so this has to stay declared after the font.
    simpleGUI::WindowHolder edit;
    COLORREF borderColour = 0xCFC5BA;
    COLORREF backgroundColour = 0xFFFFFF;
    std::wstring initialText;
};

TaviTextBox::TaviTextBox(TaviWidget* parent, const wchar_t* text)
    : TaviWidget("TaviTextBox"), impl_(std::make_unique<Impl>(this, text))
{
    setGeometry(131, 189, 312, 26);
    impl().invalidate();
    // addChild calls onParentChanged, so under a parent that is already hosted the edit control is
    // created here, inside the constructor. impl_ and the geometry must be ready by then.
    if (parent)
        parent->impl().addChild(this, static_cast<int>(parent->children().size()));
}

TaviTextBox::~TaviTextBox() = default;

void TaviTextBox::setGeometry(int x, int y, int w, int h)
{
    // The base stores the position first because layout reads x() and y() back to place the
    // control. Layout runs even when the rectangle is unchanged.
    TaviWidget::setGeometry(x, y, w, h);
    impl_->layout(w, h);
}

void TaviTextBox::setVisible(bool visible)
{
    // Compared before the base call below overwrites the flag; afterwards the two would always be
    // equal and the control would never follow.
    if (visible != isVisible())
        if (HWND e = impl_->edit.get())
            ShowWindow(e, visible ? SW_SHOW : SW_HIDE);
    TaviWidget::setVisible(visible);
}

void TaviTextBox::onParentChanged()
{
    impl_->createEdit(root()->provider());
}

bool TaviTextBox::onMouse(MouseEventType type, int x, int y, unsigned keys)
{
    if (type == MouseLeftDown) {
        if (HWND e = impl_->edit.get())
            SetFocus(e);
        return true;
    }
    if (type == MouseSetCursor) {
        if (TaviGUIServiceProvider* host = root()->provider())
            host->setCursor("ibeam");
        return true;
    }
    return TaviWidget::onMouse(type, x, y, keys);
}

void TaviTextBox::onProviderChanged(TaviGUIServiceProvider* provider)
{
    impl_->createEdit(provider);
}

void TaviTextBox::setText(const wchar_t* text)
{
    if (HWND e = impl_->edit.get())
        SetWindowTextW(e, text ? text : L"");
}

std::wstring TaviTextBox::text()
{
    HWND e = impl_->edit.get();
    return e ? windowText(e) : std::wstring();
}

HWND TaviTextBox::editWindow() const
{
    return impl_->edit.get();
}
