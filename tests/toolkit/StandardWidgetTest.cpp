// The standard frame in a real window on the real skin: its children and
// pictures, cascade placement, the caption band, the exit confirmation
// (answered from another process, tests/support/MessageBoxDriver.cpp), closing while
// closing is disabled, minimising, and its end.
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "support/MessagePump.h"

#include "toolkit/DevLog.h"
#include "toolkit/GdiHolders.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Panel.h"
#include "toolkit/PictureCache.h"
#include "toolkit/PopUpRegistry.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/StandardWidget.h"
#include "toolkit/TaviButton.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using windowtest::backBufferPixel;
using windowtest::closeTo;

using Log = std::vector<std::string>;

// A page control that logs "name:type" for cursor queries and left presses only, so a test can
// compare the whole log without stray moves in it. It claims every mouse event by returning true.
class Probe : public TaviWidget {
public:
    Probe(const char* name, Log& log, int x, int y, int w, int h) : TaviWidget(name), log_(log)
    {
        setGeometry(x, y, w, h);
        setCursor("hand");
    }
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override
    {
        TaviWidget::onMouse(type, x, y, keys);
        if (type == MouseSetCursor || type == MouseLeftDown)
            log_.push_back(std::string(name()) + ":" + std::to_string(type));
        return true;
    }

private:
    Log& log_;
};

// The frame as a subclass builds it: its own content after the frame's
// children, the window last.
class TestFrame : public StandardWidget {
public:
    // The frame's own three children come first, so the panel is child 3 and the bar child 4; the
    // tests index them that way. The probe covers x 0 to 79 and, with the panel at y 60, frame
    // rows 70 to 99.
    TestFrame(const char* title, Log& log) : StandardWidget(title)
    {
        auto* page = appendChild(this, new Panel(60, 660, 300));
        appendChild(page, new Probe("control", log, 0, 10, 80, 30));
        bar = appendChild(this, new ProgressBar(400));
        createWindow();
    }
    // Null until createWindow has made a host.
    HWND window() const { return hostWindow() ? hostWindow()->handle() : nullptr; }
    ProgressBar* bar;
};

// In screen coordinates; all zero if the window is gone.
RECT windowRect(HWND w)
{
    RECT rc = {};
    GetWindowRect(w, &rc);
    return rc;
}

// Takes client coordinates. The messages are posted, not sent, so this returns at once and a later
// loop handles them. A sent click on the close button would block here for as long as the
// confirmation box is open.
void click(HWND w, int x, int y)
{
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// A message box left open would block the test until CTest kills it: after
// the given time this cancels any box of the thread and ends the loop.
class Watchdog {
public:
    // With no window and id 0 the system chooses the timer id, which must be kept for KillTimer.
    // The flag is static because the callback gets no object, so a new watchdog clears the result
    // of the one before: use one at a time.
    explicit Watchdog(unsigned ms)
    {
        fired_ = false;
        id_ = SetTimer(nullptr, 0, ms, expire);
    }
    // After an expiry the timer is already gone and this call merely fails.
    ~Watchdog() { KillTimer(nullptr, id_); }
    static bool fired() { return fired_; }

private:
    // Runs for each top-level window of the thread; returning TRUE continues the enumeration.
    static BOOL CALLBACK cancelBox(HWND w, LPARAM)
    {
        char className[16] = {};
        GetClassNameA(w, className, sizeof className);
        // The system's class name for dialog boxes, message boxes included.
        if (std::string(className) == "#32770")
            PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    static void CALLBACK expire(HWND, UINT, UINT_PTR id, DWORD)
    {
        // A thread timer repeats until killed; this makes it fire once.
        KillTimer(nullptr, id);
        fired_ = true;
        // The box's own modal loop dispatches the timer, so this runs while the box is open. The
        // cancel is posted and handled once the callback has returned.
        EnumThreadWindows(GetCurrentThreadId(), cancelBox, 0);
        // Makes a blocked runMessageLoop return 99, which no test mistakes for the expected 0.
        PostQuitMessage(99);
    }
    static bool fired_;
    UINT_PTR id_;
};
bool Watchdog::fired_ = false;

// Starts zeroed, so if no process was created there is nothing to close.
struct ProcessHandles {
    PROCESS_INFORMATION pi = {};
    ~ProcessHandles()
    {
        if (pi.hThread)
            CloseHandle(pi.hThread);
        if (pi.hProcess)
            CloseHandle(pi.hProcess);
    }
};

// The message-box driver in its own process, started before the box opens.
class BoxAnswer {
public:
    explicit BoxAnswer(const char* answer)
    {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string path = exe;
        path = path.substr(0, path.find_last_of('\\') + 1) + "..\\support\\msgbox_driver.exe";
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        report_ = std::string(temp) + "ondrel-box-" + std::to_string(GetCurrentProcessId()) + ".txt";
        DeleteFileA(report_.c_str());
        std::string command = "\"" + path + "\" answer 提示 " + answer + " \"" + report_ + "\" 10000";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                  &process_.pi) != FALSE;
    }
    ~BoxAnswer() { DeleteFileA(report_.c_str()); }
    bool started() const { return started_; }
    // The driver's exit code (0: it answered a box), after waiting for it.
    DWORD finish()
    {
        if (!started_)
            return 255;
        pumpUntil([&] { return WaitForSingleObject(process_.pi.hProcess, 0) == WAIT_OBJECT_0; }, 15000);
        DWORD code = 255;
        GetExitCodeProcess(process_.pi.hProcess, &code);
        return code;
    }
    // Text, owner window and buttons of the box, one a line.
    std::vector<std::string> report() const
    {
        std::ifstream in(report_, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string report_;
    ProcessHandles process_;
    bool started_ = false;
};

// Collects the development log during each test, so the tests can count frame destructions by the
// lines the destructor writes.
class Frame : public testing::Test {
protected:
    void SetUp() override
    {
        // A quit message left in the queue would end the next message loop at once.
        pumpFor(0);
        setDevLogSink([this](const std::string& line) { devLines.push_back(line); });
    }
    void TearDown() override
    {
        PopUpRegistry& r = PopUpRegistry::instance();
        r.deletePending(r.pendingPopUps());
        r.deleteAllRegistered();
        // The sink captures this fixture, so it has to go before the fixture does. It stays until
        // the popups above are deleted, because their destructors still write to it.
        setDevLogSink(nullptr);
        pumpFor(0); // a closed window's quit message
    }
    // Matches the whole line, line end included, so a frame whose title merely contains the name
    // is not counted.
    int destructorLines(const std::string& name) const
    {
        return static_cast<int>(
            std::count(devLines.begin(), devLines.end(), "StandardWidget " + name + " dectructed.\r\n"));
    }
    Log log;
    Log devLines;
};

// One frame is followed from creation to deletion. It is never registered as a popup, so the
// unique_ptr alone deletes it.
TEST_F(Frame, ButtonsBorderBackgroundAndWindowOfTheFrame)
{
    auto frame = std::make_unique<TestFrame>("安装向导", log);
    const HWND w = frame->window();
    ASSERT_TRUE(w);
    EXPECT_EQ(frame->title(), "安装向导");
    char text[64] = {};
    GetWindowTextA(w, text, sizeof text);
    EXPECT_STREQ(text, "安装向导");

    const std::vector<TaviWidget*>& kids = frame->children();
    ASSERT_EQ(kids.size(), 5u);
    const char* names[] = {"btmin", "btclose", "border", "Panel", "ProgressBar"};
    for (size_t i = 0; i < kids.size(); ++i)
        EXPECT_STREQ(kids[i]->name(), names[i]);
    // The button pictures hold three frames side by side, so one button is 93 / 3 = 31 and 135 / 3
    // = 45 wide. They meet at 584 + 31 = 615 and end at 615 + 45 = 660, the frame's right edge.
    struct Box {
        int x, y, w, h;
    } boxes[] = {{584, 0, 31, 30}, {615, 0, 45, 30}, {0, 0, 660, 480}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kids[i]->x(), boxes[i].x) << names[i];
        EXPECT_EQ(kids[i]->y(), boxes[i].y) << names[i];
        EXPECT_EQ(kids[i]->width(), boxes[i].w) << names[i];
        EXPECT_EQ(kids[i]->height(), boxes[i].h) << names[i];
    }
    // Whole-rectangle hit testing: a fully transparent corner pixel still hits.
    EXPECT_TRUE(kids[1]->hitTest(0, 0));
    EXPECT_FALSE(kids[2]->hitTest(300, 1)) << "the border never takes the mouse";
    // The border: eight nine-slice pieces, no centre.
    ASSERT_EQ(kids[2]->drawList().size(), 8u);
    for (const DrawItem& item : kids[2]->drawList())
        EXPECT_EQ(item.text, "res/border.png");

    // The background: the picture stretched without its edge columns, then at
    // its natural size flush right; no fill below a picture as tall as the frame.
    const std::vector<DrawItem>& bg = frame->drawList();
    ASSERT_EQ(bg.size(), 2u);
    EXPECT_EQ(bg[0].kind, DrawItem::PicturePart);
    EXPECT_EQ((std::vector<int>{bg[0].x, bg[0].y, bg[0].w, bg[0].h, bg[0].srcX, bg[0].srcY, bg[0].srcW, bg[0].srcH}),
              (std::vector<int>{0, 0, 660, 480, 1, 0, 658, 480}));
    // Flush right means x = 660 - 660 = 0 here, as picture and frame are equally wide.
    EXPECT_EQ(bg[1].kind, DrawItem::Picture);
    EXPECT_EQ(bg[1].x, 0);
    EXPECT_EQ(bg[1].y, 0);

    // The window: an app window with a system menu and minimise box, 660 x
    // 480, rounded, its corners see-through and its middle the background.
    const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(w, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    const RECT rc = windowRect(w);
    EXPECT_EQ(rc.right - rc.left, 660);
    EXPECT_EQ(rc.bottom - rc.top, 480);
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // COMPLEXREGION says that the shape is more than one rectangle, as rounded corners need.
    simpleGUI::GdiObject region(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRgn(w, static_cast<HRGN>(region.get())), COMPLEXREGION);
    PictureCache& pictures = PictureCache::instance();
    const TaviGUISPWnd& host = *frame->hostWindow();
    // Magenta is the colour key found in the corner pixels of the border picture.
    EXPECT_EQ(backBufferPixel(host, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(backBufferPixel(host, 659, 479), RGB(255, 0, 255));
    EXPECT_TRUE(closeTo(backBufferPixel(host, 300, 200), pictures.picturePixel("res/bg.jpg", 300, 200)));

    // The progress bar cuts its fill at 288 of 577 columns.
    const COLORREF emptyLeft = backBufferPixel(host, 39 + 100, 405), emptyRight = backBufferPixel(host, 39 + 400, 405);
    // 577 * 500 / 1000 is 288.5, cut to 288, so columns 0 to 287 are filled. With the bar at x 39
    // the last filled one is window column 326. Row 405 is row 5 of a bar placed at y 400. The
    // colours of the empty track had to be read before this call.
    frame->bar->setProgress(1000, 500);
    const uint32_t fill = pictures.picturePixel("res/progress.png", 100, 5);
    EXPECT_FALSE(closeTo(emptyLeft, fill));
    EXPECT_TRUE(closeTo(backBufferPixel(host, 39 + 100, 405), fill));
    EXPECT_TRUE(closeTo(backBufferPixel(host, 39 + 287, 405), pictures.picturePixel("res/progress.png", 287, 5)));
    EXPECT_EQ(backBufferPixel(host, 39 + 400, 405), emptyRight) << "the track past the fill stays as it was";

    // The system's tracking limits, with the frame's minimum on top.
    MINMAXINFO info = {};
    SendMessageA(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 100);
    EXPECT_EQ(info.ptMinTrackSize.y, 50);
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(info.ptMaxSize.x, work.right - work.left);

    // Taller than the picture: the colour of its bottom-right pixel fills the rest.
    frame->setGeometry(rc.left, rc.top, 660, 600);
    // The top byte is alpha, which the fill colour does not carry.
    const uint32_t below = pictures.picturePixel("res/bg.jpg", 659, 479) & 0xFFFFFF;
    const std::vector<DrawItem>& tall = frame->drawList();
    ASSERT_EQ(tall.size(), 3u);
    EXPECT_EQ(tall[1].kind, DrawItem::FillRect);
    // The fill begins below the 480 rows of the picture and covers the remaining 600 - 480 = 120.
    EXPECT_EQ((std::vector<int>{tall[1].x, tall[1].y, tall[1].w, tall[1].h}), (std::vector<int>{0, 480, 660, 120}));
    EXPECT_EQ(tall[1].colour, below);
    EXPECT_TRUE(closeTo(backBufferPixel(host, 300, 550), below));
    EXPECT_EQ(kids[2]->height(), 600);
    EXPECT_EQ(kids[1]->x(), 615);

    frame.reset();
    // Exactly one line: nothing else in this test may write to the development log.
    ASSERT_EQ(devLines.size(), 1u);
    EXPECT_EQ(devLines[0], u8"StandardWidget 安装向导 dectructed.\r\n");
}

// Calling createWindow again on a living frame moves it to a new window; the old window's
// destruction must not look like the end of the program.
TEST_F(Frame, ASecondWindowReplacesTheFirstAndTheProgramGoesOn)
{
    auto frame = std::make_unique<TestFrame>("安装向导", log);
    const HWND first = frame->window();
    ASSERT_TRUE(first);
    frame->createWindow();
    const HWND second = frame->window();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(IsWindow(first)) << "the earlier window is deleted";
    // Looks for a quit message alone, leaving other messages queued.
    MSG quit;
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "nothing ends the loop";
    // The frame lives on in the new window.
    EXPECT_EQ(frame->hostWindow()->root(), frame.get());
    char text[64] = {};
    GetWindowTextA(second, text, sizeof text);
    EXPECT_STREQ(text, "安装向导");
    EXPECT_TRUE(closeTo(backBufferPixel(*frame->hostWindow(), 300, 200),
                        PictureCache::instance().picturePixel("res/bg.jpg", 300, 200)));
    frame.reset();
    EXPECT_FALSE(IsWindow(second));
}

TEST_F(Frame, CascadesWhileFramesExistAndIsCentredAgainAfterADeletion)
{
    // Centred in the full-screen client area: on one 1920 wide, x is (1920 - 660) / 2 = 630 and
    // the second frame starts at 658.
    const int x0 = (GetSystemMetrics(SM_CXFULLSCREEN) - 660) / 2;
    const int y0 = (GetSystemMetrics(SM_CYFULLSCREEN) - 480) / 2;
    auto first = std::make_unique<TestFrame>("first", log);
    auto second = std::make_unique<TestFrame>("second", log);
    RECT a = windowRect(first->window()), b = windowRect(second->window());
    EXPECT_EQ(a.left, x0);
    EXPECT_EQ(a.top, y0);
    EXPECT_EQ(b.left, x0 + 28);
    EXPECT_EQ(b.top, y0 + 25);
    // Deleting one frame restarts the cascade although the first still stands at the centre, so
    // the third lands exactly on top of it.
    second.reset();
    auto third = std::make_unique<TestFrame>("third", log);
    RECT c = windowRect(third->window());
    EXPECT_EQ(c.left, x0);
    EXPECT_EQ(c.top, y0);
}

TEST_F(Frame, TheCaptionBandDragsOnlyOverEmptyBackground)
{
    auto frame = std::make_unique<TestFrame>("caption", log);
    const HWND w = frame->window();
    const RECT rc = windowRect(w);
    // Points are relative to the window; its screen origin is added when sending, because
    // WM_NCHITTEST carries screen coordinates. The caption band is rows 0 to 139. At the left edge
    // x 2 is in the border band and x 4 is already outside it.
    struct Case {
        int x, y;
        LRESULT code;
        const char* what;
    } cases[] = {
        {300, 30, HTCAPTION, "empty background"},
        {300, 139, HTCAPTION, "the band's last row"},
        {300, 140, HTCLIENT, "below the band"},
        {300, 300, HTCLIENT, "the page area"},
        {400, 80, HTCAPTION, "a page's empty area"},
        {20, 80, HTCLIENT, "a page's control"},
        {600, 10, HTCLIENT, "the minimise button"},
        {640, 10, HTCLIENT, "the close button"},
        {2, 60, HTCLIENT, "the left border band"},
        {300, 3, HTCLIENT, "the top border band"},
        {657, 60, HTCLIENT, "the right border band"},
        {4, 60, HTCAPTION, "just inside the band"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(rc.left + c.x, rc.top + c.y)), c.code) << c.what;

    // The set-cursor query in the border band never reaches the control.
    frame->dispatchMouse(MouseSetCursor, 2, 80, HTCLIENT);
    // The point (2, 80) is inside the control's rectangle too, so without the band the control
    // would have logged the query.
    EXPECT_TRUE(log.empty());
    frame->dispatchMouse(MouseSetCursor, 20, 80, HTCLIENT);
    frame->dispatchMouse(MouseLeftDown, 2, 80, MK_LBUTTON);
    // The numbers are the event types: 10 the cursor query at x 20, 3 the press at x 2.
    EXPECT_EQ(log, (Log{"control:10", "control:3"})) << "only the cursor query stops at the band";
}

TEST_F(Frame, CancelKeepsTheFrameAndOkClosesReleasesAndEndsTheLoopWithZero)
{
    // A plain new: once released, the frame is deleted through the registry, so no smart pointer
    // may own it.
    auto* frame = new TestFrame("closing", log);
    const HWND w = frame->window();
    {
        BoxAnswer cancel("cancel");
        ASSERT_TRUE(cancel.started());
        Watchdog dog(15000);
        // Returns only after the box is closed, by the driver or, after 15 s, by the watchdog.
        frame->requestClose();
        EXPECT_FALSE(Watchdog::fired());
        EXPECT_EQ(cancel.finish(), 0u);
        // Read after finish, when the driver has exited and its report is complete.
        const std::vector<std::string> box = cancel.report();
        ASSERT_EQ(box.size(), 3u);
        EXPECT_EQ(box[0], "真的要退出安装吗？");
        EXPECT_EQ(box[1], std::to_string(reinterpret_cast<uintptr_t>(w))) << "owned by the frame's window";
        EXPECT_EQ(box[2], "ok cancel ");
    }
    // Gives a wrongly posted close or a timer expiry time to act before the frame is checked.
    pumpFor(100);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(PopUpRegistry::instance().pendingPopUps().empty());

    // OK from the close button itself, inside the window's own message.
    BoxAnswer ok("ok");
    ASSERT_TRUE(ok.started());
    Watchdog dog(15000);
    click(w, 630, 10);
    // The click is handled in this loop, and the box runs its own loop inside that handler. After
    // OK the frame may already be deleted when this returns, so below only the window handle is
    // used, not the frame.
    EXPECT_EQ(runMessageLoop(), 0);
    EXPECT_FALSE(Watchdog::fired());
    EXPECT_EQ(ok.finish(), 0u);
    EXPECT_FALSE(IsWindow(w));
    // Released, then deleted by the timer or, as here after the loop, by the program.
    PopUpRegistry& registry = PopUpRegistry::instance();
    // If the timer came first the pending set is empty and this does nothing; either way the count
    // is 1.
    registry.deletePending(registry.pendingPopUps());
    EXPECT_EQ(destructorLines("closing"), 1);
}

TEST_F(Frame, WithClosingDisabledNeitherButtonNorSystemNorRequestCloses)
{
    auto* frame = new TestFrame("locked", log);
    const HWND w = frame->window();
    frame->setCloseEnabled(false);
    // The cast relies on child 1 being the close button.
    auto* closeButton = static_cast<TaviButton*>(frame->children()[1]);
    EXPECT_EQ(closeButton->state(), ButtonDisabled);
    EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_MINIMIZEBOX);
    {
        Watchdog dog(5000); // a box here would be a failure
        // Four ways to close: this one runs at once, while the next three are posted and handled
        // during the 300 ms of pumping.
        frame->requestClose();
        PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); // Alt+F4
        PostMessageA(w, WM_CLOSE, 0, 0);
        click(w, 630, 10);
        pumpFor(300);
        EXPECT_FALSE(Watchdog::fired());
    }
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(PopUpRegistry::instance().pendingPopUps().empty());

    // Enabled again, a close from the system needs no confirmation.
    frame->setCloseEnabled(true);
    EXPECT_EQ(closeButton->state(), ButtonNormal);
    // If the system's close asked for confirmation after all, this would cancel the box and the
    // check on fired would fail.
    Watchdog dog(5000);
    PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(w); }));
    EXPECT_FALSE(Watchdog::fired());
    ASSERT_TRUE(pumpUntil([&] { return destructorLines("locked") == 1; }, 3000)) << "the registry's timer deletes it";
}

// Geometry and a background pixel are noted before minimising and compared after restoring, so a
// layout or repaint at the minimised size would show.
TEST_F(Frame, TheMinimiseButtonMinimisesAndRestoringShowsTheFrameUnchanged)
{
    auto frame = std::make_unique<TestFrame>("minimise", log);
    const HWND w = frame->window();
    const RECT before = windowRect(w);
    const COLORREF middle = backBufferPixel(*frame->hostWindow(), 300, 200);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_FALSE(frame->isMaximized());
    click(w, 600, 10);
    // The click is only posted, so the state changes while pumping.
    ASSERT_TRUE(pumpUntil([&] { return frame->isMinimized(); }));
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    ASSERT_TRUE(pumpUntil([&] { return !frame->isMinimized(); }));
    const RECT after = windowRect(w);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(frame->width(), 660);
    EXPECT_EQ(frame->height(), 480);
    EXPECT_EQ(backBufferPixel(*frame->hostWindow(), 300, 200), middle);
    EXPECT_EQ(frame->children()[0]->x(), 584);
}

TEST_F(Frame, MaximisedByTheSystemItHasNoBorderBandAndTheOtherBorderPicture)
{
    auto frame = std::make_unique<TestFrame>("maximised", log);
    const HWND w = frame->window();
    ShowWindow(w, SW_MAXIMIZE);
    // Waits for the new width as well as the state, since the checks below need the children laid
    // out at the maximised size.
    ASSERT_TRUE(pumpUntil([&] { return frame->isMaximized() && frame->width() > 660; }));
    const std::vector<DrawItem>& border = frame->children()[2]->drawList();
    ASSERT_FALSE(border.empty());
    EXPECT_EQ(border[0].text, "res/border2.png");
    EXPECT_EQ(frame->children()[2]->width(), frame->width());
    const RECT rc = windowRect(w);
    // The same place, 2 right and 60 down, gives HTCLIENT in a frame that is not maximised.
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 2, rc.top + 60)), HTCAPTION)
        << "no border band while maximised";
    ShowWindow(w, SW_RESTORE);
    // Restoring has to bring back both the 660 width and the normal border picture.
    ASSERT_TRUE(pumpUntil([&] { return !frame->isMaximized() && frame->width() == 660; }));
    EXPECT_EQ(frame->children()[2]->drawList()[0].text, "res/border.png");
}

} // namespace
