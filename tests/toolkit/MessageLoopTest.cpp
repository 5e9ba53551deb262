/*
 * Drives the toolkit's message loop and top-level window with real Win32 windows on the test
 * thread, then checks two GDI holders. A loop test posts its messages first and calls
 * runMessageLoop() afterwards; the loop offers each message for a toolkit window to
 * preTranslateMessage, and only those not consumed go on to windowProc. WM_USER + 1 is the stop
 * signal: ProbeWindow answers it with PostQuitMessage, so it has to be posted last. The thread's
 * message queue is shared by the tests.
 */
#include "toolkit/GdiHolders.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

class Environment : public testing::Environment {
public:
    void SetUp() override { registerWindowClass(GetModuleHandleA(nullptr)); }
};
// GoogleTest owns the environment and deletes it, so nothing here may. SetUp runs before the first
// test, when no window of the class exists yet.
const auto* const env = testing::AddGlobalTestEnvironment(new Environment);

// A toolkit window that records which messages were offered to it first.
class ProbeWindow : public simpleGUI::Window {
public:
    ProbeWindow()
    {
        // The returned handle is dropped because passing this as the creation parameter binds
        // window and object. Both vectors are already constructed here, so messages sent during
        // creation can be recorded.
        CreateWindowExA(0, kWindowClassName, "probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                        simpleGUI::moduleInstance, this);
    }
    bool preTranslateMessage(MSG* msg) override
    {
        offered.push_back(msg->message);
        if (msg->message == WM_USER + 1) {
            PostQuitMessage(0);
            return true; // consumed
        }
        return false;
    }
    LRESULT windowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        // System messages are left out, which lets a test compare the whole vector exactly.
        if (msg == WM_USER + 1 || msg == WM_USER + 2)
            dispatched.push_back(msg);
        return Window::windowProc(msg, w, l);
    }
    std::vector<UINT> offered, dispatched;
};

TEST(MessageLoop, ReturnsTheQuitCode)
{
    for (int code : {100, 0, 103}) {
        PostQuitMessage(code);
        EXPECT_EQ(runMessageLoop(), code);
    }
}

TEST(MessageLoop, BindsTheObjectAndOffersMessagesFirst)
{
    ProbeWindow w;
    ASSERT_NE(w.handle(), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(w.handle(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&w));
    PostMessageA(w.handle(), WM_USER + 2, 0, 0);
    PostMessageA(w.handle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(runMessageLoop(), 0);
    EXPECT_NE(std::find(w.offered.begin(), w.offered.end(), WM_USER + 2), w.offered.end());
    EXPECT_EQ(w.dispatched, (std::vector<UINT>{WM_USER + 2})); // +1 was consumed
}

TEST(MessageLoop, ChildMessagesAreOfferedToTheTopLevelWindow)
{
    ProbeWindow w;
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, w.handle(), nullptr,
                                simpleGUI::moduleInstance, nullptr);
    ASSERT_NE(edit, nullptr);
    // The key goes to the edit control's handle, so finding it in w.offered proves the loop went
    // from the child up to its top-level window.
    PostMessageA(edit, WM_KEYDOWN, 'A', 0);
    PostMessageA(w.handle(), WM_USER + 1, 0, 0);
    runMessageLoop();
    EXPECT_NE(std::find(w.offered.begin(), w.offered.end(), static_cast<UINT>(WM_KEYDOWN)), w.offered.end());
}

TEST(MessageLoop, OtherClassesAreDispatchedWithoutPreTranslation)
{
    ProbeWindow w;
    HWND other = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 simpleGUI::moduleInstance, nullptr);
    PostMessageA(other, WM_KEYDOWN, 'B', 0);
    PostMessageA(w.handle(), WM_USER + 1, 0, 0);
    runMessageLoop();
    EXPECT_EQ(std::count(w.offered.begin(), w.offered.end(), static_cast<UINT>(WM_KEYDOWN)), 0);
    // This popup has no parent or owner that would destroy it along with itself.
    DestroyWindow(other);
}

TEST(Window, DestroyingTheObjectClosesItsWindow)
{
    HWND hwnd;
    {
        ProbeWindow w;
        hwnd = w.handle();
        ASSERT_TRUE(IsWindow(hwnd));
    }
    EXPECT_FALSE(IsWindow(hwnd));
    // The base window procedure posted the quit message on WM_DESTROY.
    MSG msg;
    // PM_REMOVE also takes the quit message off the queue, so it can't end a loop run later on
    // this thread.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(GdiHolders, DibSectionIsBottomUpAndCleared)
{
    simpleGUI::DibSection dib(672, 512);
    ASSERT_TRUE(dib.get());
    DIBSECTION info = {};
    ASSERT_EQ(GetObjectA(dib.get(), sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.dsBmih.biBitCount, 32);
    // A positive height means bottom-up rows; a top-down section would report -512.
    EXPECT_EQ(info.dsBmih.biHeight, 512);
    const auto* bytes = static_cast<const unsigned char*>(dib.bits());
    EXPECT_TRUE(std::all_of(bytes, bytes + 672 * 512 * 4, [](unsigned char b) { return b == 0; }));
}

TEST(GdiHolders, FontAndMoveReleaseOnce)
{
    simpleGUI::FontHandle font(-12, true, "宋体", false);
    ASSERT_TRUE(font.get());
    LOGFONTA lf = {};
    GetObjectA(font.get(), sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);

    simpleGUI::GdiObject a(CreateSolidBrush(RGB(1, 2, 3)));
    HGDIOBJ raw = a.get();
    // The move must empty the source, or both destructors would delete the same brush.
    simpleGUI::GdiObject b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
}

} // namespace
