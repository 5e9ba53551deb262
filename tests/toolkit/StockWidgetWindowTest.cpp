// The stock widgets in a real host window under Xvfb, driven with posted
// mouse messages. The X pointer is parked inside the window, away from the
// widgets, so that the window's leave tracking does not cut a posted press.
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "support/MessagePump.h"

#include "toolkit/GdiHolders.h"
#include "toolkit/TaviButton.h"
#include "toolkit/TaviCheckBox.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviHyperlink.h"
#include "toolkit/TaviTextBox.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bands of res/bands.png at row 10: one frame each for a 25-pixel-wide button.
const COLORREF kBand[] = {RGB(0x12, 0x34, 0x56), RGB(0xC8, 0x28, 0x28), RGB(0x28, 0xC8, 0x28),
                          RGB(0x28, 0x28, 0xC8)};

constexpr int kLeft = 100, kTop = 100;

class Root : public TaviWidget {
public:
    Root() : TaviWidget("stock widgets") { setGeometry(kLeft, kTop, 660, 480); }
    LRESULT onWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool*) override
    {
        if (msg == WM_COMMAND)
            commands.push_back({HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    }
    void onDestroy() override {}
    std::vector<std::pair<int, HWND>> commands;
};

struct Hosted {
    Hosted()
    {
        SetCursorPos(kLeft + 650, kTop + 470);
        host = std::make_unique<TaviGUISPWnd>(nullptr, &root, false, false, false, false);
        pumpFor(200); // the pointer's own motion comes and goes first
    }
    template <class W>
    W* add(W* widget)
    {
        return appendChild(&root, widget);
    }
    void post(UINT msg, int x, int y)
    {
        PostMessageA(host->handle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    COLORREF pixel(int x, int y) { return windowtest::backBufferPixel(*host, x, y); }
    bool pixelIs(int x, int y, COLORREF expected) { return bool(windowtest::closeTo(pixel(x, y), expected)); }

    Root root;
    std::unique_ptr<TaviGUISPWnd> host;
};

std::vector<int> rectOf(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST(StockWidgetWindow, PressLeaveReleaseGivesNoClickAndAClearPixelIsNotHit)
{
    Hosted w;
    Recorder rec;
    TaviButton* b = w.add(new TaviButton("bands", "res/bands.png", 20, 20, 25, 50, 4));
    b->setActionCommand("go", &rec);
    b->impl().invalidate();
    ASSERT_TRUE(w.pixelIs(30, 30, kBand[0]));

    w.post(WM_MOUSEMOVE, 30, 30);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonHover; }));
    EXPECT_TRUE(w.pixelIs(30, 30, kBand[1]));
    w.post(WM_LBUTTONDOWN, 30, 30);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonPressed; }));
    EXPECT_TRUE(w.pixelIs(30, 30, kBand[2]));

    // Out, released outside, back in and released again: no click.
    w.post(WM_MOUSEMOVE, 300, 300);
    w.post(WM_LBUTTONUP, 300, 300);
    w.post(WM_MOUSEMOVE, 30, 30);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonHover; }));
    w.post(WM_LBUTTONUP, 30, 30);
    w.post(WM_MOUSEMOVE, 300, 300);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonNormal; }));
    EXPECT_TRUE(rec.commands.empty());

    // Row 45 of the strip is fully transparent: no hover, no press, no click.
    w.post(WM_MOUSEMOVE, 30, 20 + 45);
    w.post(WM_LBUTTONDOWN, 30, 20 + 45);
    w.post(WM_LBUTTONUP, 30, 20 + 45);
    w.post(WM_MOUSEMOVE, 31, 30); // a marker behind them
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonHover; }));
    EXPECT_TRUE(rec.commands.empty());

    w.post(WM_LBUTTONDOWN, 31, 30);
    w.post(WM_LBUTTONUP, 31, 30);
    ASSERT_TRUE(pumpUntil([&] { return !rec.commands.empty(); }));
    EXPECT_EQ(rec.commands, std::vector<std::string>{"go"});
    EXPECT_EQ(b->state(), ButtonHover);
}

TEST(StockWidgetWindow, ClickLockShowsTheDisabledFrameAndFlashingPaintsBothFrames)
{
    Hosted w;
    Recorder rec;
    TaviButton* b = w.add(new TaviButton("bands", "res/bands.png", 20, 20, 25, 50, 4));
    b->setActionCommand("go", &rec);
    b->setMinClickInterval(400);
    w.post(WM_MOUSEMOVE, 30, 30);
    w.post(WM_LBUTTONDOWN, 30, 30);
    w.post(WM_LBUTTONUP, 30, 30);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonDisabled; }));
    EXPECT_TRUE(w.pixelIs(30, 30, kBand[3]));
    w.post(WM_LBUTTONDOWN, 30, 30); // ignored while locked
    w.post(WM_LBUTTONUP, 30, 30);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonNormal; }, 3000));
    EXPECT_TRUE(w.pixelIs(30, 30, kBand[0]));
    EXPECT_EQ(rec.commands.size(), 1u);

    b->setMinClickInterval(0);
    b->startFlash(1, 2, true);
    ASSERT_TRUE(pumpUntil([&] { return w.pixelIs(30, 30, kBand[1]); }, 3000));
    ASSERT_TRUE(pumpUntil([&] { return w.pixelIs(30, 30, kBand[2]); }, 3000));
    w.post(WM_MOUSEMOVE, 30, 30);
    w.post(WM_LBUTTONDOWN, 30, 30);
    w.post(WM_LBUTTONUP, 30, 30);
    ASSERT_TRUE(pumpUntil([&] { return rec.commands.size() == 2; }));
    EXPECT_FALSE(b->isFlashing());
    // Stopping the flash shows frame 0, also under the pointer.
    EXPECT_EQ(b->state(), ButtonNormal);
    EXPECT_TRUE(w.pixelIs(30, 30, kBand[0]));
    pumpFor(700);
    EXPECT_TRUE(w.pixelIs(30, 30, kBand[0]));
}

TEST(StockWidgetWindow, CheckBoxReadsItsNewStateInsideItsListener)
{
    Hosted w;
    Recorder rec;
    auto* box = w.add(new TaviCheckBox(40, 300, "userLicense", "我已阅读并同意"));
    box->setChecked(true);
    box->setActionCommand("ckbUserLisence", &rec);
    std::vector<bool> seen;
    rec.onAction = [&] { seen.push_back(box->isChecked()); };
    EXPECT_EQ(box->height(), 13);
    EXPECT_GT(box->labelWidth(), 0);
    EXPECT_EQ(box->width(), box->labelWidth() + 16);
    // The box is the checked picture's first frame: 13 x 13 at the left.
    EXPECT_EQ(box->drawList()[0].text, "res/check2.png");
    EXPECT_EQ(box->drawList()[1].x, 13 + 3);

    for (int i = 0; i < 2; ++i) {
        w.post(WM_MOUSEMOVE, 45, 305);
        w.post(WM_LBUTTONDOWN, 45, 305);
        w.post(WM_LBUTTONUP, 45, 305);
        ASSERT_TRUE(pumpUntil([&] { return rec.commands.size() == static_cast<size_t>(i + 1); }));
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(box->state(), ButtonHover);
}

TEST(StockWidgetWindow, ADisabledLinkKeepsTheArrowCursor)
{
    Hosted w;
    auto* link = w.add(new TaviHyperlink("用户许可协议"));
    EXPECT_EQ(link->x(), 136);
    EXPECT_EQ(link->y(), 409);
    EXPECT_GT(link->width(), 0);
    EXPECT_LT(link->width(), 120);
    auto queryAt = [&](int x, int y) {
        SetCursorPos(kLeft + x, kTop + y);
        SendMessageA(w.host->handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(w.host->handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(queryAt(140, 413), LoadCursorA(nullptr, IDC_HAND));
    link->setState(ButtonDisabled);
    EXPECT_EQ(queryAt(140, 413), LoadCursorA(nullptr, IDC_ARROW));
    SetCursorPos(kLeft + 650, kTop + 470);
}

TEST(StockWidgetWindow, TextBoxPlacesOneEditInsideItsBorder)
{
    Root root;
    TaviWidget* panel = new TaviWidget("Panel");
    panel->setGeometry(10, 20, 500, 400);
    root.impl().addChild(panel, 0);
    auto* box = new TaviTextBox(panel, L"C:\\游戏");
    EXPECT_EQ(box->parent(), panel);
    EXPECT_EQ(box->editWindow(), nullptr);
    box->setText(L"lost"); // no control yet: nothing happens
    EXPECT_EQ(box->text(), L"");

    // The subtree was built first: the control comes with the host window.
    SetCursorPos(kLeft + 650, kTop + 470);
    auto host = std::make_unique<TaviGUISPWnd>(nullptr, &root, false, false, false, false);
    HWND edit = box->editWindow();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), host->handle());
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(box->text(), L"C:\\游戏");
    auto editRect = [&] {
        RECT r;
        GetWindowRect(edit, &r);
        MapWindowPoints(nullptr, host->handle(), reinterpret_cast<POINT*>(&r), 2);
        return rectOf(r);
    };
    struct Case {
        int x, y, w, h;
        std::vector<int> edit;
    };
    for (const Case& c : {Case{131, 189, 312, 26, {10 + 138, 20 + 196, 298, 12}},
                          Case{0, 0, 312, 27, {10 + 7, 20 + 7, 298, 12}},
                          Case{50, 60, 200, 40, {10 + 64, 20 + 74, 172, 12}}}) {
        box->setGeometry(c.x, c.y, c.w, c.h);
        EXPECT_EQ(editRect(), c.edit) << c.w << "x" << c.h;
    }
    // The box draws a white field with a one-pixel border around the edit.
    simpleGUI::MemoryDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), host->backBuffer());
    EXPECT_EQ(GetPixel(dc.get(), 10 + 50, 20 + 60), RGB(0xBA, 0xC5, 0xCF));
    EXPECT_EQ(GetPixel(dc.get(), 10 + 50 + 199, 20 + 60 + 39), RGB(0xBA, 0xC5, 0xCF));
    EXPECT_EQ(GetPixel(dc.get(), 10 + 52, 20 + 62), RGB(255, 255, 255));
    SelectObject(dc.get(), old);

    // Moving an ancestor leaves the control where it was.
    panel->setGeometry(100, 100, 500, 300);
    EXPECT_EQ(editRect(), (std::vector<int>{10 + 64, 20 + 74, 172, 12}));

    // Moved to another parent of the hosted tree: the same single control, placed anew.
    root.impl().addChild(box, 1);
    EXPECT_EQ(box->editWindow(), edit);
    EXPECT_EQ(editRect(), (std::vector<int>{64, 74, 172, 12}));
    int edits = 0;
    for (HWND c = FindWindowExW(host->handle(), nullptr, L"EDIT", nullptr); c;
         c = FindWindowExW(host->handle(), c, L"EDIT", nullptr))
        ++edits;
    EXPECT_EQ(edits, 1);

    // Another host window takes the tree: one control under it, the typed text kept.
    box->setText(L"保留");
    auto second = std::make_unique<TaviGUISPWnd>(nullptr, &root, false, false, false, false);
    HWND moved = box->editWindow();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GetParent(moved), second->handle());
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(box->text(), L"保留");

    // The first host goes; the control, a child of the second, stays.
    host.reset();
    EXPECT_TRUE(IsWindow(moved));
    std::unique_ptr<TaviWidget> gone = root.removeChild(box);
    gone.reset();
    EXPECT_FALSE(IsWindow(moved));
    second.reset();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

TEST(StockWidgetWindow, TextBoxTextVisibilityFocusCursorAndNotifications)
{
    Hosted w;
    TaviWidget* panel = w.add(new TaviWidget("Panel"));
    panel->setGeometry(0, 0, 660, 480);
    auto* box = new TaviTextBox(panel, nullptr); // appended to a hosted tree: the control at once
    HWND edit = box->editWindow();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(box->text(), L"");

    // Korean is outside the system's code page: the text stays wide.
    for (const std::wstring& text : {std::wstring(300, L'a') + L"z", std::wstring(L"D:\\游戏\\安装"),
                                     std::wstring(L"D:\\\uD55C\uAE00"), std::wstring()}) {
        box->setText(text.c_str());
        EXPECT_EQ(box->text(), text);
    }

    // Typing reaches the root as the edit's change notification.
    w.root.commands.clear();
    SendMessageA(edit, WM_CHAR, 'x', 1);
    EXPECT_EQ(box->text(), L"x");
    ASSERT_FALSE(w.root.commands.empty());
    EXPECT_EQ(w.root.commands.back(), (std::pair<int, HWND>{EN_CHANGE, edit}));

    // Hiding an ancestor does not hide the control; hiding the box does.
    panel->setVisible(false);
    EXPECT_TRUE(IsWindowVisible(edit));
    box->setVisible(false);
    EXPECT_FALSE(IsWindowVisible(edit));
    box->setVisible(true);
    EXPECT_TRUE(IsWindowVisible(edit));
    panel->setVisible(true);

    // A press on the border focuses the edit; the cursor over the box is the I-beam.
    SetFocus(w.host->handle());
    w.root.dispatchMouse(MouseLeftDown, 131 + 2, 189 + 2, MK_LBUTTON);
    EXPECT_EQ(GetFocus(), edit);
    w.root.dispatchMouse(MouseSetCursor, 131 + 2, 189 + 2, HTCLIENT);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
}

} // namespace
