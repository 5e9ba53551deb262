#include "toolkit/TaviGUISPWnd.h"

#include "platform/TextConversion.h"
#include "toolkit/GdiHolders.h"
#include "toolkit/PictureCache.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/TaviWidgetVEIterator.h"
#include "toolkit/TextExtentCache.h"
#include "toolkit/WidgetGeometry.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace {

// Pixels of exactly this colour are see-through in the finished window, so nothing meant to be
// seen may use it.
constexpr COLORREF kColourKey = RGB(255, 0, 255);
constexpr int kCornerSize = 18;

TextExtent measureWithGdi(const TextExtentKey& k)
{
    simpleGUI::WindowDC screen(nullptr);
    SetBkMode(screen.get(), TRANSPARENT);
    simpleGUI::FontHandle font(k.size, k.bold, k.font.c_str(), false);
    HGDIOBJ previous = SelectObject(screen.get(), font.get());
    RECT r = {0, 0, k.w, k.h};
    UINT format = DT_CALCRECT | (k.singleLine ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK) |
                  (k.centred ? DT_CENTER : 0);
    // DT_CALCRECT draws nothing and only resizes r to fit the text. The width passed in is the
    // limit at which words wrap.
    DrawTextW(screen.get(), shownText(k.text.c_str()).c_str(), -1, &r, format);
    // The old font goes back first, as GDI does not delete a font properly while a device context
    // still holds it.
    SelectObject(screen.get(), previous);
    return {r.right - r.left, r.bottom - r.top};
}

// The host windows whose messages are being handled now, innermost last.
// Kept outside the objects: a handler may delete its own host.
std::vector<const TaviGUISPWnd*> dispatchingHosts;

// Marks a host for the length of one message, whichever return ends it. Messages can nest, so the
// list works as a stack; a copied mark would pop twice.
class DispatchMark {
public:
    explicit DispatchMark(const TaviGUISPWnd* host) { dispatchingHosts.push_back(host); }
    ~DispatchMark() { dispatchingHosts.pop_back(); }
    DispatchMark(const DispatchMark&) = delete;
    DispatchMark& operator=(const DispatchMark&) = delete;
};

// Process-wide, built on the first measurement.
TextExtentCache& textExtentCache()
{
    static TextExtentCache cache(measureWithGdi);
    return cache;
}

// An alignment outside 0 to 2 adds no flags. For example, hAlign 1 with vAlign 1 and ellipsis 0
// gives centred text on a single line, cut with an ellipsis at its end.
UINT textFormat(const DrawItem& item)
{
    static const UINT horizontal[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    static const UINT vertical[] = {DT_WORDBREAK | DT_EDITCONTROL, DT_SINGLELINE | DT_VCENTER | DT_WORDBREAK,
                                    DT_WORDBREAK | DT_EDITCONTROL | DT_BOTTOM};
    UINT format = 0;
    if (item.hAlign >= 0 && item.hAlign <= 2)
        format |= horizontal[item.hAlign];
    if (item.vAlign >= 0 && item.vAlign <= 2)
        format |= vertical[item.vAlign];
    format |= item.ellipsis == 1 ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
    return format;
}

} // namespace

class TaviGUISPWnd::Impl : public TaviWidgetVEIterator {
public:
    explicit Impl(TaviGUISPWnd* o, bool noAct) : owner(o), noActivate(noAct) {}

    bool beginWidget(TaviWidget* widget) override
    {
        widget->onPaintBegin(dc, area.x, area.y, area.w, area.h);
        return true;
    }
    void endWidget(TaviWidget* widget) override { widget->onPaintEnd(dc, area.x, area.y, area.w, area.h); }
    void drawElement(const DrawItem& item, int ox, int oy) override;

    // Grows the buffer to cover w x h; true when it was replaced.
    bool ensureBackBuffer(int w, int h);
    // The rounded region for a w x h window, or none while maximised.
    void updateRegion(int w, int h);
    void giveRoundRegion(int w, int h);
    // WM_PAINT: shows the back buffer, or lays the root out anew and asks
    // for a full repaint when the window's size has changed.
    void paint(TaviWidget* shown);
    // The mouse messages, handed to the root given as its events.
    void mouse(TaviWidget* shown, UINT msg, WPARAM wParam, LPARAM lParam);
    // Asks for the hover and leave messages of the mouse now over the window.
    void trackMouse();
    HWND window() const { return owner->hwnd_; }

    TaviGUISPWnd* owner;
    TaviWidget* root = nullptr;
    simpleGUI::DibSection backBuffer;
    // The allocated size, which may be larger than the window.
    int backBufferW = 0;
    int backBufferH = 0;
    // True while a request for WM_MOUSELEAVE is outstanding.
    bool tracking = false;
    HRGN region = nullptr; // belongs to the window once given
    // Zero in both means square corners, and updateRegion then leaves the window's shape alone.
    int cornerW = 0;
    int cornerH = 0;
    // Set while the root is being fitted to the window, so that setWindowGeometry does not move
    // the window in return.
    bool layingOut = false;
    bool cursorSet = false;
    bool noActivate;
    // Set during a repaint or a layout; invalidate returns at once while it is true.
    bool painting = false;
    // Valid during a repaint.
    WidgetRect area;
    WidgetRect clip;
    HDC dc = nullptr;
};

// Items are placed relative to their widget, and ox, oy is that widget's position in the window.
// Anything wholly outside the clip is skipped before a font or brush is touched.
void TaviGUISPWnd::Impl::drawElement(const DrawItem& item, int ox, int oy)
{
    PictureCache& pictures = PictureCache::instance();
    WidgetRect visible;
    switch (item.kind) {
    case DrawItem::Picture: {
        int pw = 0, ph = 0;
        if (!pictures.pictureSize(item.text, &pw, &ph))
            return;
        const WidgetRect dest = offsetRect({item.x, item.y, pw, ph}, ox, oy);
        if (!intersectRects(dest, clip, &visible))
            return;
        // A cut picture starts its source where the clip starts: with dest.x 10 and the clip from
        // 25, the source begins at column 15.
        if (visible == dest)
            pictures.drawPicture(dc, item.text, dest.x, dest.y);
        else
            pictures.drawPart(dc, item.text, visible.x, visible.y, visible.w, visible.h, visible.x - dest.x,
                              visible.y - dest.y, visible.w, visible.h, false);
        return;
    }
    case DrawItem::PicturePart: {
        const WidgetRect dest = offsetRect({item.x, item.y, item.w, item.h}, ox, oy);
        if (!intersectRects(dest, clip, &visible))
            return;
        const WidgetRect src = visibleSourcePart(dest, visible, {item.srcX, item.srcY, item.srcW, item.srcH});
        pictures.drawPart(dc, item.text, visible.x, visible.y, visible.w, visible.h, src.x, src.y, src.w, src.h,
                          false);
        return;
    }
    case DrawItem::FillRect: {
        if (!intersectRects(offsetRect({item.x, item.y, item.w, item.h}, ox, oy), clip, &visible))
            return;
        // The stock DC brush takes its colour from the device context, so no brush has to be
        // created and freed for each fill.
        HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(dc, item.colour);
        RECT r = {visible.x, visible.y, rightEdge(visible), bottomEdge(visible)};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        SelectObject(dc, previous);
        return;
    }
    case DrawItem::Text: {
        const WidgetRect box = offsetRect({item.x, item.y, item.w, item.h}, ox, oy);
        if (!intersectRects(box, clip, &visible))
            return;
        simpleGUI::FontHandle font(item.size, item.bold, item.font.c_str(), item.underline);
        SetTextColor(dc, item.colour);
        HGDIOBJ previous = SelectObject(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        // Uses the whole box rather than the visible part, because alignment, wrapping and
        // ellipsis depend on the full size.
        RECT r = {box.x, box.y, rightEdge(box), bottomEdge(box)}; // the clip region cuts it
        DrawTextW(dc, shownText(item.text.c_str()).c_str(), -1, &r, textFormat(item));
        SelectObject(dc, previous);
        return;
    }
    default:
        return;
    }
}

// False means either that the buffer was large enough or that a new one could not be made; in the
// second case the old one stays in use. The old contents are not carried over, so true obliges the
// caller to repaint.
bool TaviGUISPWnd::Impl::ensureBackBuffer(int w, int h)
{
    if (backBuffer.get() && backBufferW >= w && backBufferH >= h)
        return false;
    // Each side only ever grows, so a window that gets wider but lower keeps its height.
    const int newW = std::max(backBufferW, backBufferExtent(w));
    const int newH = std::max(backBufferH, backBufferExtent(h));
    simpleGUI::DibSection grown(newW, newH);
    if (!grown.get())
        return false;
    backBuffer = std::move(grown);
    backBufferW = newW;
    backBufferH = newH;
    return true;
}

void TaviGUISPWnd::Impl::updateRegion(int w, int h)
{
    if (cornerW == 0 && cornerH == 0)
        return;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // A maximised window loses its region, since rounded corners would cut holes at the screen
    // edges.
    if (GetWindowPlacement(window(), &placement) && placement.showCmd == SW_SHOWMAXIMIZED) {
        region = nullptr;
        SetWindowRgn(window(), nullptr, TRUE);
        return;
    }
    giveRoundRegion(w, h);
}

void TaviGUISPWnd::Impl::paint(TaviWidget* shown)
{
    PAINTSTRUCT ps;
    HDC paintDc = BeginPaint(window(), &ps);
    if (paintDc && shown) {
        RECT rc = {};
        GetClientRect(window(), &rc);
        const int w = rc.right, h = rc.bottom;
        bool grew = false;
        if (backBuffer.get() && (backBufferW < w || backBufferH < h))
            grew = ensureBackBuffer(w, h);
        bool repaint = grew;
        if (shown->width() != w || shown->height() != h) {
            layingOut = painting = true;
            shown->setGeometry(0, 0, w, h);
            layingOut = painting = false;
            repaint = true;
        }
        if (!repaint && backBuffer.get()) {
            simpleGUI::MemoryDC memory(CreateCompatibleDC(paintDc));
            HGDIOBJ previous = SelectObject(memory.get(), backBuffer.get());
            BitBlt(paintDc, 0, 0, std::min(w, backBufferW), std::min(h, backBufferH), memory.get(), 0, 0, SRCCOPY);
            SelectObject(memory.get(), previous);
        } else if (repaint) {
            updateRegion(w, h);
            owner->invalidate(0, 0, w, h, shown);
        }
    }
    EndPaint(window(), &ps);
}

void TaviGUISPWnd::Impl::mouse(TaviWidget* shown, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSELEAVE)
        tracking = false;
    if (!shown)
        return;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_MOUSEMOVE:
        shown->dispatchMouse(MouseMove, x, y, static_cast<unsigned>(wParam));
        if (!tracking)
            trackMouse();
        break;
    case WM_MOUSEWHEEL: {
        POINT p = {};
        GetCursorPos(&p);
        ScreenToClient(window(), &p);
        const MouseEventType type = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? MouseWheelAway : MouseWheelTowardsUser;
        shown->dispatchMouse(type, p.x, p.y, LOWORD(wParam));
        break;
    }
    case WM_MOUSELEAVE:
        shown->dispatchMouse(MouseLeave, 0, 0, 0);
        break;
    default: {
        const MouseEventType type = msg == WM_LBUTTONDOWN     ? MouseLeftDown
                                    : msg == WM_LBUTTONUP     ? MouseLeftUp
                                    : msg == WM_LBUTTONDBLCLK ? MouseLeftDoubleClick
                                    : msg == WM_RBUTTONDOWN   ? MouseRightDown
                                                              : MouseRightUp;
        shown->dispatchMouse(type, x, y, static_cast<unsigned>(wParam));
        break;
    }
    }
}

void TaviGUISPWnd::Impl::trackMouse()
{
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = window();
    track.dwHoverTime = 1;
    TrackMouseEvent(&track);
    tracking = true;
}

void TaviGUISPWnd::Impl::giveRoundRegion(int w, int h)
{
    // GDI leaves out the right and bottom edges of a region, hence one more each way: a 300 x 200
    // window asks for 301 and 201.
    HRGN rounded = CreateRoundRectRgn(0, 0, w + 1, h + 1, cornerW, cornerH);
    // The window owns a region it took; one it refused is still ours.
    if (rounded && !SetWindowRgn(window(), rounded, TRUE)) {
        DeleteObject(rounded);
        rounded = nullptr;
    }
    region = rounded;
}

// Creates the window first and only then moves the root over from its previous host, so a failed
// creation leaves the root untouched. A null root creates no window.
TaviGUISPWnd::TaviGUISPWnd(HWND parent, TaviWidget* root, bool resizable, bool maximized, bool appWindow,
                           bool noActivate)
    : impl_(std::make_unique<Impl>(this, noActivate))
{
    if (!root)
        return;
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (root->isVisible())
        style |= WS_VISIBLE;
    if (appWindow)
        style |= WS_SYSMENU;
    if (resizable)
        style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (maximized)
        style |= WS_MAXIMIZE;
    // The layered style is what makes the colour key set below possible. An app window gets a
    // taskbar button, a tool window does not.
    DWORD exStyle = WS_EX_LAYERED | (appWindow ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW);
    if (noActivate)
        exStyle |= WS_EX_NOACTIVATE;
    // The last argument travels as a void pointer, so the cast fixes which base class the receiver
    // may read it as. Messages handled during this call find no root yet.
    hwnd_ = CreateWindowExW(exStyle, kWindowClassNameW, shownText(root->name()).c_str(), style, root->x(), root->y(), root->width(),
                            root->height(), parent, nullptr, simpleGUI::moduleInstance,
                            static_cast<simpleGUI::Window*>(this));
    // Without a window there is nothing to show the root in: it stays as it was.
    if (!hwnd_)
        return;
    // The old host lets go before this one takes over, so that two hosts never hold the same tree.
    if (TaviGUIServiceProvider* previous = root->provider())
        previous->detachRoot();
    // Set before attachRoot, whose layout and refresh need a provider for picture sizes and text
    // measurement.
    root->impl().setProvider(this);
    attachRoot(root);
    root->onProviderChanged(this);
    // A layered window stays invisible until its attributes are set. With LWA_COLORKEY alone, the
    // 255 for opacity is not used.
    SetLayeredWindowAttributes(hwnd_, kColourKey, 255, LWA_COLORKEY);
}

// Releases the root without deleting it: the host does not own the tree. The local pointer is
// needed because detachRoot clears impl_->root. Widgets are told after the provider is gone, so
// they already see none.
TaviGUISPWnd::~TaviGUISPWnd()
{
    if (TaviWidget* root = impl_->root) {
        if (TaviGUIServiceProvider* current = root->provider())
            current->detachRoot();
        root->impl().setProvider(nullptr);
        root->onProviderChanged(nullptr);
    }
    impl_->root = nullptr;
    impl_->backBuffer = simpleGUI::DibSection();
    // The base class closes the window; by then this object answers as a
    // plain Window, whose WM_DESTROY posts the quit message.
}

// The window's client size overrides whatever size the root had. Drawing is held back while the
// root is laid out and the buffer made, then everything is painted once. A null root is only
// stored.
void TaviGUISPWnd::attachRoot(TaviWidget* root)
{
    impl_->root = root;
    if (!root)
        return;
    RECT rc = {};
    GetClientRect(hwnd_, &rc);
    impl_->layingOut = true;
    impl_->painting = true;
    root->setGeometry(0, 0, rc.right, rc.bottom);
    setWindowGeometry(0, 0, rc.right, rc.bottom);
    // Must be cleared before invalidate, which would otherwise return without drawing.
    impl_->painting = false;
    invalidate(0, 0, root->width(), root->height(), root);
    impl_->layingOut = false;
}

void TaviGUISPWnd::detachRoot()
{
    impl_->root = nullptr;
}

// Repaints immediately, not by queueing a WM_PAINT. The rectangle is in window coordinates and
// only start and what lies under it is drawn. A call made during a repaint is dropped, not
// remembered, as is one made before a back buffer exists.
void TaviGUISPWnd::invalidate(int x, int y, int w, int h, TaviWidget* start)
{
    Impl& r = *impl_;
    if (r.painting || !r.backBuffer.get() || !hwnd_ || !start)
        return;
    r.painting = true;
    simpleGUI::WindowDC windowDc(hwnd_);
    simpleGUI::MemoryDC memory(CreateCompatibleDC(windowDc.get()));
    HGDIOBJ previousBitmap = SelectObject(memory.get(), r.backBuffer.get());
    r.area = {x, y, w, h};
    r.clip = {x, y, w, h};
    r.dc = memory.get();
    simpleGUI::GdiObject clipRegion(CreateRectRgn(x, y, rightEdge(r.clip), bottomEdge(r.clip)));
    // The device context keeps its own copy of the region, so clipRegion remains ours to free.
    SelectClipRgn(memory.get(), static_cast<HRGN>(clipRegion.get()));

    int ox = 0, oy = 0;
    // Adds up positions to find start's parent-relative place in the window, leaving out the
    // root's own. A label at (5, 10) in a panel at (0, 30) under the root gets the offset (5, 40).
    for (TaviWidget* w2 = start; w2->parent(); w2 = w2->parent()) {
        ox += w2->x();
        oy += w2->y();
    }
    start->paintWalk(r, ox, oy);
    BitBlt(windowDc.get(), x, y, w, h, memory.get(), x, y, SRCCOPY);

    // A bitmap can be selected into only one device context at a time, so it is released here for
    // the next repaint or WM_PAINT.
    SelectObject(memory.get(), previousBitmap);
    r.dc = nullptr;
    r.painting = false;
}

void TaviGUISPWnd::clientToScreen(int* x, int* y)
{
    POINT p = {*x, *y};
    ClientToScreen(hwnd_, &p);
    *x = p.x;
    *y = p.y;
}

// Rebuilds the root's draw list, grows the buffer if needed and repaints before the window itself
// is reshaped and moved. While layingOut is set the window already has its size, so that last part
// is skipped.
void TaviGUISPWnd::setWindowGeometry(int x, int y, int w, int h)
{
    Impl& r = *impl_;
    if (r.root)
        r.root->refresh();
    r.ensureBackBuffer(w, h);
    invalidate(0, 0, w, h, r.root);
    if (!r.layingOut) {
        r.updateRegion(w, h);
        SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | (r.noActivate ? SWP_NOACTIVATE : 0));
    }
}

bool TaviGUISPWnd::pictureSize(const char* name, int* w, int* h)
{
    return PictureCache::instance().pictureSize(name ? name : "", w, h);
}

uint32_t TaviGUISPWnd::picturePixel(const char* name, int x, int y)
{
    return PictureCache::instance().picturePixel(name ? name : "", x, y);
}

void TaviGUISPWnd::show(bool visible)
{
    ShowWindow(hwnd_, !visible ? SW_HIDE : impl_->noActivate ? SW_SHOWNOACTIVATE : SW_SHOW);
}

// w and h go in as the limits and come out as the measured size. The limits are part of the cache
// key, so one text measured at two widths has two entries. If either pointer is null, nothing is
// measured.
void TaviGUISPWnd::measureText(const char* text, const char* font, int size, bool bold, bool centred,
                               bool singleLine, int* w, int* h)
{
    if (!w || !h)
        return;
    TextExtentKey key;
    key.bold = bold;
    key.centred = centred;
    key.singleLine = singleLine;
    key.size = size;
    key.w = *w;
    key.h = *h;
    key.text = text ? text : "";
    key.font = font ? font : "";
    const TextExtent extent = textExtentCache().measure(key);
    *w = extent.w;
    *h = extent.h;
}

void TaviGUISPWnd::setCursor(const char* name)
{
    // Set even for a null or unknown name: WM_SETCURSOR then reports the cursor as handled and the
    // current one stays.
    impl_->cursorSet = true;
    if (!name)
        return;
    const std::string n = name;
    LPCSTR id = n == "arrow" ? IDC_ARROW : n == "hand" ? IDC_HAND : n == "ibeam" ? IDC_IBEAM : nullptr;
    // System cursors are shared, so the loaded handle must not be destroyed.
    if (id)
        SetCursor(LoadCursorA(nullptr, id));
}

// Capture belongs to the whole window; the widget passed in is not used.
void TaviGUISPWnd::setCapture(TaviWidget*)
{
    SetCapture(hwnd_);
}

void TaviGUISPWnd::releaseCapture()
{
    ReleaseCapture();
}

// Shapes the window at once from its present client size. Later size changes go through
// updateRegion, which acts only because the corner sizes are now set.
void TaviGUISPWnd::setRoundCorners()
{
    impl_->cornerW = kCornerSize;
    impl_->cornerH = kCornerSize;
    RECT rc = {};
    GetClientRect(hwnd_, &rc);
    impl_->giveRoundRegion(rc.right, rc.bottom);
}

TaviWidget* TaviGUISPWnd::root() const { return impl_->root; }
int TaviGUISPWnd::backBufferWidth() const { return impl_->backBufferW; }
int TaviGUISPWnd::backBufferHeight() const { return impl_->backBufferH; }
HBITMAP TaviGUISPWnd::backBuffer() const { return impl_->backBuffer.get(); }

bool TaviGUISPWnd::preTranslateMessage(MSG* msg)
{
    return impl_->root ? impl_->root->preTranslateMessage(msg) : false;
}

// True at any nesting depth, not just for the innermost message, so a caller can tell whether the
// host is still in use further up the stack.
bool TaviGUISPWnd::isDispatching() const
{
    return std::find(dispatchingHosts.begin(), dispatchingHosts.end(), this) != dispatchingHosts.end();
}

LRESULT TaviGUISPWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const DispatchMark mark(this);
    Impl& r = *impl_;
    TaviWidget* root = r.root;
    if (root) {
        bool handled = false;
        LRESULT result = root->onWindowMessage(msg, wParam, lParam, &handled);
        if (handled)
            return result;
    }
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_DESTROY:
        if (root)
            root->onDestroy();
        break;
    case WM_SETFOCUS:
        if (root) {
            TaviWidget* focus = root->focusedWidget();
            (focus ? focus : root)->setFocus();
        }
        break;
    case WM_KILLFOCUS:
        if (root)
            if (TaviWidget* focus = root->focusedWidget())
                focus->onFocusLost(nullptr);
        break;
    case WM_PAINT:
        r.paint(root);
        return 0;
    case WM_CLOSE:
        if (root && !root->canClose())
            return 0;
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        if (root) {
            r.cursorSet = false;
            POINT p = {};
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            root->dispatchMouse(MouseSetCursor, p.x, p.y, LOWORD(lParam));
            if (r.cursorSet)
                return TRUE;
        }
        break;
    case WM_GETMINMAXINFO: {
        RECT work = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        info->ptMaxPosition = {work.left, work.top};
        return 0;
    }
    case WM_NCCALCSIZE:
        if (wParam)
            return 0; // the whole window is client area
        break;
    case WM_NCHITTEST:
        if (root) {
            POINT p = {x, y};
            ScreenToClient(hwnd_, &p);
            // The low 16 bits, signed: HTTRANSPARENT and HTERROR stay negative.
            return static_cast<short>(root->ncHitTest(p.x, p.y));
        }
        break;
    case WM_NCPAINT:
        return 0;
    case WM_NCACTIVATE:
        if (GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_THICKFRAME)
            PostMessageA(hwnd_, WM_FRAME_REDRAW, 0, 0);
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (root)
            root->dispatchKey(msg == WM_KEYDOWN ? KeyDown : msg == WM_KEYUP ? KeyUp : KeyChar, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
        r.mouse(root, msg, wParam, lParam);
        break;
    case WM_FRAME_REDRAW:
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
        break;
    default:
        break;
    }
    return Window::windowProc(msg, wParam, lParam);
}
