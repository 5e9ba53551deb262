// The base of every widget: a node of the widget tree with a position
// relative to its parent, a retained draw list and owned children. Widgets
// never paint themselves: they fill their draw list and invalidate, and the
// host window replays the lists of the whole tree.
#pragma once

#include "toolkit/DrawItem.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TaviGUIServiceProvider;
class TaviWidgetVEIterator;

class TaviWidget {
public:
    // The widget's record; its operations (children, draw list,
    // invalidation) are declared in toolkit/TaviWidgetImpl.h.
    class Impl;

    explicit TaviWidget(const char* name);
    TaviWidget(const TaviWidget&) = delete;
    TaviWidget& operator=(const TaviWidget&) = delete;

    // Deletes the children (each taken out and notified first), lets a host
    // window forget this root and clears the hover and capture pointers.
    virtual ~TaviWidget();
    // Stores the values; a top-level widget also moves its window. No repaint.
    virtual void setGeometry(int x, int y, int w, int h);
    // Stores the flag; a top-level widget also shows or hides its window. No repaint.
    virtual void setVisible(bool visible);
    virtual void onParentChanged();
    // Rebuilds the draw list from the widget's state.
    virtual void refresh();
    // Around the widget's part of a repaint; (x, y, w, h) is the repainted area
    // in window coordinates, dc the back buffer's.
    virtual void onPaintBegin(HDC dc, int x, int y, int w, int h);
    virtual void onPaintEnd(HDC dc, int x, int y, int w, int h);
    // Routes a mouse event to the capture widget, the topmost hit child that
    // takes it, or this widget. True when handled.
    virtual bool dispatchMouse(MouseEventType type, int x, int y, unsigned keys);
    // Keeps hover up to date and answers the set-cursor query.
    virtual bool onMouse(MouseEventType type, int x, int y, unsigned keys);
    // Offers the key to the focused widget, or to this widget when none.
    virtual bool dispatchKey(KeyEventType type, WPARAM wParam, LPARAM lParam);
    virtual void setFocus();
    virtual TaviWidget* focusedWidget() const;
    virtual void onFocusLost(TaviWidget* newFocus);
    virtual bool onKey(KeyEventType type, WPARAM wParam, LPARAM lParam);
    // In the widget's own coordinates; a disabled widget is never hit.
    virtual bool hitTest(int x, int y) const;
    // "arrow", "hand" or "ibeam"; empty for none of its own.
    virtual void setCursor(const char* name);
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    // Returns the previous capture widget.
    virtual TaviWidget* setCapture();
    virtual void releaseCapture();
    // The tree got a host window, or lost it (null, which is not passed on).
    virtual void onProviderChanged(TaviGUIServiceProvider* provider);
    // Non-client hit-test code for a point in window coordinates.
    virtual int ncHitTest(int x, int y);
    virtual bool canClose();
    // The host window is being destroyed; a root of a window overrides it.
    virtual void onDestroy();
    // Every message of the host window is offered here first; setting
    // *handled makes the result the message's answer.
    virtual LRESULT onWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
    // True consumes the queued message before it is translated.
    virtual bool preTranslateMessage(MSG* msg);

    // Takes child out and hands it over; empty when it is not a child here.
    std::unique_ptr<TaviWidget> removeChild(TaviWidget* child);
    TaviWidget* root();
    // The deepest widget under a point in this widget's coordinates.
    TaviWidget* widgetAt(int x, int y);
    // Adds a reference and parks the widget in the AutoReleasePool.
    void autorelease();
    // Keeps the widget alive across a call that might end it; release
    // deletes it when the count falls to 0 or below.
    void retain();
    void release();
    // The paint walk: this widget's items, then its visible children on top.
    void paintWalk(TaviWidgetVEIterator& visitor, int ox, int oy);

    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

    const char* name() const;
    TaviWidget* parent() const;
    const std::vector<TaviWidget*>& children() const;
    const std::vector<DrawItem>& drawList() const;
    int x() const;
    int y() const;
    int width() const;
    int height() const;
    bool isVisible() const;
    const std::string& cursor() const;
    // Set only on a top-level widget while a host window shows it.
    TaviGUIServiceProvider* provider() const;
    int referenceCount() const;

    // Process-wide: the widget that last took a mouse move, and the one that
    // holds the mouse capture.
    static TaviWidget* hoverWidget();
    static TaviWidget* captureWidget();

private:
    std::unique_ptr<Impl> impl_;
};

// Appends to widget's draw list the picture-part items that stretch the
// region (srcX, 0, srcW, srcH) of the picture over (x, 0, w, h) with fixed
// corners: left and top are the corner sizes, centreW and centreH the
// stretched middle of the source.
void addNineSlice(TaviWidget* widget, const char* picture, int x, int w, int h, int srcX, int srcW, int srcH,
                  int left, int top, int centreW, int centreH, bool skipCentre);
