/*
 * Builds small widget trees and checks what widgets and their host window are told about input,
 * layout, painting and deletion, usually by comparing a log with the exact sequence expected.
 * Probe writes the widget side and RecordingProvider the host side; Tree holds both together with
 * the root, which deletes its children along with itself. Adding a child is logged too, so tests
 * clear the log before the step they examine. Hover and capture are static and shared between
 * trees, while focus belongs to one tree; deleting a widget must clear it from all three.
 */
#include "RecordingProvider.h"

#include "toolkit/AutoReleasePool.h"
#include "toolkit/DevLog.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/TaviWidgetVEIterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs what the widget base tells it; its mouse handler runs the base first,
// as real widgets do, and then answers `accepts`.
class Probe : public TaviWidget {
public:
    Probe(const char* name, Log& log, int x = 0, int y = 0, int w = 0, int h = 0) : TaviWidget(name), log_(log)
    {
        setGeometry(x, y, w, h);
    }
    ~Probe() override { log_.push_back(std::string(name()) + ":deleted"); }

    // The return value steers the routing: false lets the event go on to the next widget under the
    // pointer, and in the end to the parent.
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override
    {
        TaviWidget::onMouse(type, x, y, keys);
        log_.push_back(std::string(name()) + ":" + std::to_string(type) + " " + std::to_string(x) + " " +
                       std::to_string(y));
        return accepts;
    }
    void onParentChanged() override { log_.push_back(std::string(name()) + ":parentChanged"); }
    void onFocusLost(TaviWidget* next) override
    {
        log_.push_back(std::string(name()) + ":focusLost " + (next ? next->name() : "null"));
    }
    bool onKey(KeyEventType type, WPARAM w, LPARAM) override
    {
        log_.push_back(std::string(name()) + ":key " + std::to_string(type) + " " + std::to_string(w));
        return true;
    }

    bool accepts = true;

private:
    Log& log_;
};

Probe* add(TaviWidget* parent, Probe* child)
{
    // An index equal to the number of children puts the new one last, on top of its siblings.
    parent->impl().addChild(child, static_cast<int>(parent->children().size()));
    return child;
}

// The tests build their trees with the log and then clear it.
struct Tree {
    // Declared first so that it is destroyed last, after the probes, whose destructors still write
    // to it.
    Log log;
    // The host outlives the root: the root's destructor still reports to it.
    RecordingProvider host;
    std::unique_ptr<Probe> root{new Probe("root", log, 0, 0, 300, 200)};
    void attach() { host.attach(root.get()); }
};

} // namespace

TEST(WidgetMouse, TheTopmostHitChildThatTakesTheEventGetsIt)
{
    struct Case {
        const char* what;
        bool topAccepts, bottomAccepts, topEnabled, topVisible;
        Log expected;
    } cases[] = {
        {"top takes it", true, true, true, true, {"B:3 10 10"}},
        {"top refuses", false, true, true, true, {"B:3 10 10", "A:3 50 50"}},
        {"nobody takes it", false, false, true, true, {"B:3 10 10", "A:3 50 50", "root:3 60 60"}},
        {"top disabled", true, true, false, true, {"A:3 50 50"}},
        {"top hidden", true, true, true, false, {"A:3 50 50"}},
    };
    for (const Case& c : cases) {
        Tree t;
        Probe* a = add(t.root.get(), new Probe("A", t.log, 10, 10, 100, 100));
        Probe* b = add(t.root.get(), new Probe("B", t.log, 50, 50, 100, 100));
        b->accepts = c.topAccepts;
        a->accepts = c.bottomAccepts;
        b->setEnabled(c.topEnabled);
        b->setVisible(c.topVisible);
        t.log.clear();
        // The point is (10, 10) in B, which starts at (50, 50), and (50, 50) in A, which starts at
        // (10, 10). B was added last and is asked first; a disabled or hidden B is passed over
        // without a call.
        t.root->dispatchMouse(MouseLeftDown, 60, 60, MK_LBUTTON);
        EXPECT_EQ(t.log, c.expected) << c.what;
    }
}

TEST(WidgetMouse, WidgetAtSearchesFromTheBottomAndDescends)
{
    Tree t;
    Probe* a = add(t.root.get(), new Probe("A", t.log, 10, 10, 100, 100));
    Probe* a1 = add(a, new Probe("A1", t.log, 40, 40, 20, 20));
    add(t.root.get(), new Probe("B", t.log, 50, 50, 100, 100));
    // A1 covers 50 to 70 in root coordinates, since its 40 is counted from A's 10. Mouse delivery
    // searches the other way round and would ask B first.
    EXPECT_EQ(t.root->widgetAt(60, 60), a1); // under B too, but A comes first
    EXPECT_EQ(t.root->widgetAt(140, 140)->name(), std::string("B"));
    EXPECT_EQ(t.root->widgetAt(5, 5), t.root.get());
}

TEST(WidgetMouse, HoverChangeSendsLeaveThenEnterThenTheMove)
{
    Tree t;
    add(t.root.get(), new Probe("A", t.log, 0, 0, 100, 100));
    Probe* b = add(t.root.get(), new Probe("B", t.log, 150, 0, 100, 100));
    t.log.clear();
    // In the log 0 is enter, 1 leave and 2 move. The second move stays in A and brings no enter.
    // The third sends A its leave at 0 0 and B its enter at 10 10, because 160 less B's 150 is 10.
    t.root->dispatchMouse(MouseMove, 10, 10, 0);
    t.root->dispatchMouse(MouseMove, 20, 10, 0);
    t.root->dispatchMouse(MouseMove, 160, 10, 0);
    EXPECT_EQ(t.log, (Log{"A:0 10 10", "A:2 10 10", "A:2 20 10", "A:1 0 0", "B:0 10 10", "B:2 10 10"}));
    EXPECT_EQ(TaviWidget::hoverWidget(), b);

    // The pointer leaves the window.
    t.log.clear();
    // B, the hover widget, is told first. A then hears a leave although the pointer had left it
    // before, so a handler can get two leaves without an enter between them.
    t.root->dispatchMouse(MouseLeave, 0, 0, 0);
    // The leave itself is then routed like any event, here to A under (0, 0).
    EXPECT_EQ(t.log, (Log{"B:1 0 0", "A:1 0 0"}));
    EXPECT_EQ(TaviWidget::hoverWidget(), nullptr);
}

TEST(WidgetMouse, TheCaptureWidgetGetsEveryEventInItsOwnCoordinates)
{
    Tree t;
    t.attach();
    Probe* sibling = add(t.root.get(), new Probe("D", t.log, 0, 0, 50, 50));
    Probe* panel = add(t.root.get(), new Probe("P", t.log, 100, 100, 100, 100));
    Probe* c = add(panel, new Probe("C", t.log, 10, 10, 20, 20));
    t.root->dispatchMouse(MouseMove, 115, 115, 0); // C becomes the hover widget
    EXPECT_EQ(c->setCapture(), nullptr);
    EXPECT_EQ(t.host.calls.back(), "setCapture C");
    t.log.clear();

    // C starts at 100 + 10 = 110 in both directions, so 5 becomes -105. The capture overrides hit
    // testing, and D, right under the pointer, hears nothing.
    t.root->dispatchMouse(MouseLeftUp, 5, 5, 0); // over D, far outside C
    EXPECT_EQ(t.log, (Log{"C:4 -105 -105"}));

    // Leaving the window does not end the hover of the capture widget.
    t.root->dispatchMouse(MouseLeave, 0, 0, 0);
    EXPECT_EQ(TaviWidget::hoverWidget(), c);

    c->releaseCapture();
    EXPECT_EQ(t.host.calls.back(), "releaseCapture");
    EXPECT_EQ(TaviWidget::captureWidget(), nullptr);
    t.log.clear();
    t.root->dispatchMouse(MouseLeftUp, 5, 5, 0);
    EXPECT_EQ(t.log.back(), "D:4 5 5");
    (void)sibling;
}

TEST(WidgetMouse, ARootThatHoldsTheCaptureRoutesInItsOwnTree)
{
    Tree t;
    t.attach();
    add(t.root.get(), new Probe("D", t.log, 0, 0, 50, 50));
    t.root->setCapture();
    t.log.clear();
    // Without the guard this forwarded to itself until the stack ran out.
    t.root->dispatchMouse(MouseLeftDown, 5, 5, 0);
    // Lies outside the 300 by 200 root, yet the capture still brings it there; the press before it
    // found D by ordinary hit testing.
    t.root->dispatchMouse(MouseLeftDown, 400, -20, 0);
    EXPECT_EQ(t.log, (Log{"D:3 5 5", "root:3 400 -20"}));
    t.root->releaseCapture();
}

TEST(WidgetMouse, TheWidgetUnderThePointerChoosesTheCursor)
{
    Tree t;
    t.attach();
    Probe* link = add(t.root.get(), new Probe("link", t.log, 0, 0, 50, 20));
    add(t.root.get(), new Probe("plain", t.log, 0, 50, 50, 20));
    link->setCursor("hand");
    t.root->dispatchMouse(MouseSetCursor, 10, 10, HTCLIENT);
    EXPECT_EQ(t.host.calls, (Log{"setCursor hand"}));
    t.root->dispatchMouse(MouseSetCursor, 10, 60, HTCLIENT);
    EXPECT_EQ(t.host.calls.size(), 1u); // no cursor of its own: the window's default applies
}

TEST(WidgetInvalidation, RepaintsTheOldAndTheNewPlaceInWindowCoordinates)
{
    Tree t;
    Probe* w = add(t.root.get(), new Probe("W", t.log, 10, 10, 50, 20));
    Probe* panel = add(t.root.get(), new Probe("P", t.log, 20, 30, 200, 100));
    Probe* nested = add(panel, new Probe("N", t.log, 5, 5, 10, 10));

    w->impl().invalidate(); // no host window yet: nothing, and nothing remembered
    ASSERT_TRUE(t.host.invalidated.empty());
    t.attach();

    // setGeometry by itself asks for no repaint; invalidate does, covering the place it last
    // repainted and the current one. Back at x 10 the two places span 10 to 150, hence the width
    // of 140. The nested widget adds the panel's (20, 30), so (50, 5) becomes (70, 35), and moving
    // it by 10 gives a width of 20.
    w->setGeometry(100, 10, 50, 20);
    w->impl().invalidate();
    w->setGeometry(10, 10, 50, 20);
    w->impl().invalidate();
    nested->setGeometry(50, 5, 10, 10);
    nested->impl().invalidate();
    nested->setGeometry(60, 5, 10, 10);
    nested->impl().invalidate();
    EXPECT_EQ(t.host.invalidated, (std::vector<WidgetRect>{
                                      {100, 10, 50, 20}, // first time: the current place only
                                      {10, 10, 140, 20}, // moved back: both places
                                      {70, 35, 10, 10},  // offset by the panel
                                      {70, 35, 20, 10},
                                  }));
    for (TaviWidget* start : t.host.starts)
        EXPECT_EQ(start, t.root.get());

    // A root placed on the screen repaints in window coordinates.
    t.root->setGeometry(500, 400, 300, 200);
    // The root's own (500, 400) places the window on the screen, so it is left out of the
    // rectangle.
    t.root->impl().invalidate();
    EXPECT_EQ(t.host.invalidated.back(), (WidgetRect{0, 0, 300, 200}));
}

TEST(WidgetTree, ChildOrderAndParentNotifications)
{
    Tree t;
    Probe* a = add(t.root.get(), new Probe("A", t.log));
    Probe* b = add(t.root.get(), new Probe("B", t.log));
    auto* c = new Probe("C", t.log);
    t.root->impl().addChild(c, 0); // bottom of the z-order
    EXPECT_EQ(t.root->children(), (std::vector<TaviWidget*>{c, a, b}));
    t.log.clear();

    t.root->impl().addChild(b, 0); // re-added to its own parent: moved, not notified
    EXPECT_EQ(t.root->children(), (std::vector<TaviWidget*>{b, c, a}));
    // An index past the end means last: c leaves [b, c, a] and comes back behind a.
    t.root->impl().addChild(c, 99);
    EXPECT_EQ(t.root->children(), (std::vector<TaviWidget*>{b, a, c}));
    EXPECT_TRUE(t.log.empty());

    // Moving to another parent notifies twice and drops a focus inside the moved subtree.
    Probe* a1 = add(a, new Probe("A1", t.log));
    // A1 loses this focus silently: the log below has no focusLost line, and A1 is not told that
    // its parent moved.
    a1->setFocus();
    t.log.clear();
    b->impl().addChild(a, 0);
    EXPECT_EQ(t.log, (Log{"A:parentChanged", "A:parentChanged"}));
    EXPECT_EQ(a->parent(), b);
    EXPECT_EQ(t.root->focusedWidget(), nullptr);
    EXPECT_EQ(t.root->children(), (std::vector<TaviWidget*>{b, c}));

    // Not a child here: nothing happens.
    t.log.clear();
    // At this point a is a grandchild of the root, and removeChild answers null for a widget that
    // is not a direct child.
    EXPECT_EQ(t.root->removeChild(a), nullptr);
    EXPECT_EQ(a->parent(), b);
    EXPECT_TRUE(t.log.empty());
}

TEST(WidgetTree, DestroyingAParentTakesOutAndDeletesEachChildFirst)
{
    Tree t;
    t.attach();
    Probe* panel = add(t.root.get(), new Probe("P", t.log, 0, 0, 100, 100));
    add(panel, new Probe("X", t.log, 0, 0, 50, 50));
    Probe* y = add(panel, new Probe("Y", t.log, 50, 0, 50, 50));
    t.root->dispatchMouse(MouseMove, 10, 10, 0);
    ASSERT_EQ(std::string(TaviWidget::hoverWidget()->name()), "X");
    y->setFocus();
    y->setCapture();
    t.log.clear();

    // removeChild hands the panel over in a unique_ptr, and reset deletes it. The first line comes
    // from the removal, the second from Probe's destructor; then the base destructor takes out and
    // deletes one child after the other. A child's onParentChanged therefore runs when the
    // parent's derived part is already gone.
    t.root->removeChild(panel).reset();
    EXPECT_EQ(t.log, (Log{"P:parentChanged", "P:deleted", "X:parentChanged", "X:deleted", "Y:parentChanged",
                          "Y:deleted"}));
    EXPECT_EQ(TaviWidget::hoverWidget(), nullptr);
    EXPECT_EQ(TaviWidget::captureWidget(), nullptr);
    EXPECT_EQ(t.root->focusedWidget(), nullptr);
    EXPECT_TRUE(t.root->children().empty());
    t.log.clear();
    // Y held the capture and covered this point, so a pointer left behind would be used here.
    t.root->dispatchMouse(MouseLeftUp, 60, 10, 0); // nothing left to forward to
    EXPECT_EQ(t.log, (Log{"root:4 60 10"}));

    t.root.reset(); // a root lets its host window forget it
    EXPECT_EQ(t.host.calls.back(), "detachRoot");
}

TEST(WidgetTree, AFocusSetBeforeAttachingDoesNotOutliveItsWidget)
{
    Tree t;
    auto page = std::make_unique<Probe>("page", t.log);
    Probe* field = add(page.get(), new Probe("field", t.log));
    field->setFocus(); // while the page still stands alone
    // The tree takes ownership of the raw pointer, so the unique_ptr is released right after;
    // keeping it would delete the page twice.
    add(t.root.get(), page.get());
    Probe* attached = page.release();

    attached->removeChild(field).reset();
    // Detached again, the page answers for its own focus. A pointer kept from before it was
    // attached would come back into use here and lead to the deleted field.
    std::unique_ptr<TaviWidget> alone = t.root->removeChild(attached);
    ASSERT_EQ(alone.get(), attached);
    EXPECT_EQ(alone->focusedWidget(), nullptr);
    t.log.clear();
    alone->dispatchKey(KeyDown, VK_TAB, 0); // the page itself, not the deleted field
    EXPECT_EQ(t.log, (Log{"page:key 0 9"}));
}

TEST(WidgetTree, FocusAndKeys)
{
    Tree t;
    Probe* a = add(t.root.get(), new Probe("A", t.log));
    Probe* b = add(t.root.get(), new Probe("B", t.log));
    t.log.clear();
    t.root->dispatchKey(KeyDown, VK_RETURN, 0); // nobody focused: the root itself
    a->setFocus();
    b->setFocus();
    t.root->dispatchKey(KeyChar, 'x', 0);
    // Key types are 0 for down and 2 for a character; 13 is VK_RETURN and 120 is 'x'. The first
    // setFocus logs nothing because no widget had the focus to lose.
    EXPECT_EQ(t.log, (Log{"root:key 0 13", "A:focusLost B", "B:key 2 120"}));
    EXPECT_EQ(a->focusedWidget(), b);
}

TEST(WidgetTree, TopLevelGeometryAndVisibilityReachTheWindow)
{
    Tree t;
    t.attach();
    Probe* child = add(t.root.get(), new Probe("C", t.log));
    // Equal values are not passed on to the window, and neither are the child's changes below, so
    // two host calls remain out of five changes.
    t.root->setGeometry(0, 0, 300, 200); // unchanged
    t.root->setGeometry(40, 50, 660, 480);
    t.root->setVisible(false);
    child->setGeometry(1, 2, 3, 4);
    child->setVisible(false);
    EXPECT_EQ(t.host.calls, (Log{"setWindowGeometry 40 50 660 480", "show 0"}));
}

namespace {

class WalkRecorder : public TaviWidgetVEIterator {
public:
    bool beginWidget(TaviWidget* w) override
    {
        log.push_back(std::string("begin ") + w->name());
        // Answering false ends the visit: no items, no children and no endWidget for that widget.
        return skip != w;
    }
    void endWidget(TaviWidget* w) override { log.push_back(std::string("end ") + w->name()); }
    void drawElement(const DrawItem& item, int ox, int oy) override
    {
        log.push_back(item.text + " " + std::to_string(ox) + " " + std::to_string(oy));
    }
    TaviWidget* skip = nullptr;
    Log log;
};

} // namespace

TEST(WidgetPaint, WalkDrawsItemsThenVisibleChildrenAtTheirOffsets)
{
    Tree t;
    Probe* p = add(t.root.get(), new Probe("P", t.log, 5, 7, 50, 50));
    Probe* g = add(p, new Probe("G", t.log, 1, 1, 10, 10));
    Probe* hidden = add(t.root.get(), new Probe("H", t.log, 0, 0, 10, 10));
    Probe* skipped = add(t.root.get(), new Probe("S", t.log, 0, 0, 10, 10));
    t.root->impl().addFillRect(RGB(1, 2, 3), 0, 0, 10, 10);
    t.root->impl().addText("root text", "宋体", 12, false, 0, 0, 0, 10, 10, 0, 0, false);
    p->impl().addPicture("p.png", 0, 0);
    g->impl().addPicture("g.png", 0, 0);
    hidden->impl().addPicture("h.png", 0, 0);
    skipped->impl().addPicture("s.png", 0, 0);
    add(skipped, new Probe("S1", t.log));
    hidden->setVisible(false);
    t.root->setVisible(false); // the walk's start is drawn whatever its flag

    WalkRecorder v;
    v.skip = skipped;
    t.root->paintWalk(v, 0, 0);
    // P's picture is drawn at (5, 7) and G's at (5 + 1, 7 + 1) = (6, 8). H is hidden and not even
    // begun; S is begun, but neither s.png nor S1 nor an end follows.
    EXPECT_EQ(v.log, (Log{"begin root", " 0 0", "root text 0 0", "begin P", "p.png 5 7", "begin G", "g.png 6 8",
                          "end G", "end P", "begin S", "end root"}));
}

TEST(WidgetPaint, DrawListBuilders)
{
    Tree t;
    auto& r = t.root->impl();
    r.addText("标题", "微软雅黑", 14, true, RGB(0, 92, 178), 1, 2, 3, 4, 1, 2, true);
    r.addPictureRect("shared", 1, 2, 3, 4, 5, 6, 7, 8);
    r.addPicture("shared", 9, 9);
    const DrawItem& text = t.root->drawList()[0];
    EXPECT_EQ(text.kind, DrawItem::Text);
    EXPECT_EQ(text.font, "微软雅黑");
    // RGB puts red in the lowest byte: 178 is 0xB2, 92 is 0x5C and red is 0, giving 0xB25C00.
    EXPECT_EQ(text.colour, 0xB25C00u);
    EXPECT_TRUE(text.bold && text.underline);
    EXPECT_EQ(text.hAlign * 10 + text.vAlign, 12);

    // Items are matched by picture name whatever their kind, so the part added first goes and the
    // whole picture stays.
    r.removeItem("shared"); // only the first of the two
    ASSERT_EQ(t.root->drawList().size(), 2u);
    EXPECT_EQ(t.root->drawList()[1].kind, DrawItem::Picture);
    r.removeItem("absent");
    EXPECT_EQ(t.root->drawList().size(), 2u);

    r.clearDrawList();
    addNineSlice(t.root.get(), "border.png", 0, 100, 40, 0, 11, 11, 4, 4, 4, 4, false);
    // The first call adds nine parts and this one eight, as its last argument leaves one out: 17
    // in all.
    addNineSlice(t.root.get(), "border.png", 0, 100, 40, 0, 11, 11, 4, 4, 4, 4, true);
    ASSERT_EQ(t.root->drawList().size(), 17u);
    for (const DrawItem& item : t.root->drawList())
        EXPECT_EQ(item.kind, DrawItem::PicturePart);
    EXPECT_EQ(t.root->drawList()[4].w, 100 - 4 - 3); // the centre, fifth of nine
}

TEST(WidgetLifetime, ReferencesAndTheAutoReleasePool)
{
    Log log;
    auto* kept = new Probe("node", log);
    kept->autorelease();
    // A new widget starts with no references, so the one counted here comes from autorelease.
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_TRUE(AutoReleasePool::instance().contains(kept)); // kept, not deleted, until exit

    auto* counted = new Probe("counted", log);
    counted->retain();
    counted->retain();
    // One of the two references remains, so deletion waits for the second release to bring the
    // count to zero.
    counted->release();
    EXPECT_TRUE(log.empty());
    counted->release();
    EXPECT_EQ(log, (Log{"counted:deleted"}));
}

TEST(WidgetLifetime, TheBaseOnDestroyWarnsInTheDeveloperLog)
{
    std::vector<std::string> lines;
    setDevLogSink([&](const std::string& l) { lines.push_back(l); });
    TaviWidget w("Panel");
    w.onDestroy();
    // Reset before the assertion, which may return early: the sink refers to the local lines and
    // must not outlive them.
    setDevLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Warning] Panel TaviWidget::onDestroy called. Please check if its life cycle has been "
                        "managed properly.\r\n");
}
