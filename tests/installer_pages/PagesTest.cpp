// The four wizard pages in a real skinned frame under Xvfb, laid out as the
// main window lays them out, driven with posted mouse messages and by text
// set into the path box's native edit. Each page leaves a screenshot in
// screens/ of this build folder. The X pointer is parked inside the frame,
// away from the widgets, so that leave tracking does not cut a posted press.
#include "support/DialogWindow.h"
#include "support/MessagePump.h"

#include "installer/setup/InstallManager.h"
#include "installer/wizard/CarouselFade.h"
#include "installer/wizard/FallbackFontFamily.h"
#include "installer/wizard/FinishPage.h"
#include "installer/wizard/InstallPage.h"
#include "installer/wizard/OptionPage.h"
#include "installer/wizard/WelcomePage.h"
#include "platform/TextConversion.h"
#include "toolkit/GdiHolders.h"
#include "toolkit/GdiplusHolders.h"
#include "toolkit/Panel.h"
#include "toolkit/PictureCache.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/StandardWidget.h"
#include "toolkit/StepsPanel.h"
#include "toolkit/TaviCheckBox.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviHyperlink.h"
#include "toolkit/TaviTextBox.h"
#include "toolkit/TaviTextButton.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The same source is built in two variants told apart by this macro's text. In the "full" one
// every fixture test except TooLittleSpaceKeepsTheNewFolderButBlocksNext skips itself, and in the
// other that test is the one that skips. TitleFont has no check and runs in both.
const bool kFullDisk = std::strcmp(ONDREL_PAGES_VARIANT, "full") == 0;

class Environment : public testing::Environment {
public:
    void SetUp() override { registerWindowClass(GetModuleHandleA(nullptr)); }
};
// Initialising this constant registers the environment before the tests run, so the window class
// exists when the first Wizard calls createWindow. GoogleTest owns the object from here on and
// deletes it.
const auto* const env = testing::AddGlobalTestEnvironment(new Environment);

// Keeps the commands in the order they arrive, so a test can check which buttons fired and also in
// what sequence.
struct Recorder : TaviActionListener {
    void actionPerformed(const char* command) override { commands.push_back(command); }
    std::vector<std::string> commands;
};

// The main window's arrangement of the wizard, bottom to top: finish page,
// install page, the frame's own children, welcome page, steps, option page,
// logo. Path-box notifications go to the option page as the main window
// hands them on.
class Wizard : public StandardWidget {
public:
    // add() puts a widget on top of those already there, while addChild with index 0 pushes it
    // below them all. Finish goes in at 0 after install and so ends up under it. The welcome page
    // is the one page left visible.
    explicit Wizard(Recorder& rec) : StandardWidget("Vormel安装")
    {
        welcome = add(new WelcomePage(660, 480, &rec));
        const std::string names[3] = {"欢迎", "下载安装", "完成"};
        steps = add(new StepsPanel(names, 660));
        option = add(new OptionPage(&rec, 660, 480));
        option->setVisible(false);
        install = new InstallPage(660, 480);
        impl().addChild(install, 0);
        install->setVisible(false);
        finish = new FinishPage(660, 480);
        impl().addChild(finish, 0);
        finish->setVisible(false);
        auto* logo = add(new Panel(0, 660, 480));
        logo->impl().addPicture("logo", 13, 16);
        createWindow();
        show();
    }
    // An edit control reports to its parent with WM_COMMAND, with the notification code in the
    // high word of wParam and its handle in lParam. This is the road by which
    // OptionPageTest::type() reaches the path check. The message still goes on to the base class
    // afterwards.
    LRESULT onWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override
    {
        if (msg == WM_COMMAND)
            option->onPathEdit(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return StandardWidget::onWindowMessage(msg, wParam, lParam, handled);
    }
    void showOnly(TaviWidget* page)
    {
        for (TaviWidget* p : std::initializer_list<TaviWidget*>{welcome, option, install, finish})
            p->setVisible(p == page);
        // The steps the main window shows with the page.
        const int step = page == install ? 1 : page == finish ? 2 : 0;
        // The panel moves one step at a time, so the loops walk to the wanted one, and at most one
        // of them runs. From finish (2) to option (0), for example, previous() is called twice.
        // Welcome and option share step 0.
        while (steps->currentStep() < step)
            steps->next();
        while (steps->currentStep() > step)
            steps->previous();
        // The welcome test reads the back buffer straight after showOnly without pumping messages,
        // so the repaint asked for here has to be done by then.
        impl().invalidate();
    }
    HWND window() const { return hostWindow()->handle(); }

    template <class W>
    W* add(W* w)
    {
        // The child count is taken before the insertion, so it is the index just past the topmost
        // child.
        impl().addChild(w, static_cast<int>(children().size()));
        return w;
    }

    WelcomePage* welcome;
    StepsPanel* steps;
    OptionPage* option;
    InstallPage* install;
    FinishPage* finish;
};

// An unset variable reads as an empty string, because building a std::string from a null pointer
// is undefined.
std::string envVar(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Wine maps drive Z: to the root of the Unix file system, so an absolute path needs only its
// slashes turned and the drive put in front: /build/x becomes Z:\build\x.
std::string windowsPath(std::string linuxPath)
{
    for (char& c : linuxPath)
        if (c == '/')
            c = '\\';
    return "Z:" + linuxPath;
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file that cannot be opened gives no lines, and the newline at the end adds no empty one.
// Callers can therefore poll for three lines while the probe has not yet created its report, or
// has created it and not yet filled it.
std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// What the screen shows of the window, as a PNG under screens/.
void screenshot(HWND window, const char* name)
{
    // The window reaches the X screen a little after the back buffer.
    GdiFlush();
    pumpFor(300);
    const std::string dir = windowsPath(envVar("ONDREL_BINARY_DIR")) + "\\tests\\installer_pages\\screens";
    CreateDirectoryA(dir.c_str(), nullptr);
    RECT r = {};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    simpleGUI::MemoryDC dc(CreateCompatibleDC(screen));
    simpleGUI::GdiObject bitmap(CreateCompatibleBitmap(screen, w, h));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    BitBlt(dc.get(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI+ must not be given a bitmap that is still selected into a device context, so the old one
    // goes back in before the conversion below.
    SelectObject(dc.get(), old);
    ReleaseDC(nullptr, screen);
    Gdiplus::GpBitmap* image = nullptr;
    using namespace Gdiplus::DllExports;
    if (GdipCreateBitmapFromHBITMAP(static_cast<HBITMAP>(bitmap.get()), nullptr, &image) != Gdiplus::Ok)
        return;
    simpleGUI::GdiplusBitmap holder(image);
    // GDI+ chooses the file format by the class id of the encoder. The .png ending of the name has
    // no say in it.
    const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    // Folder and name are widened one char at a time, which gives the right path for ASCII text
    // only.
    const std::wstring file = std::wstring(dir.begin(), dir.end()) + L"\\" +
                              std::wstring(name, name + std::strlen(name)) + L".png";
    GdipSaveImageToFile(image, file.c_str(), &png, nullptr);
}

// Each test gets a wizard of its own, but InstallManager is one instance for the whole process. A
// test that changes its state, path or parameters has to allow for what the next test will find
// there.
class Pages : public testing::Test {
protected:
    void SetUp() override
    {
        PictureCache::instance();
        wizard = std::make_unique<Wizard>(rec);
        RECT r = {};
        GetWindowRect(wizard->window(), &r);
        // The same point, (650, 470) in the 660 by 480 frame, is where click() ends its moves, so
        // the real pointer and the posted ones agree on where the mouse rests.
        SetCursorPos(r.left + 650, r.top + 470);
        pumpFor(200); // the pointer's own motion comes and goes first
    }
    void TearDown() override
    {
        wizard.reset();
        // A quit message left in the queue would reach the next test, where pressAndQuit() would
        // take it for the answer to its own click.
        pumpFor(0); // the closed window's quit message
    }

    void post(UINT msg, int x, int y)
    {
        PostMessageA(wizard->window(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    // Only queues the messages: nothing is pressed until the test pumps. The move comes first so
    // that the widget under the point has the mouse before the button goes down, and the last one
    // takes the mouse off it again.
    void click(int x, int y)
    {
        post(WM_MOUSEMOVE, x, y);
        post(WM_LBUTTONDOWN, x, y);
        post(WM_LBUTTONUP, x, y);
        post(WM_MOUSEMOVE, 650, 470);
    }
    // Lets posted clicks arrive: a move to the parking place marks the end.
    void settle() { pumpFor(150); }
    // Reads the frame's back buffer and not the screen, so the answer does not depend on when X
    // shows the window. A bitmap can be selected into only one device context at a time, so it is
    // taken out again before returning.
    COLORREF pixel(int x, int y)
    {
        simpleGUI::MemoryDC dc(CreateCompatibleDC(nullptr));
        HGDIOBJ old = SelectObject(dc.get(), wizard->hostWindow()->backBuffer());
        COLORREF c = GetPixel(dc.get(), x, y);
        SelectObject(dc.get(), old);
        return c;
    }
    // Compares channel by channel, with b laid out like a COLORREF, red in the lowest byte.
    // 0xB25C00 is thus red 0, green 92, blue 178, and a tolerance of 40 accepts red up to 40,
    // green 52 to 132 and blue 138 to 218.
    static bool closeTo(COLORREF a, uint32_t b, int tolerance)
    {
        return std::abs(GetRValue(a) - static_cast<int>(b & 0xFF)) <= tolerance &&
               std::abs(GetGValue(a) - static_cast<int>((b >> 8) & 0xFF)) <= tolerance &&
               std::abs(GetBValue(a) - static_cast<int>((b >> 16) & 0xFF)) <= tolerance;
    }

    // The wizard's pages hold a pointer to the recorder. Members are destroyed in reverse order,
    // so declaring it first keeps it alive longer than the wizard.
    Recorder rec;
    std::unique_ptr<Wizard> wizard;
};

// ---------------------------------------------------------------- welcome

TEST_F(Pages, WelcomeLayoutTitleAndPictures)
{
    if (kFullDisk)
        GTEST_SKIP();
    WelcomePage* page = wizard->welcome;
    const std::vector<TaviWidget*>& kids = page->children();
    // Fatal on a wrong count, because the checks below index the list.
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_NE(dynamic_cast<TaviHyperlink*>(kids[0]), nullptr);
    EXPECT_EQ(kids[1], page->customInstallButton());
    EXPECT_EQ(kids[2], page->oneKeyButton());
    EXPECT_EQ(kids[3], page->licenceBox()) << "the licence box comes last";
    EXPECT_EQ(kids[0]->x(), 136);
    EXPECT_EQ(kids[0]->y(), 409);
    EXPECT_TRUE(page->licenceBox()->isChecked());
    EXPECT_EQ(page->customInstallButton()->cursor(), "hand");

    const std::vector<DrawItem>& items = page->drawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "TaviCharacter");
    EXPECT_EQ(items[0].x, 95);
    EXPECT_EQ(items[0].y, 134);
    EXPECT_EQ(items[1].text, "res/oneKeyShadow.png");
    EXPECT_EQ(items[1].x, 291);
    EXPECT_EQ(items[1].y, 302);

    // Nine characters and the terminating zero: 340 x 32, drawn at (291, 188).
    Gdiplus::GpBitmap* title = page->titleBitmap();
    ASSERT_NE(title, nullptr);
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(title, &w);
    Gdiplus::DllExports::GdipGetImageHeight(title, &h);
    EXPECT_EQ(w, 340u);
    EXPECT_EQ(h, 32u);
    int blue = 0, outside = 0;
    // Scans every second column of an area somewhat larger than the title. Matching pixels to the
    // left of, above or below the title's place count as outside. The tolerance is wide so that
    // smoothed glyph edges still count.
    for (int y = 180; y < 230; ++y)
        for (int x = 280; x < 660; x += 2) {
            const COLORREF c = pixel(x, y);
            const bool titleBlue = closeTo(c, 0xB25C00, 40);
            if (titleBlue && x >= 291 && y >= 188 && y < 220)
                ++blue;
            else if (titleBlue)
                ++outside;
        }
    EXPECT_GT(blue, 40) << "the title is drawn in its blue";
    EXPECT_EQ(outside, 0) << "and nowhere else";
    // The title bitmap is the same object on later paints.
    wizard->impl().invalidate();
    EXPECT_EQ(page->titleBitmap(), title);
    screenshot(wizard->window(), "welcome");

    // Hidden, the page draws no title.
    wizard->showOnly(wizard->finish);
    int stillBlue = 0;
    // Row 204 is the middle of the 32-pixel title that starts at 188, so it would cross the glyphs
    // if they were still drawn.
    for (int x = 291; x < 560; ++x)
        stillBlue += closeTo(pixel(x, 204), 0xB25C00, 40);
    EXPECT_EQ(stillBlue, 0);
}

TEST_F(Pages, LicenceBoxGatesBothInstallButtons)
{
    if (kFullDisk)
        GTEST_SKIP();
    WelcomePage* page = wizard->welcome;
    click(36, 414); // the licence box
    settle();
    ASSERT_FALSE(page->licenceBox()->isChecked());
    EXPECT_EQ(page->oneKeyButton()->state(), ButtonDisabled);
    EXPECT_EQ(page->customInstallButton()->state(), ButtonDisabled);
    screenshot(wizard->window(), "welcome-unchecked");
    // A click that must do nothing leaves no event to wait for. The test therefore lets the queue
    // run for a fixed time and then checks that no command came. The same two clicks are repeated
    // below with the box ticked, which shows that the points do hit the buttons.
    click(380, 280); // one-key
    click(580, 415); // custom
    settle();
    EXPECT_TRUE(rec.commands.empty());

    click(36, 414);
    settle();
    ASSERT_TRUE(page->licenceBox()->isChecked());
    EXPECT_EQ(page->oneKeyButton()->state(), ButtonNormal);
    EXPECT_EQ(page->customInstallButton()->state(), ButtonNormal);
    click(380, 280);
    click(580, 415);
    ASSERT_TRUE(pumpUntil([&] { return rec.commands.size() == 2; }));
    EXPECT_EQ(rec.commands, (std::vector<std::string>{"btnOneKeyInstall", "btnCustomInstall"}));
}

TEST_F(Pages, LicenceLinkOpensTheConfiguredAddressMaximised)
{
    if (kFullDisk)
        GTEST_SKIP();
    // The configured address is the probe program; it reports how it was started.
    const std::string report = windowsPath(envVar("ONDREL_BINARY_DIR")) + "\\tests\\installer_pages\\page_probe.exe.txt";
    // A report from an earlier run would satisfy the wait below before the link had been opened.
    DeleteFileA(report.c_str());
    click(145, 414);
    ASSERT_TRUE(pumpUntil([&] { return exists(report) && lines(report).size() == 3; }, 15000));
    // The probe's third line is the show command it was started with.
    EXPECT_EQ(lines(report)[2], std::to_string(SW_SHOWMAXIMIZED));
    // The link lies beside the licence box, so this makes sure that a click on it neither unticks
    // the box nor fires an install button.
    EXPECT_TRUE(wizard->welcome->licenceBox()->isChecked());
    EXPECT_EQ(wizard->welcome->oneKeyButton()->state(), ButtonNormal);
    EXPECT_TRUE(rec.commands.empty());
    DeleteFileA(report.c_str());
}

TEST(TitleFont, FirstInstalledFamilyOfTheList)
{
    // The first name is not installed, so a family can only come from going on to the second. With
    // no match at all, family() is null, and the built-in list must find something on the test
    // machine.
    const wchar_t* fallback[] = {L"No Such Family 1", L"黑体"};
    EXPECT_NE(FallbackFontFamily(fallback, 2).family(), nullptr);
    const wchar_t* none[] = {L"No Such Family 1", L"No Such Family 2"};
    EXPECT_EQ(FallbackFontFamily(none, 2).family(), nullptr);
    EXPECT_NE(FallbackFontFamily().family(), nullptr);
}

// ----------------------------------------------------------------- option

class OptionPageTest : public Pages {
protected:
    void SetUp() override
    {
        Pages::SetUp();
        wizard->showOnly(wizard->option);
        edit = wizard->option->pathBox()->editWindow();
        ASSERT_NE(edit, nullptr);
    }
    // As if typed: the edit reports the change to the frame at once.
    void type(const char* text) { SetWindowTextA(edit, text); }
    void type(const wchar_t* text) { SetWindowTextW(edit, text); }
    // The page's paths are wide; the table's are the system's narrow text.
    static std::string narrow(const std::wstring& text) { return wideToSystem(text.c_str()); }
    std::string installPath() const { return narrow(InstallManager::instance().getInstallPath()); }
    std::string warning() const
    {
        TaviTextField* w = wizard->option->warningLabel();
        return w->isVisible() ? w->text() : "";
    }
    HWND edit = nullptr;
};

TEST_F(OptionPageTest, LayoutLabelsAndCheckBoxes)
{
    if (kFullDisk)
        GTEST_SKIP();
    OptionPage* page = wizard->option;
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_TRUE(page->pathBox()->text() == InstallManager::instance().getInstallPath());
    EXPECT_EQ(page->neededSpaceLabel()->text(), "所需磁盘空间：1000 MB");
    const std::string free = page->freeSpaceLabel()->text();
    EXPECT_EQ(free.rfind("可用磁盘空间：", 0), 0u);
    EXPECT_EQ(free.substr(free.size() - 3), " GB") << free;
    EXPECT_FALSE(page->warningLabel()->isVisible());

    struct Box {
        const char* name;
        int x, y;
        bool checked;
    } boxes[] = {{"desktopicon", 131, 259, true},
                 {"quicklaunchicon", 131, 287, false},
                 {"hdtexture", 331, 259, true},
                 {"extra", 331, 287, true}};
    ASSERT_EQ(page->checkBoxes().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        TaviCheckBox* b = page->checkBoxes()[i];
        EXPECT_EQ(b->name(), boxes[i].name);
        EXPECT_EQ(b->x(), boxes[i].x) << boxes[i].name;
        EXPECT_EQ(b->y(), boxes[i].y) << boxes[i].name;
        EXPECT_EQ(b->isChecked(), boxes[i].checked) << boxes[i].name;
        EXPECT_EQ(b->parent(), page);
    }
    screenshot(wizard->window(), "options");

    // Hiding the page hides the native edit with it.
    wizard->showOnly(wizard->welcome);
    EXPECT_FALSE(IsWindowVisible(edit));
}

TEST_F(OptionPageTest, EditCheckTable)
{
    if (kFullDisk)
        GTEST_SKIP();
    InstallManager& manager = InstallManager::instance();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string relativeBase = std::string(temp) + "ondrel-pages";
    CreateDirectoryA(relativeBase.c_str(), nullptr);
    CreateDirectoryA((relativeBase + "\\games").c_str(), nullptr);
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    SetCurrentDirectoryA(relativeBase.c_str());

    const char* invalid = "该目录为无效路径，请重新选择其他路径";
    struct Case {
        const char* text;
        const char* installPath; // null: unchanged
        bool valid;
    } cases[] = {
        {"C:", "C:\\vormelplay", true},
        {"C:\\", "C:\\", true},
        {"C:\\games", "C:\\games", true},
        {"C:x", nullptr, false},
        {"games", nullptr, false},
        {"C:\\a*b", nullptr, false},
        {"C:\\a?b", nullptr, false},
        {"C:\\<a>", nullptr, false},
        {"C:\\a|b", nullptr, false},
        {"C:\\a/b", nullptr, false},
        {"C:\\a\" -startGame true", nullptr, false},
        {"Q:\\games", nullptr, false}, // no such drive
        {"games\\x", nullptr, false},  // relative: refused although the current folder has games
        {"nothere\\x", nullptr, false},
        {"C:\\游戏 目录", "C:\\游戏 目录", true},
    };
    for (const Case& c : cases) {
        type("C:\\start");
        ASSERT_EQ(installPath(), "C:\\start");
        type(c.text);
        EXPECT_EQ(narrow(wizard->option->pathBox()->text()), c.text) << "the box keeps what was typed";
        EXPECT_EQ(installPath(), c.installPath ? c.installPath : "C:\\start") << c.text;
        EXPECT_EQ(warning(), c.valid ? "" : invalid) << c.text;
        EXPECT_EQ(wizard->option->nextButton()->state(), c.valid ? ButtonNormal : ButtonDisabled) << c.text;
        if (std::strcmp(c.text, "C:x") == 0)
            screenshot(wizard->window(), "options-invalid");
    }
    SetCurrentDirectoryA(cwd);

    // Characters that the system's code page lacks (Korean under 936) are
    // a folder as any other; the drive that must exist is C:.
    type(L"C:\\\uACBD\uB85C");
    EXPECT_TRUE(manager.getInstallPath() == L"C:\\\uACBD\uB85C");
    EXPECT_EQ(warning(), "");
    EXPECT_EQ(wizard->option->nextButton()->state(), ButtonNormal);
    type(L"C:\\\uACBD\uB85C?");
    EXPECT_TRUE(manager.getInstallPath() == L"C:\\\uACBD\uB85C");
    EXPECT_EQ(warning(), invalid);

    // A folder is bounded where it enters: the game's files must fit below
    // it. The longest is taken; one character more is refused.
    const std::string longest = "C:\\" + std::string(215, 'a');
    type(longest.c_str());
    EXPECT_EQ(installPath(), longest);
    EXPECT_EQ(warning(), "");
    type((longest + "b").c_str());
    EXPECT_EQ(installPath(), longest);
    EXPECT_EQ(warning(), "该目录路径过长，请重新选择其他路径");
    EXPECT_EQ(wizard->option->nextButton()->state(), ButtonDisabled);

    // An empty box changes nothing, not even the button.
    type("C:\\start");
    type("C:x");
    type("");
    EXPECT_EQ(wizard->option->nextButton()->state(), ButtonDisabled);
    EXPECT_EQ(warning(), invalid);
    EXPECT_EQ(installPath(), "C:\\start");
    // After a valid edit the free space ends in "GB" without the blank.
    type("C:\\");
    const std::string free = wizard->option->freeSpaceLabel()->text();
    EXPECT_EQ(free.substr(free.size() - 2), "GB");
    EXPECT_NE(free[free.size() - 3], ' ') << free;

    // Real typing reaches the check as well.
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (char ch : std::string("C:"))
        PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(ch), 0);
    ASSERT_TRUE(pumpUntil([&] { return manager.getInstallPath() == L"C:\\vormelplay"; }));
}

TEST_F(OptionPageTest, ButtonsAndSetupSwitches)
{
    if (kFullDisk)
        GTEST_SKIP();
    InstallManager& manager = InstallManager::instance();
    OptionPage* page = wizard->option;
    click(600, 435); // 下一步
    click(510, 435); // 上一步
    ASSERT_TRUE(pumpUntil([&] { return rec.commands.size() == 2; }));
    EXPECT_EQ(rec.commands, (std::vector<std::string>{"btnNext", "btnPrevious"}));

    // The two add functions append to one string kept in the manager, so it is emptied before each
    // round.
    manager.setExtraSetupParams("");
    page->addOptionParams();
    page->addMergeTasks();
    // An unticked task is listed with "!" in front, which is how Inno Setup's /MERGETASKS
    // deselects it, and hdtexture becomes a switch of its own with true or false. The extra box is
    // ticked yet adds nothing, and runafterinstall is there without having a box.
    EXPECT_EQ(manager.getExtraSetupParams(),
              "-hdtexture true  /MERGETASKS=\"desktopicon,!quicklaunchicon,runafterinstall\"");

    // The user's choices, then back to the configuration.
    click(136, 292); // quicklaunchicon
    click(336, 264); // hdtexture
    settle();
    ASSERT_TRUE(page->checkBoxes()[1]->isChecked());
    ASSERT_FALSE(page->checkBoxes()[2]->isChecked());
    manager.setExtraSetupParams("");
    page->addOptionParams();
    page->addMergeTasks();
    EXPECT_EQ(manager.getExtraSetupParams(),
              "-hdtexture false  /MERGETASKS=\"desktopicon,quicklaunchicon,runafterinstall\"");
    page->resetCheckBoxes();
    const bool configured[] = {true, false, true, true};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page->checkBoxes()[i]->isChecked(), configured[i]) << i;
    manager.setExtraSetupParams("");
}

// Cancels the first dialog box that the UI thread opens, from a thread of
// its own, and notes the box's owner.
class DialogCanceller {
public:
    // Has to be constructed on the thread that will open the dialog, since that thread's id is
    // what the worker searches. The worker starts in the body, when all the members it uses are
    // initialised.
    DialogCanceller() : uiThread_(GetCurrentThreadId())
    {
        worker_ = std::thread([this] {
            // The time limit lets the thread end, and with it the join in the destructor, even if
            // no dialog ever opens.
            const DWORD deadline = GetTickCount() + 15000;
            while (!box_ && GetTickCount() < deadline) {
                EnumThreadWindows(uiThread_, find, reinterpret_cast<LPARAM>(this));
                if (!box_)
                    Sleep(50); // polling another thread's windows: nothing to wait on
            }
            if (box_) {
                // The owner is read before the cancel is posted, because the dialog may be gone
                // right after it.
                owner_ = GetWindow(box_, GW_OWNER);
                PostMessageA(box_, WM_COMMAND, IDCANCEL, 0);
            }
        });
    }
    // Waits for the worker, which uses this object's members. If no dialog appears, that can take
    // the rest of the 15 seconds.
    ~DialogCanceller() { worker_.join(); }
    HWND box() const { return box_; }
    HWND owner() const { return owner_; }

private:
    static BOOL CALLBACK find(HWND w, LPARAM self)
    {
        char name[16] = {};
        GetClassNameA(w, name, sizeof name);
        // #32770 is the window class of the system's standard dialog boxes. Returning FALSE ends
        // the enumeration at the first visible one.
        if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(w)) {
            reinterpret_cast<DialogCanceller*>(self)->box_ = w;
            return FALSE;
        }
        return TRUE;
    }
    DWORD uiThread_;
    // Written by the worker while the UI thread reads them through box() and owner(), hence
    // atomic.
    std::atomic<HWND> box_{nullptr};
    std::atomic<HWND> owner_{nullptr};
    std::thread worker_;
};

TEST_F(OptionPageTest, CancelledFolderBrowserChangesNothing)
{
    if (kFullDisk)
        GTEST_SKIP();
    type("C:\\before");
    const std::string before = installPath();
    {
        DialogCanceller canceller;
        click(490, 200); // 浏览: the browser's own loop runs until it is cancelled
        pumpUntil([&] { return canceller.box() != nullptr; }, 15000);
        pumpFor(300);
        EXPECT_NE(canceller.box(), nullptr) << "the folder browser opened";
        EXPECT_EQ(canceller.owner(), wizard->window()) << "owned by the main window";
    }
    EXPECT_EQ(installPath(), before);
    EXPECT_TRUE(wizard->option->pathBox()->text() == L"C:\\before");
}

TEST_F(OptionPageTest, TooLittleSpaceKeepsTheNewFolderButBlocksNext)
{
    if (!kFullDisk)
        GTEST_SKIP();
    EXPECT_EQ(wizard->option->neededSpaceLabel()->text(), "所需磁盘空间：1e+12 MB");
    type("C:\\games");
    EXPECT_EQ(installPath(), "C:\\games");
    EXPECT_EQ(warning(), "可用磁盘空间不足，请重新选择其他路径");
    EXPECT_EQ(wizard->option->nextButton()->state(), ButtonDisabled);
    screenshot(wizard->window(), "options-full-disk");
}

// ---------------------------------------------------------------- install

TEST_F(Pages, InstallTextsFollowTheInstallState)
{
    if (kFullDisk)
        GTEST_SKIP();
    InstallManager& manager = InstallManager::instance();
    InstallPage* page = wizard->install;
    wizard->showOnly(page);
    manager.version = "1.0.0.52";
    // Each text is drawn twice, as a line and its shadow, so both copies are compared to catch one
    // that was not updated.
    auto texts = [&] {
        return std::vector<std::string>{page->statusLine()->text(), page->statusShadow()->text(),
                                        page->detailLine()->text(), page->detailShadow()->text()};
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"正在为您下载游戏 ", "正在为您下载游戏 ", "", ""}));
    EXPECT_EQ(page->progressBar()->y(), 431);
    EXPECT_EQ(page->statusLine()->y(), 404);
    EXPECT_EQ(page->statusShadow()->x(), 1);
    EXPECT_EQ(page->detailShadow()->y(), 451);

    for (InstallState s : {STATE_READY, STATE_QUERYING}) {
        manager.state = s;
        // The total comes first and the done amount second: 100 of 200 puts the bar at 100.
        page->updateProgress(200, 100);
        EXPECT_EQ(page->progressBar()->done(), 100);
        EXPECT_EQ(texts()[0], "正在为您下载游戏 ") << "only the bar moves";
    }

    manager.state = STATE_DOWNLOADING;
    // Sizes are shown in millions of bytes, so 1050000 reads 1.05M. With nothing done yet the
    // speed is 0 and the whole line can be compared. Later calls check only the part before the
    // speed, which depends on timing.
    page->updateProgress(1050000, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"正在为您下载游戏  0% ", "正在为您下载游戏  0% ",
                                                 "游戏包体1.05M，速度0K/s (V1.0.0.52)  ",
                                                 "游戏包体1.05M，速度0K/s (V1.0.0.52)  "}));
    page->updateProgress(1050000, 525000);
    EXPECT_EQ(texts()[0], "正在为您下载游戏  50% ");
    EXPECT_EQ(texts()[2].rfind("游戏包体1.05M，速度", 0), 0u);
    // A total of zero must read 0% and not lead to a division by it.
    page->updateProgress(0, 77);
    EXPECT_EQ(texts()[0], "正在为您下载游戏  0% ");
    // More done than the total is capped: 150 of 100 reads 100%.
    page->updateProgress(100, 150);
    EXPECT_EQ(texts()[1], "正在为您下载游戏  100% ");
    // A package above 1,000,000,000 bytes reports thousands of bytes.
    page->setProgressUnit(1000);
    // With a unit of 1000, the total of 4500000 means 4,500,000,000 bytes, shown as 4500.00M. The
    // percentage is a ratio and the unit does not affect it.
    page->updateProgress(4500000, 2250000);
    EXPECT_EQ(texts()[0], "正在为您下载游戏  50% ");
    EXPECT_EQ(texts()[2].rfind("游戏包体4500.00M，速度", 0), 0u) << texts()[2];
    page->setProgressUnit(1);
    page->updateProgress(1050000, 525000);
    screenshot(wizard->window(), "install-download");

    manager.state = STATE_INSTALLING;
    page->updateProgress(100, 30);
    EXPECT_EQ(texts(), (std::vector<std::string>{"正在为您安装游戏  30% ", "正在为您安装游戏  30% ", "", ""}));
    manager.state = STATE_NO_PACKAGE;
    page->updateProgress(100, 30);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""}));
    // The state lives in the shared manager, so it is put back for the tests that follow.
    manager.state = STATE_READY;
}

// Records, at every repaint of its spot, the fade and the pixel painted there.
class FadeProbe : public TaviWidget {
public:
    FadeProbe(InstallPage* page, int x, int y) : TaviWidget("fade probe"), page_(page)
    {
        setGeometry(x, y, 1, 1);
    }
    void onPaintEnd(HDC dc, int, int, int, int) override
    {
        // Fade and pixel are taken in the same paint, so every sample pairs a colour with the
        // angle that produced it.
        seen.push_back({page_->fade().index, page_->fade().angle, GetPixel(dc, x(), y())});
    }
    struct Sample {
        int index;
        float angle;
        COLORREF pixel;
    };
    std::vector<Sample> seen;

private:
    InstallPage* page_;
};

TEST_F(Pages, CarouselFadesInHoldsAndCrossfadesToTheNextPicture)
{
    if (kFullDisk)
        GTEST_SKIP();
    InstallPage* page = wizard->install;
    wizard->showOnly(page);
    PictureCache& cache = PictureCache::instance();
    const int px = 330, py = 200;
    const uint32_t first = cache.picturePixel("CAROUSELPIC0", px, py);
    const uint32_t second = cache.picturePixel("CAROUSELPIC1", px, py);
    // If both pictures had nearly the same colour here, the samples could not tell which of them
    // was showing.
    ASSERT_FALSE(closeTo(first, second, 30)) << "the two pictures differ at the probe point";
    auto* probe = new FadeProbe(page, px, py);
    page->impl().addChild(probe, 0);
    // Before the carousel starts nothing moves: the picture is transparent.
    pumpFor(100);
    EXPECT_EQ(page->fade().angle, 0.0f);
    EXPECT_FALSE(closeTo(pixel(px, py), first, 20));

    // Every repaint is recorded, so the check does not depend on how fast
    // the fade steps run here.
    page->startCarousel(1500);
    // True once a repaint has shown the given picture at the top of its fade. The angle is
    // compared exactly, so a sample close to the top does not count.
    auto topOf = [&](int index) {
        for (const FadeProbe::Sample& s : probe->seen)
            if (s.index == index && s.angle == 1.570795f)
                return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return topOf(1); }, 30000)) << probe->seen.size() << " repaints seen";
    page->stopCarousel();
    bool opaqueFirst = false, halfOut = false, transparent = false, halfIn = false;
    // The samples are in paint order and each flag requires the one before it, so the four
    // together prove the sequence and not just that each stage occurred. Middle angles while
    // picture 0 is still fading in come before opaqueFirst is set and are not mistaken for the
    // fade-out.
    for (const FadeProbe::Sample& s : probe->seen) {
        const bool middle = s.angle > 0.4f && s.angle < 1.1f;
        if (s.index == 0 && s.angle == 1.570795f)
            opaqueFirst = closeTo(s.pixel, first, 6);
        if (opaqueFirst && s.index == 0 && middle && !closeTo(s.pixel, first, 10))
            halfOut = true;
        if (halfOut && s.angle == 0.0f)
            transparent = true;
        if (transparent && s.index == 1 && middle && !closeTo(s.pixel, second, 10))
            halfIn = true;
    }
    EXPECT_TRUE(opaqueFirst) << "picture 0 fades in to opaque";
    EXPECT_TRUE(halfOut) << "then fades out";
    EXPECT_TRUE(transparent) << "to nothing";
    EXPECT_TRUE(halfIn) << "and picture 1 fades in";
    EXPECT_TRUE(closeTo(pixel(px, py), second, 6));

    // Stopped: nothing moves any more.
    const CarouselFade held = page->fade();
    pumpFor(300);
    EXPECT_EQ(page->fade().angle, held.angle);
    EXPECT_EQ(page->fade().index, held.index);
    InstallManager::instance().state = STATE_DOWNLOADING;
    page->updateProgress(1050000, 525000);
    InstallManager::instance().state = STATE_READY;
    screenshot(wizard->window(), "install");
}

// ----------------------------------------------------------------- finish

class FinishPageTest : public Pages {
protected:
    void SetUp() override
    {
        Pages::SetUp();
        wizard->showOnly(wizard->finish);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "ondrel pages 游戏 " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        report = folder + "\\Trolen.exe.txt";
        DeleteFileA(report.c_str());
        previousPath = InstallManager::instance().getInstallPath();
        InstallManager::instance().setInstallPath(systemToWide(folder.c_str()));
        pumpFor(50);
    }
    void TearDown() override
    {
        InstallManager::instance().setInstallPath(previousPath);
        InstallManager::instance().setParentNotifyWindow(nullptr);
        DeleteFileA(report.c_str());
        DeleteFileA((folder + "\\Trolen.exe").c_str());
        RemoveDirectoryA(folder.c_str());
        Pages::TearDown();
    }
    void placeGame()
    {
        const std::string probe = windowsPath(envVar("ONDREL_BINARY_DIR")) + "\\tests\\installer_pages\\page_probe.exe";
        ASSERT_TRUE(CopyFileA(probe.c_str(), (folder + "\\Trolen.exe").c_str(), FALSE));
    }
    // Clicks the button and pumps until the quit message; its code, or -1.
    int pressAndQuit()
    {
        click(330, 427);
        const DWORD deadline = GetTickCount() + 5000;
        while (GetTickCount() < deadline) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    return static_cast<int>(msg.wParam);
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return -1;
    }
    std::string folder, report;
    std::wstring previousPath;
};

TEST_F(FinishPageTest, StartsTheGameInItsFolderAndQuitsWithZero)
{
    if (kFullDisk)
        GTEST_SKIP();
    TaviButton* button = wizard->finish->finishButton();
    EXPECT_EQ(button->x(), 241);
    EXPECT_EQ(button->y(), 406);
    EXPECT_EQ(wizard->finish->drawList()[0].text, "res/bg2.jpg");
    screenshot(wizard->window(), "finish");

    placeGame();
    EXPECT_EQ(pressAndQuit(), 0);
    // The game is a process of its own and may still be starting when the installer has already
    // quit.
    ASSERT_TRUE(pumpUntil([&] { return lines(report).size() == 3; }, 10000));
    const std::vector<std::string> seen = lines(report);
    EXPECT_EQ(seen[0], "\"" + folder + "\\Trolen.exe\"") << "the quoted full path, no arguments";
    EXPECT_EQ(seen[1], folder) << "started in the install folder";
}

TEST_F(FinishPageTest, ParentInstallerOnlyQuitsAndAMissingGameGetsABox)
{
    if (kFullDisk)
        GTEST_SKIP();
    placeGame();
    InstallManager::instance().setParentNotifyWindow(wizard->window());
    EXPECT_EQ(pressAndQuit(), 0);
    pumpFor(500);
    EXPECT_FALSE(exists(report)) << "a parent installer starts the game itself";

    // A game that cannot be started gets a box that names it; the run still
    // ends with 0 once it is confirmed.
    InstallManager::instance().setParentNotifyWindow(nullptr);
    DeleteFileA((folder + "\\Trolen.exe").c_str());
    const DWORD self = GetCurrentProcessId();
    DialogView seen;
    std::thread confirm([&] {
        HWND box = waitForDialog(
            [&](HWND w) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                return pid == self && readDialog(w).caption == L"\u542F\u52A8\u6E38\u620F"; // 启动游戏
            },
            10000);
        if (box) {
            seen = readDialog(box);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_EQ(pressAndQuit(), 0);
    confirm.join();
    const std::wstring program = systemToWide(folder.c_str()) + L"\\Trolen.exe";
    EXPECT_EQ(seen.text, L"\u65E0\u6CD5\u542F\u52A8\u6E38\u620F\uFF1A" + program) << utf8(seen.text); // 无法启动游戏：
    EXPECT_TRUE(seen.icon);
}

} // namespace
