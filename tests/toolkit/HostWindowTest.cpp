/*
 * Checks the real window that hosts a widget tree: the size of its back buffer, clipped drawing,
 * message routing, closing, change of host, text measuring and cursors. Probe widgets log the
 * events they get, in their own coordinates, while the drawing tests read pixels from the back
 * buffer. A host does not own its root; either may be destroyed first. Tests share one message
 * queue and one real pointer, so some of them first clear a leftover quit message or move the
 * pointer away.
 */
#include "WindowTestSupport.h"
#include "support/MessagePump.h"

#include "toolkit/GdiHolders.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using windowtest::backBufferPixel;
using windowtest::closeTo;

using Log = std::vector<std::string>;

// The bands of RES/BANDS.PNG (100 x 50, 25-pixel bands, rows 0-29 opaque).
const COLORREF kBand[] = {RGB(0x12, 0x34, 0x56), RGB(0xC8, 0x28, 0x28), RGB(0x28, 0xC8, 0x28),
                          RGB(0x28, 0x28, 0xC8)};
const COLORREF kWhite = RGB(255, 255, 255);

// Passes mouse and provider events on to the base class, so the usual widget behaviour stays in
// place while it logs them.
class Probe : public TaviWidget {
public:
    Probe(const char* name, Log& log, int x, int y, int w, int h) : TaviWidget(name), log_(log)
    {
        setGeometry(x, y, w, h);
    }
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override
    {
        TaviWidget::onMouse(type, x, y, keys);
        // Enter and leave also follow the real pointer; the posted events are what counts here.
        if (type != MouseEnter && type != MouseLeave)
            log_.push_back(std::string(name()) + ":" + std::to_string(type) + " " + std::to_string(x) + " " +
                           std::to_string(y));
        // Reports the event as handled, so a child's click does not show up in its parent's log
        // too.
        return true;
    }
    bool onKey(KeyEventType type, WPARAM w, LPARAM) override
    {
        log_.push_back(std::string(name()) + ":key " + std::to_string(type) + " " + std::to_string(w));
        return true;
    }
    void onProviderChanged(TaviGUIServiceProvider* p) override
    {
        // Logged before the base class passes the change on to the children, so a parent's entry
        // comes before its child's.
        log_.push_back(std::string(name()) + (p ? ":provider" : ":no provider"));
        TaviWidget::onProviderChanged(p);
    }
    bool canClose() override { return closable; }
    void onDestroy() override { log_.push_back(std::string(name()) + ":destroy"); }
    int ncHitTest(int x, int y) override
    {
        // Tested first, so the top right corner is transparent and not part of the caption.
        if (x >= width() - 10)
            return HTTRANSPARENT;
        return y < 30 ? HTCAPTION : HTCLIENT;
    }

    // The answer to WM_CLOSE; a test sets it to false to refuse the close.
    bool closable = true;

private:
    // Each test declares its log before the probes, because they hold only this reference.
    Log& log_;
};

// Hosts the root in a window without an owner. The caller keeps ownership of the root.
std::unique_ptr<TaviGUISPWnd> host(TaviWidget* root)
{
    return std::make_unique<TaviGUISPWnd>(nullptr, root, false, false, false, true);
}

} // namespace

TEST(HostWindow, BackBufferGrowsInStepsAndNeverShrinks)
{
    Log log;
    Probe root("bb", log, 30, 40, 660, 480);
    auto w = host(&root);
    ASSERT_NE(w->handle(), nullptr);
    // The expected sizes are the next multiple of 32 above the window's: 660 gives 672. An exact
    // multiple also moves up, so 480 gives 512 and, further down, 800 gives 832.
    EXPECT_EQ(w->backBufferWidth(), 672);
    EXPECT_EQ(w->backBufferHeight(), 512);
    EXPECT_EQ(root.x(), 0); // laid out to the client area; the window stays where it is
    EXPECT_EQ(root.width(), 660); // the whole window is client area
    RECT rc;
    GetWindowRect(w->handle(), &rc);
    EXPECT_EQ(rc.left, 30);
    EXPECT_EQ(rc.right - rc.left, 660);

    struct Step {
        int w, h, bufferW, bufferH;
    } steps[] = {
        {680, 480, 704, 512}, // grows
        {600, 400, 704, 512}, // shrinking keeps it
        {720, 100, 736, 512}, // wider but lower: the height is kept too
    };
    // Width and height grow independently, each keeping its largest value: at 720 x 100 the width
    // rises to 736 while the height stays 512 from the first size.
    for (const Step& s : steps) {
        root.setGeometry(30, 40, s.w, s.h);
        EXPECT_EQ(w->backBufferWidth(), s.bufferW) << s.w;
        EXPECT_EQ(w->backBufferHeight(), s.bufferH) << s.h;
        GetWindowRect(w->handle(), &rc);
        EXPECT_EQ(rc.right - rc.left, s.w);
        EXPECT_EQ(rc.bottom - rc.top, s.h);
    }

    // A resize from outside the widgets (the system, a maximise) is followed on the next paint.
    SetWindowPos(w->handle(), nullptr, 0, 0, 800, 530, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // RDW_UPDATENOW paints before the call returns, so the new sizes can be checked right away.
    RedrawWindow(w->handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(root.width(), 800);
    EXPECT_EQ(root.height(), 530);
    EXPECT_EQ(w->backBufferWidth(), 832);
    EXPECT_EQ(w->backBufferHeight(), 544);
}

TEST(HostWindow, RoundCornersFollowTheWindowSize)
{
    Log log;
    Probe root("round", log, 10, 10, 300, 200);
    auto w = host(&root);
    auto regionBox = [&] {
        // GetWindowRgn copies into a region that must already exist. For a window without one it
        // returns ERROR, and the box stays all zero.
        simpleGUI::GdiObject region(CreateRectRgn(0, 0, 0, 0));
        RECT box = {};
        if (GetWindowRgn(w->handle(), static_cast<HRGN>(region.get())) != ERROR)
            GetRgnBox(static_cast<HRGN>(region.get()), &box);
        return box;
    };
    EXPECT_EQ(regionBox().right, 0); // square: no region
    w->setRoundCorners();
    EXPECT_GE(regionBox().right, 300);
    root.setGeometry(10, 10, 400, 250);
    RECT box = regionBox();
    // The region has to be rebuilt on a resize; the old one would cut the window off at about 300
    // x 200. One extra pixel on the right is allowed.
    EXPECT_GE(box.right, 400);
    EXPECT_GE(box.bottom, 250);
    EXPECT_LE(box.right, 401);
}

TEST(HostWindow, APictureStickingOutOfTheRepaintAreaDrawsOnlyItsInsideUnscaled)
{
    Log log;
    Probe root("pic", log, 0, 0, 200, 100);
    root.impl().addFillRect(kWhite, 0, 0, 200, 100);
    auto w = host(&root);
    root.impl().addPicture("RES/BANDS.PNG", 10, 10);
    // Repaints only from x 20 on, which cuts 10 columns off the picture at x 10. If all 100
    // columns were squeezed into the 90 left, x 40 would show column 22, in band 0, instead of
    // column 30, in band 1.
    w->invalidate(20, 0, 180, 100, &root);
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 15, 15), kWhite));    // outside the area: as before
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 25, 15), kBand[0]));  // picture x 15
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 40, 15), kBand[1]));  // picture x 30
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 70, 15), kBand[2]));  // picture x 60
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 105, 15), kBand[3])); // picture x 95
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 115, 15), kWhite));   // past the picture
}

TEST(HostWindow, APicturePartDrawsTheShareOfTheSourceThatIsVisible)
{
    Log log;
    Probe root("part", log, 0, 0, 300, 100);
    root.impl().addFillRect(kWhite, 0, 0, 300, 100);
    auto w = host(&root);
    // 200 x 100 from the whole 100 x 50 picture, the left half visible.
    root.impl().addPictureRect("RES/BANDS.PNG", 0, 0, 200, 100, 0, 0, 100, 50);
    // The picture is drawn at twice its width, so x 60 shows source column 30. If the whole source
    // were fitted into the visible 100 pixels, x 40 would fall in band 1 instead of band 0.
    w->invalidate(0, 0, 100, 100, &root);
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 10, 20), kBand[0]));  // source x 5
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 40, 20), kBand[0]));  // source x 20
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 60, 20), kBand[1]));  // source x 30
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 90, 20), kBand[1]));  // source x 45
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 110, 20), kWhite));   // the hidden half is not drawn

    // A source part of no width stretches its one column (of band 1 here);
    // a negative width draws nothing.
    root.impl().clearDrawList();
    root.impl().addPictureRect("RES/BANDS.PNG", 0, 0, 200, 100, 30, 0, 0, 50);
    // Starts in band 3 and reaches x 300, so anything it drew would cover the pixels checked
    // below. White at x 250 shows that it drew nothing, as the first part ends at 200.
    root.impl().addPictureRect("RES/BANDS.PNG", 0, 0, 300, 100, 80, 0, -20, 50);
    w->invalidate(0, 0, 300, 100, &root);
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 10, 20), kBand[1]));
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 190, 20), kBand[1]));
    EXPECT_TRUE(closeTo(backBufferPixel(*w, 250, 20), kWhite));
}

TEST(HostWindow, TextIsCutByTheRepaintArea)
{
    Log log;
    Probe root("text", log, 0, 0, 200, 60);
    root.impl().addFillRect(kWhite, 0, 0, 200, 60);
    auto w = host(&root);
    root.impl().addText("安装游戏安装游戏", "微软雅黑", 24, true, RGB(0, 0, 0), 0, 0, 200, 60, 1, 1, false);
    // The text is added after the first paint, and only the left half is repainted.
    w->invalidate(0, 0, 100, 60, &root);
    int left = 0, right = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetRValue(backBufferPixel(*w, x, y)) < 128)
                ++(x < 100 ? left : right);
    // Dark pixels on the left prove that the text was drawn at all; none on the right proves that
    // it was cut at x 100.
    EXPECT_GT(left, 20);
    EXPECT_EQ(right, 0);
}

TEST(HostWindow, PostedMouseAndKeyMessagesReachTheRightWidget)
{
    // The X pointer, wherever an earlier test left it, would add moves and
    // cursor queries of its own to a window that appears under it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    Log log;
    Probe root("root", log, 0, 0, 300, 150);
    Probe* a = new Probe("A", log, 0, 0, 100, 100);
    Probe* b = new Probe("B", log, 100, 0, 100, 100);
    root.impl().addChild(a, 0);
    root.impl().addChild(b, 1);
    auto w = host(&root);
    b->setFocus();
    // Drops the entries made while the tree got its host, so that the log holds only the posted
    // events.
    log.clear();
    HWND h = w->handle();
    PostMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 40));
    PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(150, 40));
    PostMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(250, 120));
    PostMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 30));
    // Five mouse messages were posted, and each one leaves one entry.
    ASSERT_TRUE(pumpUntil([&] { return log.size() >= 5; }));
    // Sent, so that no translation adds characters of its own.
    SendMessageA(h, WM_KEYDOWN, 'Q', 0);
    SendMessageA(h, WM_CHAR, 'q', 0);
    // Positions are relative to the widget hit: window x 150 is x 50 in B, which starts at 100.
    // Keys go to B because it has the focus, not because of the pointer; 81 is 'Q' and 113 is 'q'.
    EXPECT_EQ(log, (Log{"A:2 50 40", "B:3 50 40", "B:4 50 40", "root:5 250 120", "A:9 20 30", "B:key 0 81",
                        "B:key 2 113"}));

    // The hover widget is shared by all windows, so it is cleared before this tree goes away.
    PostMessageA(h, WM_MOUSELEAVE, 0, 0);
    ASSERT_TRUE(pumpUntil([] { return TaviWidget::hoverWidget() == nullptr; }));
}

TEST(HostWindow, NonClientHitTestIsTheRootsAnswer)
{
    Log log;
    Probe root("nc", log, 100, 100, 200, 100);
    auto w = host(&root);
    // The message carries screen positions, and the window stands at (100, 100). So (150, 110) is
    // row 10 of the root, in its caption, and x 295 is column 195, within the last 10 of 200.
    EXPECT_EQ(SendMessageA(w->handle(), WM_NCHITTEST, 0, MAKELPARAM(150, 110)), HTCAPTION);
    EXPECT_EQ(SendMessageA(w->handle(), WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTCLIENT);
    EXPECT_EQ(SendMessageA(w->handle(), WM_NCHITTEST, 0, MAKELPARAM(295, 150)), HTTRANSPARENT);
}

TEST(HostWindow, CloseAsksTheRootAndEndsTheLoop)
{
    Log log;
    Probe root("closing", log, 0, 0, 100, 100);
    pumpFor(0); // drops the quit of an earlier window, so that the loop below ends for this one
    auto w = host(&root);
    root.closable = false;
    // SendMessageA returns only after the window has handled the close, so the refusal can be
    // checked at once.
    SendMessageA(w->handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(w->handle()));
    EXPECT_TRUE(log.empty() || log.back() != "closing:destroy");

    root.closable = true;
    SendMessageA(w->handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w->handle()));
    EXPECT_EQ(log.back(), "closing:destroy");
    // The loop ends only because destroying the window left a quit message; with none waiting,
    // this call would not return.
    EXPECT_EQ(runMessageLoop(), 0);
}

TEST(HostWindow, ARootMovesBetweenHostsAndMayGoFirst)
{
    Log log;
    // On the heap, so that the test can delete it while its second host still exists.
    auto* root = new Probe("moved", log, 0, 0, 120, 80);
    root->impl().addChild(new Probe("child", log, 0, 0, 10, 10), 0);
    auto first = host(root);
    EXPECT_EQ(log, (Log{"moved:provider", "child:provider"}));
    // Hosting the root again takes it away from the first window, which must forget it. Otherwise
    // destroying that window would clear the provider the root now has from the second.
    auto second = host(root);
    EXPECT_EQ(first->root(), nullptr);
    EXPECT_EQ(second->root(), root);
    EXPECT_EQ(root->provider(), second.get());
    first.reset(); // no longer its host: the root keeps the second one
    EXPECT_EQ(root->provider(), second.get());

    delete root; // before its host window
    // The host must drop its pointer when the root dies, as the window is still there and may get
    // messages.
    EXPECT_EQ(second->root(), nullptr);
    second.reset();
    // Empties the message queue for the tests that follow.
    pumpFor(0);
}

TEST(HostWindow, MeasuredTextGrowsWithTheTextAndWrapsInNarrowBounds)
{
    Log log;
    Probe root("measure", log, 0, 0, 50, 50);
    auto w = host(&root);
    auto measure = [&](const char* text, bool singleLine, int boundW) {
        // The same variables carry the bounds in and the measured size out, so they are set anew
        // for each call.
        int cw = boundW, ch = 200;
        w->measureText(text, "微软雅黑", 16, false, false, singleLine, &cw, &ch);
        return std::make_pair(cw, ch);
    };
    auto shortText = measure("安装", true, 1000);
    auto longText = measure("安装游戏安装游戏", true, 1000);
    // The spaces give the text places to wrap: the wide bound keeps it on one line, the 40-pixel
    // one needs several.
    auto unwrapped = measure("安装 游戏 安装 游戏", false, 1000);
    auto wrapped = measure("安装 游戏 安装 游戏", false, 40);
    EXPECT_GT(shortText.first, 0);
    EXPECT_GT(longText.first, shortText.first);
    EXPECT_GT(wrapped.second, unwrapped.second);
    EXPECT_LE(wrapped.first, 40 + 40); // a word wider than the bound sticks out, nothing more
    EXPECT_EQ(measure("安装", true, 1000), shortText); // served again the same
}

TEST(HostWindow, TheWidgetUnderThePointerSetsTheCursor)
{
    Log log;
    // The root's position is also the window's place on the screen, and queryAt adds the same 400
    // and 300 to reach a point inside it.
    Probe root("cursor", log, 400, 300, 300, 100);
    Probe* link = new Probe("link", log, 0, 0, 100, 100);
    Probe* field = new Probe("field", log, 100, 0, 100, 100);
    Probe* odd = new Probe("odd", log, 200, 0, 100, 100);
    root.impl().addChild(link, 0);
    root.impl().addChild(field, 1);
    root.impl().addChild(odd, 2);
    link->setCursor("hand");
    field->setCursor("ibeam");
    odd->setCursor("Hand"); // names are case-sensitive: changes nothing
    auto w = host(&root);
    auto queryAt = [&](int x, int y) {
        // WM_SETCURSOR carries no position, only a hit code and the mouse message, so the real
        // pointer has to be moved for the window to find the widget below it.
        SetCursorPos(400 + x, 300 + y);
        return SendMessageA(w->handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(w->handle()),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    EXPECT_EQ(queryAt(50, 50), TRUE);
    // The system's own cursors are shared, so loading one again gives the same handle and the two
    // can be compared directly.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    EXPECT_EQ(queryAt(150, 50), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_EQ(queryAt(250, 50), TRUE);
    // Still the cursor of the query before: the unknown name is answered with TRUE but sets
    // nothing.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
}
