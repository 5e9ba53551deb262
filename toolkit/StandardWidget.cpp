#include "toolkit/StandardWidget.h"

#include "platform/ShownText.h"
#include "toolkit/DevLog.h"
#include "toolkit/FramePlacement.h"
#include "toolkit/NoMouseWidget.h"
#include "toolkit/PictureCache.h"
#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviButton.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"

#include <cstring>

namespace {

constexpr int kMinimiseX = 584;
constexpr int kCloseX = 615;
constexpr int kCaptionHeight = 140;
constexpr const char* kBackground = "res/bg.jpg";

// Read and written only by frame construction and destruction.
FrameCascade cascade;

// ORs the bit into the current style, so the other style bits survive and a repeated call changes
// nothing.
void addMinimizeBox(HWND window)
{
    if (window)
        SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | WS_MINIMIZEBOX);
}

} // namespace

// A strip picture of 96 x 20 gives a button of 32 x 20. A missing picture measures 0 x 0 and gives
// a button without area, still created and wired to its listener.
TaviButton* makeStripButton(const char* name, const char* picture, int x, const char* command,
                            TaviActionListener* listener)
{
    int pw = 0, ph = 0;
    PictureCache::instance().pictureSize(picture ? picture : "", &pw, &ph);
    auto* button = new TaviButton(name, picture, x, 0, pw / 3, ph, 3);
    button->setActionCommand(command, listener);
    return button;
}

class StandardWidget::Impl : public TaviActionListener {
public:
    Impl(StandardWidget* o, const char* t) : owner(o), title(t ? t : "") {}

    // Everything the constructor does once the record exists.
    void build();
    void layout();
    FrameZone hitZone(int x, int y) const
    {
        return frameHitZone(x, y, owner->width(), owner->height(), owner->isMaximized());
    }
    HWND window() const { return host ? host->handle() : nullptr; }

    // Close goes through the virtual requestClose, so a subclass can replace the confirmation;
    // unknown or null commands do nothing, and minimising needs a window.
    void actionPerformed(const char* command) override
    {
        if (!command)
            return;
        if (std::strcmp(command, "btmin") == 0) {
            if (HWND w = window())
                ShowWindow(w, SW_MINIMIZE);
        } else if (std::strcmp(command, "btclose") == 0) {
            owner->requestClose();
        }
    }

    StandardWidget* owner;
    std::unique_ptr<TaviGUISPWnd> host;
    TaviButton* minimiseButton = nullptr;
    TaviButton* closeButton = nullptr;
    NoMouseWidget* border = nullptr;
    std::string title;
    // Options of the host window.
    bool resizable = false;
    // Only what the host is created with; isMaximized() asks the system for the present state.
    bool maximized = false;
    bool appWindow = true;
    bool noActivate = false;
    bool borderShown = true;
    int captionHeight = kCaptionHeight;
    int minTrackW = 100;
    int minTrackH = 50;
};

// Each child goes in at index children().size(), that is after the earlier ones. The frame gets
// its geometry before layout() runs, because the border is sized from it.
void StandardWidget::Impl::build()
{
    const FramePosition at =
        placeFrame(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), cascade);
    TaviWidget::Impl& tree = owner->impl();
    minimiseButton = makeStripButton("btmin", "res/btmin.png", kMinimiseX, "btmin", this);
    tree.addChild(minimiseButton, static_cast<int>(owner->children().size()));
    minimiseButton->setPixelHitTest(false);
    closeButton = makeStripButton("btclose", "res/btclose.png", kCloseX, "btclose", this);
    tree.addChild(closeButton, static_cast<int>(owner->children().size()));
    closeButton->setPixelHitTest(false);
    border = new NoMouseWidget("border");
    tree.addChild(border, static_cast<int>(owner->children().size()));
    owner->setGeometry(at.x, at.y, kFrameWidth, kFrameHeight);
    layout();
}

// Rebuilds the draw lists of frame and border from nothing, so it can run again after a change of
// size. The buttons keep their own size and fixed x positions whatever the width.
void StandardWidget::Impl::layout()
{
    owner->impl().clearDrawList();
    owner->paintBackground();
    const int w = owner->width(), h = owner->height();
    if (borderShown && border) {
        border->setGeometry(0, 0, w, h);
        border->impl().clearDrawList();
        // 11 x 11: 4-pixel left and top edges, 3-pixel right and bottom, no centre.
        addNineSlice(border, owner->isMaximized() ? "res/border2.png" : "res/border.png", 0, w, h, 0, 11, 11, 4,
                     4, 4, 4, true);
    }
    if (minimiseButton)
        minimiseButton->setGeometry(kMinimiseX, 0, minimiseButton->width(), minimiseButton->height());
    if (closeButton)
        closeButton->setGeometry(kCloseX, 0, closeButton->width(), closeButton->height());
}

StandardWidget::StandardWidget(const char* title) : TaviPopUp(title), impl_(std::make_unique<Impl>(this, title))
{
    impl_->build();
}

StandardWidget::~StandardWidget()
{
    // reset() nulls impl_ before it deletes the record, so a callback arriving while the host
    // window goes down finds null and takes the guarded path in the methods below.
    impl_.reset();
    cascade.dx = 0;
    cascade.dy = 0;
    const std::string line = std::string("StandardWidget ") + name() + " dectructed.\r\n";
    devLog(line.c_str());
}

void StandardWidget::refresh()
{
    if (impl_)
        impl_->layout();
}

bool StandardWidget::dispatchMouse(MouseEventType type, int x, int y, unsigned keys)
{
    if (type == MouseSetCursor && impl_ && !impl_->hitZone(x, y).middle())
        return true;
    return TaviPopUp::dispatchMouse(type, x, y, keys);
}

bool StandardWidget::onMouse(MouseEventType type, int x, int y, unsigned keys)
{
    if (type == MouseSetCursor && impl_ && !impl_->hitZone(x, y).middle())
        return true;
    return TaviPopUp::onMouse(type, x, y, keys);
}

// HTCAPTION lets Windows drag the frame. The widgetAt test keeps places covered by a child as
// client area, so buttons in the caption band still get their clicks. Over empty background inside
// the border, y 139 drags and y 140 does not.
int StandardWidget::ncHitTest(int x, int y)
{
    if (impl_ && impl_->hitZone(x, y).middle() && y < impl_->captionHeight)
        return widgetAt(x, y) == this ? HTCAPTION : HTCLIENT;
    return HTCLIENT;
}

bool StandardWidget::canClose()
{
    if (impl_ && impl_->closeButton && impl_->closeButton->state() == ButtonDisabled)
        return false;
    setVisible(false);
    return true;
}

LRESULT StandardWidget::onWindowMessage(UINT msg, WPARAM, LPARAM lParam, bool*)
{
    if (msg == WM_GETMINMAXINFO && lParam && impl_) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = impl_->minTrackW;
        info->ptMinTrackSize.y = impl_->minTrackH;
    }
    return 0;
}

void StandardWidget::show()
{
    setVisible(true);
    impl().invalidate();
}

void StandardWidget::requestClose()
{
    // Copied to a local before the box opens, because the frame and its record may be gone by the
    // time the box returns.
    const HWND window = impl_->window();
    if (impl_->closeButton && impl_->closeButton->state() == ButtonDisabled) {
        if (window)
            SendMessageA(window, WM_CLOSE, 0, 0); // canClose refuses it
        return;
    }
    const int answer = showMessageBox(window, "真的要退出安装吗？", "提示", MB_OKCANCEL | MB_ICONEXCLAMATION);
    // Nothing of the frame is touched after the box: its modal loop ran
    // timers and messages. A failed box (0) counts as OK.
    if (answer != IDCANCEL && window && IsWindow(window))
        SendMessageA(window, WM_CLOSE, 0, 0);
}

bool StandardWidget::isMaximized() const
{
    // GetWindowPlacement needs length set first; without a window or on failure the answer is
    // false.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    const HWND window = impl_ ? impl_->window() : nullptr;
    return window && GetWindowPlacement(window, &placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}

bool StandardWidget::isMinimized() const
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    const HWND window = impl_ ? impl_->window() : nullptr;
    return window && GetWindowPlacement(window, &placement) && placement.showCmd == SW_SHOWMINIMIZED;
}

// For a frame of 660 x 480 and a picture of 400 x 300, columns 1 to 398 are stretched over 660 x
// 300, the 180 rows below take the colour of the bottom right pixel, and the picture itself then
// goes at x 260.
void StandardWidget::paintBackground()
{
    TaviGUIServiceProvider* host = provider();
    if (!host)
        return;
    int pw = 0, ph = 0;
    host->pictureSize(kBackground, &pw, &ph);
    const int w = width(), h = height();
    TaviWidget::Impl& list = impl();
    // The outermost columns left out: a JPEG's edge columns smear when stretched.
    list.addPictureRect(kBackground, 0, 0, w, ph, 1, 0, pw - 2, ph);
    if (h > ph)
        list.addFillRect(host->picturePixel(kBackground, pw - 1, ph - 1) & 0xFFFFFF, 0, ph, w, h - ph);
    // Added last, so that the unstretched picture covers the right part of the stretched copy.
    list.addPicture(kBackground, w - pw, 0);
}

void StandardWidget::createWindow()
{
    Impl& r = *impl_;
    r.captionHeight = kCaptionHeight;
    // The new window takes the frame over before the old one goes.
    std::unique_ptr<TaviGUISPWnd> replaced = std::move(r.host);
    // The move left r.host null, so window() gives null to callbacks until the new host is
    // complete.
    r.host = std::make_unique<TaviGUISPWnd>(nullptr, this, r.resizable, r.maximized, r.appWindow, r.noActivate);
    if (replaced) {
        // Unbound from its object, the old window's WM_DESTROY posts no quit
        // message: the program goes on with the new one.
        if (const HWND old = replaced->handle(); old && IsWindow(old)) {
            SetWindowLongPtrA(old, GWLP_USERDATA, 0);
            DestroyWindow(old);
        }
        replaced.reset();
    }
    const HWND window = r.window();
    if (!window)
        return;
    setWindowTitle(window, r.title.c_str());
    r.host->setRoundCorners();
    addMinimizeBox(window);
}

std::string StandardWidget::title() const
{
    return impl_ ? impl_->title : std::string();
}

// The button's state is the only record of the permission: canClose and requestClose both read it
// there.
void StandardWidget::setCloseEnabled(bool enabled)
{
    Impl& r = *impl_;
    if (r.closeButton) {
        r.closeButton->setState(enabled ? ButtonNormal : ButtonDisabled);
        r.closeButton->impl().invalidate();
    }
    addMinimizeBox(r.window());
}

TaviGUISPWnd* StandardWidget::hostWindow() const
{
    return impl_ ? impl_->host.get() : nullptr;
}
