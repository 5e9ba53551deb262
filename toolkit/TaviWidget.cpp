/*
 * Implements the widget tree: ownership, geometry, painting, and the routing of mouse and keys.
 * Parents own their children through plain pointers, and positions are relative to the parent,
 * except that a root's position is that of its window on the screen. Only the root's provider
 * links a tree to a window, so repaints, cursors and capture climb to the root first. Mouse events
 * go down from the root to the topmost child that accepts them, while keys go straight to the
 * focused widget stored in the root. Hover and capture are shared by all trees.
 */
#include "toolkit/TaviWidget.h"

#include "toolkit/AutoReleasePool.h"
#include "toolkit/DevLog.h"
#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/TaviWidgetVEIterator.h"
#include "toolkit/WidgetGeometry.h"

#include <algorithm>

namespace {

// Shared by every window of the process; the UI thread alone touches them.
TaviWidget* hoverWidgetPtr = nullptr;
// Neither pointer owns its widget. The destructor clears both when their widget dies, or the next
// mouse event would follow a dangling pointer.
TaviWidget* captureWidgetPtr = nullptr;

// A widget counts as part of its own subtree; a null widget is in none.
bool isInSubtree(const TaviWidget* widget, const TaviWidget* subtreeRoot)
{
    for (const TaviWidget* w = widget; w; w = w->parent())
        if (w == subtreeRoot)
            return true;
    return false;
}

DrawItem placedItem(int32_t kind, int x, int y, int w, int h)
{
    DrawItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    return item;
}

} // namespace

// ---- record ----

TaviWidget::Impl::Impl(TaviWidget* ownerWidget, const char* widgetName)
    : owner(ownerWidget), name(widgetName ? widgetName : "")
{
}

// Takes ownership of the child. Within the same parent this only reorders, without
// onParentChanged, and the index counts after the child has been taken out: in A, B, C, moving A
// to 2 gives B, C, A.
TaviWidget* TaviWidget::Impl::addChild(TaviWidget* child, int index)
{
    if (!child)
        return nullptr;
    TaviWidget* oldParent = child->impl_->parent;
    if (oldParent == owner) {
        children.erase(std::find(children.begin(), children.end(), child));
    } else if (oldParent) {
        // Handing the holder back without deleting: the child moves on.
        oldParent->removeChild(child).release();
    }
    // A negative index means the front and one past the end means the back. Computed only now,
    // because the removal above may have changed the list.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->impl_->parent = owner;
    // Only a top-level widget keeps a focus: one left here would dangle once
    // its widget is deleted, and be read when the child stands alone again.
    child->impl_->focused = nullptr;
    // A child from another parent hears twice: from removeChild while it has no parent, and here
    // under the new one.
    if (oldParent != owner)
        child->onParentChanged();
    return child;
}

// Repaints at once through the root's host; without one it does nothing and keeps the last
// rectangle. Both that rectangle and the present one go into the area, so the host must be called
// before the last values are overwritten.
void TaviWidget::Impl::invalidate()
{
    TaviWidget* top = owner->root();
    TaviGUIServiceProvider* host = top->impl_->provider;
    if (!host)
        return;
    WidgetRect area = paintedArea({lastX, lastY, lastW, lastH}, {x, y, w, h});
    // A root's x and y are screen coordinates, so they are taken off to get window coordinates.
    // Another widget adds its ancestors below the root: one at (5, 5) in a panel at (10, 20) ends
    // up at (15, 25).
    if (owner == top) {
        area.x -= x;
        area.y -= y;
    } else {
        for (TaviWidget* a = parent; a && a != top; a = a->parent()) {
            area.x += a->x();
            area.y += a->y();
        }
    }
    host->invalidate(area.x, area.y, area.w, area.h, top);
    lastX = x;
    lastY = y;
    lastW = w;
    lastH = h;
}

void TaviWidget::Impl::addPicture(const char* pictureName, int px, int py)
{
    DrawItem item = placedItem(DrawItem::Picture, px, py, 0, 0);
    item.text = pictureName ? pictureName : "";
    drawList.push_back(std::move(item));
}

void TaviWidget::Impl::addPictureRect(const char* pictureName, int px, int py, int pw, int ph, int srcX, int srcY,
                                      int srcW, int srcH)
{
    DrawItem item = placedItem(DrawItem::PicturePart, px, py, pw, ph);
    item.text = pictureName ? pictureName : "";
    item.srcX = srcX;
    item.srcY = srcY;
    item.srcW = srcW;
    item.srcH = srcH;
    item.flags = 0;
    drawList.push_back(std::move(item));
}

void TaviWidget::Impl::addFillRect(COLORREF colour, int px, int py, int pw, int ph)
{
    DrawItem item = placedItem(DrawItem::FillRect, px, py, pw, ph);
    item.colour = colour;
    drawList.push_back(std::move(item));
}

void TaviWidget::Impl::addText(const char* text, const char* font, int size, bool bold, COLORREF colour, int px,
                               int py, int pw, int ph, int hAlign, int vAlign, bool underline)
{
    DrawItem item = placedItem(DrawItem::Text, px, py, pw, ph);
    item.text = text ? text : "";
    item.font = font ? font : "";
    item.size = size;
    item.bold = bold;
    item.colour = colour;
    item.hAlign = hAlign;
    item.vAlign = vAlign;
    item.ellipsis = 0;
    item.underline = underline;
    drawList.push_back(std::move(item));
}

// Removes the first match only. Picture items keep their picture name in the same field, so they
// can be matched as well.
void TaviWidget::Impl::removeItem(const char* text)
{
    const std::string wanted = text ? text : "";
    auto it = std::find_if(drawList.begin(), drawList.end(), [&](const DrawItem& i) { return i.text == wanted; });
    if (it != drawList.end())
        drawList.erase(it);
}

void TaviWidget::Impl::clearDrawList()
{
    drawList.clear();
}

// Only stores the pointer; the tree is told separately through onProviderChanged.
void TaviWidget::Impl::setProvider(TaviGUIServiceProvider* host)
{
    provider = host;
}

// ---- widget ----

TaviWidget::TaviWidget(const char* name) : impl_(std::make_unique<Impl>(this, name)) {}

// Deletes the children, each one unlinked and notified while it is still whole. The parent's list
// is not touched, so a child must be taken out with removeChild before it is deleted on its own.
TaviWidget::~TaviWidget()
{
    // Front first, re-reading the list: a child's notification may change it.
    while (!impl_->children.empty())
        removeChild(impl_->children.front()).reset();
    if (TaviGUIServiceProvider* host = impl_->provider) {
        host->detachRoot();
        impl_->provider = nullptr;
    }
    TaviWidget::onProviderChanged(nullptr);
    if (hoverWidgetPtr == this)
        hoverWidgetPtr = nullptr;
    if (captureWidgetPtr == this)
        captureWidgetPtr = nullptr;
}

void TaviWidget::setGeometry(int x, int y, int w, int h)
{
    Impl& r = *impl_;
    // An unchanged rectangle stops here, so the host is not asked to move and repaint the window
    // for nothing.
    if (r.x == x && r.y == y && r.w == w && r.h == h)
        return;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    // Only a hosted root moves a window. For a child just the numbers change, and the caller
    // repaints with invalidate.
    if (!r.parent && r.provider)
        r.provider->setWindowGeometry(x, y, w, h);
}

void TaviWidget::setVisible(bool visible)
{
    impl_->visible = visible;
    if (!impl_->parent && impl_->provider)
        impl_->provider->show(visible);
}

void TaviWidget::onParentChanged() {}
void TaviWidget::refresh() {}
void TaviWidget::onPaintBegin(HDC, int, int, int, int) {}
void TaviWidget::onPaintEnd(HDC, int, int, int, int) {}

// Coordinates are relative to this widget. True means the event was taken, which stops the search
// among the widgets beneath.
bool TaviWidget::dispatchMouse(MouseEventType type, int x, int y, unsigned keys)
{
    if (type == MouseEnter)
        return onMouse(MouseEnter, x, y, keys);
    // Tells the hovered widget that the mouse is gone, unless it holds the capture and so still
    // receives events. The leave itself then continues through the routing below.
    if (type == MouseLeave && hoverWidgetPtr && hoverWidgetPtr != captureWidgetPtr) {
        hoverWidgetPtr->onMouse(MouseLeave, x, y, keys);
        hoverWidgetPtr = nullptr;
    }
    // An attached root forwards to the capture widget inside its tree. The
    // capture widget itself routes normally, or it would forward to itself
    // for ever.
    TaviWidget* capture = captureWidgetPtr;
    if (capture && capture != this && impl_->provider && isInSubtree(capture, this)) {
        // No hit test applies here, so the result may lie outside the widget: a capture widget at
        // (10, 10) in a panel at (20, 30) gets (25, 35) as (-5, -5).
        int cx = x, cy = y;
        for (TaviWidget* w = capture; w != this; w = w->parent()) {
            cx -= w->x();
            cy -= w->y();
        }
        return capture->dispatchMouse(type, cx, cy, keys);
    }
    // By index, topmost first: a handler may change the list.
    for (size_t i = impl_->children.size(); i-- > 0;) {
        // If a handler removed several children, the index can lie past the end; it counts down
        // until it is valid again.
        if (i >= impl_->children.size())
            continue;
        TaviWidget* child = impl_->children[i];
        if (!child->impl_->visible)
            continue;
        const int cx = x - child->x(), cy = y - child->y();
        if (child->hitTest(cx, cy) && child->dispatchMouse(type, cx, cy, keys))
            return true;
    }
    return onMouse(type, x, y, keys);
}

// Hover tracking lives here, so an override has to pass MouseMove on to this method for enter and
// leave to work.
bool TaviWidget::onMouse(MouseEventType type, int x, int y, unsigned keys)
{
    if (type == MouseMove) {
        // The old widget leaves before the new one enters. hoverWidgetPtr changes last, so during
        // the enter call it still names the old widget.
        if (hoverWidgetPtr && hoverWidgetPtr != this)
            hoverWidgetPtr->onMouse(MouseLeave, 0, 0, 0);
        if (hoverWidgetPtr != this) {
            onMouse(MouseEnter, x, y, keys);
            hoverWidgetPtr = this;
        }
    } else if (type == MouseSetCursor) {
        if (!impl_->cursor.empty())
            if (TaviGUIServiceProvider* host = root()->provider())
                host->setCursor(impl_->cursor.c_str());
    }
    // True for unhandled types too, so a plain widget shields what lies beneath it from the mouse.
    return true;
}

// Meant for the root, where setFocus stores the focused widget. A key that widget declines is not
// offered to its parents.
bool TaviWidget::dispatchKey(KeyEventType type, WPARAM wParam, LPARAM lParam)
{
    if (impl_->focused)
        return impl_->focused->onKey(type, wParam, lParam);
    return onKey(type, wParam, lParam);
}

void TaviWidget::setFocus()
{
    Impl& top = *root()->impl_;
    TaviWidget* previous = top.focused;
    // Stored before the old widget is told, so its onFocusLost already sees the new focus.
    // Focusing the same widget again notifies nobody.
    top.focused = this;
    if (previous && previous != this)
        previous->onFocusLost(this);
}

TaviWidget* TaviWidget::focusedWidget() const
{
    const TaviWidget* top = this;
    while (top->impl_->parent)
        top = top->impl_->parent;
    return top->impl_->focused;
}

void TaviWidget::onFocusLost(TaviWidget*) {}

bool TaviWidget::onKey(KeyEventType, WPARAM, LPARAM)
{
    return false;
}

// The right and bottom edges are outside: a width of 10 accepts x from 0 to 9. A disabled widget
// is never hit here, so the mouse reaches what is beneath it.
bool TaviWidget::hitTest(int x, int y) const
{
    return impl_->enabled && x >= 0 && x < impl_->w && y >= 0 && y < impl_->h;
}

void TaviWidget::setCursor(const char* name)
{
    // Takes effect at the next MouseSetCursor event; an empty name leaves the cursor alone.
    impl_->cursor = name ? name : "";
}

void TaviWidget::setEnabled(bool enabled)
{
    impl_->enabled = enabled;
}

bool TaviWidget::isEnabled() const
{
    return impl_->enabled;
}

// Returns the widget that held the capture before, or null; it is not told, and releaseCapture
// does not restore it.
TaviWidget* TaviWidget::setCapture()
{
    if (TaviGUIServiceProvider* host = root()->provider())
        host->setCapture(this);
    TaviWidget* previous = captureWidgetPtr;
    captureWidgetPtr = this;
    return previous;
}

void TaviWidget::releaseCapture()
{
    // Cleared before the host lets go, so a message handled during the release no longer finds a
    // capture widget.
    captureWidgetPtr = nullptr;
    if (TaviGUIServiceProvider* host = root()->provider())
        host->releaseCapture();
}

void TaviWidget::onProviderChanged(TaviGUIServiceProvider* provider)
{
    // A lost provider is not passed down; children hear only of a new one.
    if (!provider)
        return;
    for (size_t i = 0; i < impl_->children.size(); ++i)
        impl_->children[i]->onProviderChanged(provider);
}

int TaviWidget::ncHitTest(int, int)
{
    return HTCLIENT;
}

bool TaviWidget::canClose()
{
    return true;
}

// Reached when a class does not override it. It only logs and deletes nothing, unlike TaviPopUp,
// which hands itself over to its registry.
void TaviWidget::onDestroy()
{
    const std::string line = "[Warning] " + impl_->name +
                             " TaviWidget::onDestroy called. Please check if its life cycle has been managed "
                             "properly.\r\n";
    devLog(line.c_str());
}

LRESULT TaviWidget::onWindowMessage(UINT, WPARAM, LPARAM, bool*)
{
    return 0;
}

bool TaviWidget::preTranslateMessage(MSG*)
{
    return false;
}

// Passes ownership to the caller, so dropping the result deletes the child. Null or a widget that
// is not a direct child gives null and changes nothing.
std::unique_ptr<TaviWidget> TaviWidget::removeChild(TaviWidget* child)
{
    auto& list = impl_->children;
    auto it = std::find(list.begin(), list.end(), child);
    if (!child || it == list.end())
        return nullptr;
    Impl& top = *root()->impl_;
    // A focus inside the departing subtree is dropped without onFocusLost, since the root must not
    // keep a pointer into a tree it no longer holds.
    if (top.focused && isInSubtree(top.focused, child))
        top.focused = nullptr;
    child->impl_->parent = nullptr;
    list.erase(it);
    // Called after both links are cut, so the child already finds itself to be its own root.
    child->onParentChanged();
    return std::unique_ptr<TaviWidget>(child);
}

TaviWidget* TaviWidget::root()
{
    TaviWidget* top = this;
    while (top->impl_->parent)
        top = top->impl_->parent;
    return top;
}

// Descends through visible children, shifting the point into each one's coordinates. Never null:
// with no child hit it returns this widget, even for a point outside it.
TaviWidget* TaviWidget::widgetAt(int x, int y)
{
    for (TaviWidget* child : impl_->children) {
        const Impl& c = *child->impl_;
        if (c.visible && child->hitTest(x - c.x, y - c.y) && x >= c.x && x < c.x + c.w && y >= c.y &&
            y < c.y + c.h)
            return child->widgetAt(x - c.x, y - c.y);
    }
    return this;
}

void TaviWidget::autorelease()
{
    ++impl_->referenceCount;
    AutoReleasePool::instance().add(this);
}

void TaviWidget::retain()
{
    ++impl_->referenceCount;
}

void TaviWidget::release()
{
    // The widget may be gone after this call, and its children with it.
    if (--impl_->referenceCount <= 0)
        delete this;
}

// (ox, oy) is this widget's own origin in the visitor's coordinates. Its items come before its
// children and later children come last, so they end up on top, matching the order in which
// dispatchMouse searches.
void TaviWidget::paintWalk(TaviWidgetVEIterator& visitor, int ox, int oy)
{
    // A refusal skips the whole subtree and also endWidget, so endWidget is called only for
    // accepted widgets.
    if (!visitor.beginWidget(this))
        return;
    for (const DrawItem& item : impl_->drawList)
        visitor.drawElement(item, ox, oy);
    for (size_t i = 0; i < impl_->children.size(); ++i) {
        TaviWidget* child = impl_->children[i];
        if (child->impl_->visible)
            child->paintWalk(visitor, ox + child->x(), oy + child->y());
    }
    visitor.endWidget(this);
}

const char* TaviWidget::name() const { return impl_->name.c_str(); }
TaviWidget* TaviWidget::parent() const { return impl_->parent; }
const std::vector<TaviWidget*>& TaviWidget::children() const { return impl_->children; }
const std::vector<DrawItem>& TaviWidget::drawList() const { return impl_->drawList; }
int TaviWidget::x() const { return impl_->x; }
int TaviWidget::y() const { return impl_->y; }
int TaviWidget::width() const { return impl_->w; }
int TaviWidget::height() const { return impl_->h; }
bool TaviWidget::isVisible() const { return impl_->visible; }
const std::string& TaviWidget::cursor() const { return impl_->cursor; }
TaviGUIServiceProvider* TaviWidget::provider() const { return impl_->provider; }
int TaviWidget::referenceCount() const { return impl_->referenceCount; }
TaviWidget* TaviWidget::hoverWidget() { return hoverWidgetPtr; }
TaviWidget* TaviWidget::captureWidget() { return captureWidgetPtr; }

// Appends the pieces to the present draw list without clearing it or repainting; the caller does
// both, as TaviTextButton::refresh does by clearing first.
void addNineSlice(TaviWidget* widget, const char* picture, int x, int w, int h, int srcX, int srcW, int srcH,
                  int left, int top, int centreW, int centreH, bool skipCentre)
{
    for (const NineSlicePiece& p :
         nineSlicePieces(x, w, h, srcX, srcW, srcH, left, top, centreW, centreH, skipCentre))
        widget->impl().addPictureRect(picture, p.dest.x, p.dest.y, p.dest.w, p.dest.h, p.source.x, p.source.y,
                                      p.source.w, p.source.h);
}
