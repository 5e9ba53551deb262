// The setup program's road under Wine: extraction of the embedded SETUP.EXE
// (our fake_setup), the command line it receives, and the install check to
// completion or failure. HKCU is redirected to a scratch key for the run.
#include "installer/process/ExitCodes.h"
#include "installer/setup/InstallManager.h"
#include "installer/setup/InstallPath.h"
#include "installer/setup/PackageRoad.h"
#include "installer/setup/PrivateFolder.h"
#include "installer/setup/RegistryKey.h"
#include "installer/setup/SetupCommandLine.h"
#include "installer/setup/SetupExtraction.h"
#include "platform/LeadByte.h"
#include "platform/TextConversion.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Timer.h"

#include "support/MessagePump.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Keeps the install path the product stores out of the user's real registry. SetUp makes a key
// under the real HKEY_CURRENT_USER and then maps the predefined handle to it, so code in this
// process that opens HKEY_CURRENT_USER lands in the scratch key. The mapping belongs to this
// process alone; the programs it starts do not inherit it.
class RegistryRedirect : public testing::Environment {
public:
    void SetUp() override
    {
        path_ = "Software\\OndrelTests\\setup-" + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                  nullptr),
                  ERROR_SUCCESS);
        // The scratch key has to be open before this call, since the mapping is made to its
        // handle.
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, key_), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The mapping is undone first: path_ is relative to the real HKEY_CURRENT_USER, and while
        // mapped the deletes below would look for it inside the scratch key itself.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OndrelTests"); // only once empty
    }

private:
    std::string path_;
    HKEY key_ = nullptr;
};
// Runs during static initialization, before main. googletest owns the object from then on, and it
// tears environments down in the reverse order of registration, so ScratchFolders below is cleaned
// up before the registry is mapped back.
testing::Environment* const registryRedirect = testing::AddGlobalTestEnvironment(new RegistryRedirect);

std::string winPath(const char* linuxPath)
{
    // Wine shows the Linux root as drive Z:, so "/build/x" becomes "Z:\build\x".
    std::string p = std::string("Z:") + linuxPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

std::string tool(const char* name, const char* folder = "installer")
{
    // Example: tool("msgbox_driver.exe", "support") gives <binary
    // dir>\tests\support\msgbox_driver.exe.
    return winPath(requiredEnvironment("ONDREL_BINARY_DIR").c_str()) + "\\tests\\" + folder + "\\" + name;
}

// The installer's paths are wide; this test's own are the system's narrow text.
std::wstring wide(const std::string& path)
{
    return systemToWide(path.c_str());
}

std::string narrow(const std::wstring& path)
{
    return wideToSystem(path.c_str());
}

// False when the file cannot be opened, and out then keeps its old content. An empty file gives
// true and an empty string, so callers can tell the two apart.
bool readFile(const std::wstring& path, std::string& out)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    out.clear();
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    CloseHandle(f);
    return true;
}

bool readFile(const std::string& path, std::string& out)
{
    return readFile(wide(path), out);
}

// A line counts once its '\n' is there: "a\nb\n" gives {"a", "b"}, while "a\nb" gives {"a"}. A
// file that cannot be opened gives no lines, which then fails the caller's comparison.
Lines readLines(const std::wstring& path)
{
    std::string text;
    Lines lines;
    if (!readFile(path, text))
        return lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

Lines readLines(const std::string& path)
{
    return readLines(wide(path));
}

// Returns void because ASSERT_NE needs it. A failed assertion leaves this function only; the
// calling test goes on.
void writeFile(const std::string& path, const std::string& bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

// True for folders as well as files; the tests use it for both.
bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string utf8(const std::string& ansi)
{
    return wideToUtf8(ansiToWide(ansi.c_str()).c_str());
}

// Works depth first, because RemoveDirectoryA takes only empty folders. The backslash at the end
// is needed since "*" and the found names are appended directly.
void removeTree(const std::string& dir) // ends with a backslash
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Without this the recursion would enter the folder itself and its parent.
            if (name == "." || name == "..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(dir + name + "\\");
            else
                DeleteFileA((dir + name).c_str());
        } while (FindNextFileA(search, &found));
        // Closed before the folder is removed, as an open search keeps the folder in use.
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

// The folders this run made under the test prefix's temporary folder,
// removed when it ends, whatever its result.
class ScratchFolders : public testing::Environment {
public:
    void TearDown() override
    {
        // SETUP.EXE cannot be deleted while the guard is held, so it is taken before the loops
        // below.
        takeExtractedSetupGuard(); // a failed test may have left it
        // These go first: each lies inside a stamp folder of the shared list, and a stamp folder
        // can be removed only when nothing is left in it.
        for (const std::string& dir : ours)
            removeTree(dir);
        for (const std::string& dir : shared) {
            DeleteFileA((dir + "SETUP.EXE").c_str()); // an extraction's, guarded while in use
            RemoveDirectoryA(dir.c_str());            // only once empty
        }
        ours.clear();
        shared.clear();
    }
    static std::vector<std::string> ours;   // made for this process alone
    static std::vector<std::string> shared; // stamp folders, the same for all within a millisecond
};
std::vector<std::string> ScratchFolders::ours;
std::vector<std::string> ScratchFolders::shared;
testing::Environment* const scratchFolders = testing::AddGlobalTestEnvironment(new ScratchFolders);

std::string freshFolder()
{
    std::wstring wideStamp;
    // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(InstallManager::makeTempDir(wideStamp));
    const std::string stamp = narrow(wideStamp);
    // Two calls within one millisecond give one folder, also in two test
    // programs: keep them apart.
    const std::string dir =
        stamp + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    ScratchFolders::ours.push_back(dir);
    ScratchFolders::shared.push_back(stamp);
    return dir;
}

// True only when the program started and ended within 30 s. If it could not start, exitCode is
// left alone, so callers preset it to 99 to keep a stale value from looking like a result.
bool runAndWait(const std::string& program, std::string line, DWORD& exitCode)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a non-const pointer, so line is passed by value and this copy serves as
    // the writable, zero-terminated buffer.
    line.push_back('\0');
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    // After a timeout this gives 259 (STILL_ACTIVE); the return value tells that case from a real
    // exit code.
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ended;
}

// Calls back from the message loop after a delay, as the product's timers do.
struct Alarm : EventListener {
    // The action is already stored when the body subscribes and starts the timer, so no tick can
    // meet an empty function. The timer's events hold this object's address, so an Alarm must stay
    // where it was built.
    Alarm(unsigned ms, std::function<void()> f) : action(std::move(f))
    {
        timer.events().subscribe(this);
        timer.start(ms);
    }
    // The alarm subscribes to its own timer alone, so there is no need to look at the source or
    // event name.
    void onEvent(const char*, const char*, intptr_t, intptr_t) override { action(); }
    Timer timer{"alarmTimer"};
    std::function<void()> action;
};

// Confirms every message box of this thread from inside its modal loop, so
// that a box the test does not expect fails it instead of blocking it.
struct BoxCloser {
    // Posts the OK click instead of sending it, so the enumeration is not held up and the box's
    // own loop handles the click. A box that is still open at another tick would be counted again;
    // that does no harm, as the tests only compare boxes with 0.
    static BOOL CALLBACK close(HWND w, LPARAM count)
    {
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0) {
            ++*reinterpret_cast<int*>(count);
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return TRUE;
    }
    // Declared before alarm, whose callback writes to it, so that it is initialized first.
    int boxes = 0;
    // Only windows of the calling thread are enumerated, so boxes of other test programs on the
    // same display are left alone.
    Alarm alarm{100, [this] { EnumThreadWindows(GetCurrentThreadId(), close, reinterpret_cast<LPARAM>(&boxes)); }};
};

// Unlike the exit codes the tests expect, so a timeout shows as a failed comparison.
constexpr int kNoQuit = -1000;

// Runs the program's own message loop until the quit message; kNoQuit when
// none came within ms.
int runUntilQuit(unsigned ms)
{
    // Ends the same loop as a real quit message would, so the caller sees kNoQuit as the returned
    // code.
    Alarm watchdog(ms, [] { PostQuitMessage(kNoQuit); });
    return runMessageLoop();
}

// The extraction thread posts nothing: poll its result from a timer, as the
// install flow does.
bool waitForExtraction(unsigned ms)
{
    // The action is empty on purpose: the ticks alone keep messages coming while the wait goes on.
    Alarm poll(20, [] {});
    // 0 means still extracting, 1 written and 2 failed. A true result therefore says only that the
    // extraction ended, and callers check ExtractState for the outcome.
    return pumpUntil([] { return ExtractState.load() != 0; }, ms);
}

TEST(SetupExtraction, WritesTheSetupProgramAndGuardsIt)
{
    InstallManager& im = InstallManager::instance();
    ASSERT_TRUE(im.getConfig().installerInRes);
    // Reset before each extraction, or the result of an earlier one would end waitForExtraction at
    // once.
    ExtractState = 0;
    im.prepareEmbeddedSetup();
    // setupDir() is asked only after prepareEmbeddedSetup, and the folder is registered before the
    // next assertion can leave the test.
    ScratchFolders::shared.push_back(narrow(im.setupDir()));
    ASSERT_TRUE(waitForExtraction(30000));
    ASSERT_EQ(ExtractState.load(), 1);

    const std::string written = narrow(im.setupDir()) + "SETUP.EXE";
    std::string got, original;
    ASSERT_TRUE(readFile(written, got));
    ASSERT_TRUE(readFile(tool("fake_setup.exe"), original));
    EXPECT_EQ(got, original);

    // Until the setup program has run, nobody may change, move or delete it.
    HANDLE w = CreateFileA(written.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    // The open above shares everything, so its own share mode is not what makes it fail; the guard
    // has to refuse writers.
    EXPECT_EQ(w, INVALID_HANDLE_VALUE);
    if (w != INVALID_HANDLE_VALUE)
        CloseHandle(w);
    EXPECT_FALSE(DeleteFileA(written.c_str()));
    EXPECT_FALSE(MoveFileA(written.c_str(), (written + ".moved").c_str()));

    // It still starts.
    DWORD code = 99;
    // fake_setup first opens its own file with FILE_SHARE_READ alone and ends with 41 if it
    // cannot. Exit code 7 thus also shows that the guard holds no write access, which such an open
    // would clash with.
    ASSERT_TRUE(runAndWait(written, "\"" + written + "\" -fake_exit 7", code));
    EXPECT_EQ(code, 7u);

    KernelHandle guard = takeExtractedSetupGuard();
    EXPECT_TRUE(guard.valid());
    guard.reset();
    // The same delete failed above; that it works now shows the guard was what held the file.
    EXPECT_TRUE(DeleteFileA(written.c_str()));
}

TEST(SetupExtraction, FailsIntoAMissingFolder)
{
    // Only the parent is created, so the extraction has nowhere to write.
    const std::string folder = freshFolder() + "missing\\";
    ExtractState = 0;
    startExtractThread(wide(folder));
    ASSERT_TRUE(waitForExtraction(30000));
    EXPECT_EQ(ExtractState.load(), 2);
    EXPECT_FALSE(exists(folder + "SETUP.EXE"));
    EXPECT_FALSE(takeExtractedSetupGuard().valid());

    KernelHandle guard;
    // Here the folder exists and the resource name does not, so the failure comes from the lookup.
    EXPECT_FALSE(extractResource("NO.SUCH.EXE", wide(freshFolder()).c_str(), guard));
}

// Stopped, the writing ends at its next chunk and removes what it wrote; the
// thread ends and can be waited for.
TEST(SetupExtraction, AStoppedExtractionLeavesNothing)
{
    const std::string folder = freshFolder();
    // Set before anything starts, so the outcome does not depend on timing. The thread reads it
    // through a pointer, so it must outlive the thread, which is waited for below.
    std::atomic<bool> stop{true};
    KernelHandle guard;
    EXPECT_FALSE(extractResource("SETUP.EXE", wide(folder).c_str(), guard, &stop));
    EXPECT_FALSE(guard.valid());
    EXPECT_FALSE(exists(folder + "SETUP.EXE"));

    ExtractState = 0;
    KernelHandle thread = startExtractThread(wide(folder), &stop);
    ASSERT_TRUE(thread.valid());
    EXPECT_EQ(WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
    EXPECT_EQ(ExtractState.load(), 2);
    EXPECT_FALSE(exists(folder + "SETUP.EXE"));
    EXPECT_FALSE(takeExtractedSetupGuard().valid());
}

// Another installer starting meanwhile clears only the folders of ended
// runs: a live run's folder and what it is still writing there stay.
TEST(SetupExtraction, AnotherRunsCleanupLeavesALiveFolderAlone)
{
    std::wstring parent;
    ASSERT_TRUE(PackageRoad::userTempFolder(parent));
    // The result is ignored because the folder may already be there.
    CreateDirectoryW(parent.c_str(), nullptr);
    PrivateFolder live;
    ASSERT_TRUE(live.create(parent, false));
    const std::string file = narrow(live.path()) + "SETUP.EXE";
    // No guard holds this file open, so it survives only if the cleanup recognizes the folder as
    // belonging to a live run.
    writeFile(file, "not yet guarded");
    removeEarlierTempFolders();
    EXPECT_TRUE(exists(file));
    live.remove();
    EXPECT_FALSE(exists(file));
}

struct LaunchCase {
    const char* name;
    OptionMap options;
    std::string installPath;
    Lines received; // UTF-8, after the program
};

// Composes each command line, runs fake_setup with it and compares the arguments it recorded, so
// quoting is judged by how Windows splits the line and not by its text.
TEST(SetupCommandLine, SetupProgramReceivesExactlyThePairs)
{
    const std::string dir = freshFolder();
    ASSERT_TRUE(CopyFileA(tool("fake_setup.exe").c_str(), (dir + "setup.exe").c_str(), FALSE));
    const std::string title = "Vormel安装42";
    const std::string tasks = " /MERGETASKS=\"quicklaunchicon,!desktopicon,runafterinstall\"";
    const std::string pf = "C:\\Program Files\\vormelplay";
    const std::string rec = dir + "rec.txt";
    // The expected arguments follow the byte order of the option keys: "-fake_..." sorts before
    // "-installPath", so these can stand at the front in every case.
    const Lines head = {"/verysilent", "-fake_no_data", "1", "-fake_record", rec};
    // The quotes in tasks group the value on the command line and are gone once it has been split.
    const std::string mt = "/MERGETASKS=quicklaunchicon,!desktopicon,runafterinstall";
    auto plus = [&](Lines tail) {
        Lines all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The cases fix which side wins: a passed -installPath replaces launch.installPath, while a
    // passed -notify_wnd gives way to the window title. With an empty value, "-x" is still
    // followed by an empty argument, but "/path", "F:\A B" and the last key stand alone.
    const LaunchCase cases[] = {
        {"one-key install without arguments", {}, pf,
         plus({"-installPath", pf, "-notify_wnd", u8"Vormel安装42", "-silentInstall", "false", "-startGame", "false", mt})},
        {"path ending in a backslash", {}, "D:\\",
         plus({"-installPath", "D:\\", "-notify_wnd", u8"Vormel安装42", "-silentInstall", "false", "-startGame",
               "false", mt})},
        {"passed-on install path", {{"-installPath", "E:\\My Games\\"}}, pf,
         plus({"-installPath", "E:\\My Games\\", "-notify_wnd", u8"Vormel安装42", "-silentInstall", "false",
               "-startGame", "false", mt})},
        {"notify window replaced", {{"-notify_wnd", "Parent"}}, pf,
         plus({"-installPath", pf, "-notify_wnd", u8"Vormel安装42", "-silentInstall", "false", "-startGame", "false",
               mt})},
        // 奬 ends in the byte 0x5C in code page 936.
        {"blanks, quotes and trail bytes",
         {{"-my key", "say \"hi\" \\"}, {"-tail", "D:\\奬"}, {"-x", ""}, {"/path", ""}, {"F:\\A B", ""}, {"表\\", ""}},
         pf,
         plus({"-installPath", pf, "-my key", "say \"hi\" \\", "-notify_wnd", u8"Vormel安装42", "-silentInstall",
               "false", "-startGame", "false", "-tail", u8"D:\\奬", "-x", "", "/path", "F:\\A B", u8"表\\", mt})},
    };
    for (const LaunchCase& c : cases) {
        SetupLaunch launch;
        launch.setupDir = dir;
        launch.options = c.options;
        launch.options["-fake_no_data"] = "1";
        launch.options["-fake_record"] = rec;
        launch.notifyTitle = title;
        launch.installPath = c.installPath;
        launch.extraParams = tasks;
        SetupCommand command = composeSetupCommandLine(launch, isSystemLeadByte);
        // Otherwise a run that recorded nothing would be compared with the previous case's file.
        DeleteFileA(rec.c_str());
        DWORD code = 99;
        ASSERT_TRUE(runAndWait(dir + "setup.exe", command.commandLine, code)) << c.name;
        EXPECT_EQ(code, 0u) << c.name;
        Lines want = c.received;
        // rec is in the system's code page while fake_setup records UTF-8. The other expected
        // strings are plain ASCII or u8 literals already.
        for (std::string& s : want)
            if (s == rec)
                s = utf8(rec);
        EXPECT_EQ(readLines(rec), want) << c.name << ": " << command.commandLine;
    }
}

struct Completions : EventListener {
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override
    {
        if (std::string(source) == "InstallManager" && std::string(event) == "EVENT_INSTALL_COMPLETE" && a == 0 &&
            b == 0)
            ++count;
    }
    int count = 0;
};

// Global because notifyProc is a plain callback without a fixture pointer; SetUp empties it for
// each test.
std::vector<std::pair<WPARAM, LPARAM>> progress;

LRESULT CALLBACK notifyProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SETUP_PROGRESS)
        progress.emplace_back(wp, lp);
    return DefWindowProcA(w, msg, wp, lp);
}

// Runs the one InstallManager of the process against a copy of fake_setup. Its settings outlive a
// test, so SetUp sets the folders, paths and extra parameters anew and TearDown takes back silent
// mode.
class SetupRun : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = freshFolder();
        ASSERT_TRUE(CopyFileA(tool("fake_setup.exe").c_str(), (dir_ + "setup.exe").c_str(), FALSE));
        im_.setSetupDir(wide(dir_));
        im_.setExtraSetupParams("-fake_exit 0");
        pathA_ = dir_ + "game A";
        // Its last character's trail byte in code page 936 is 0x5C.
        pathB_ = dir_ + "game 奬";
        // Two different folders, so a test can tell which one was used: one-key mode installs into
        // A, custom mode into B.
        im_.setCommandLinePath(wide(pathA_));
        im_.setInstallPath(wide(pathB_));
        // Makes stored() give "(none)" unless the running test itself wrote the value.
        RegDeleteKeyW(HKEY_CURRENT_USER, kInstallPathKey);

        WNDCLASSA wc{};
        wc.lpfnWndProc = notifyProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "OndrelSetupTestNotify";
        // Fails from the second test on because the class is already registered; the window can
        // still be created from it, so the result is not checked.
        RegisterClassA(&wc);
        // fake_setup finds the window by title alone, so the process id keeps test programs
        // running side by side apart.
        title_ = "Vormel安装" + std::to_string(GetCurrentProcessId());
        window_ = CreateWindowExA(0, wc.lpszClassName, title_.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        progress.clear();
        im_.events().subscribe(&completions_);
    }
    void TearDown() override
    {
        // The manager lives on after the fixture, so it must not keep a pointer to completions_.
        im_.events().unsubscribe(&completions_, false);
        DestroyWindow(window_);
        im_.setSilentInstall(false);
    }
    // The registry value read wide, checked to be REG_SZ with its
    // terminating zero.
    std::wstring storedWide()
    {
        RegistryKey key;
        std::wstring value = L"(none)";
        // "(none)" comes back when the key or the value is missing, as a failed readString leaves
        // its output unchanged.
        if (!key.open(HKEY_CURRENT_USER, kInstallPathKey, KEY_READ) || !key.readString(kInstallPathValue, value, 32767))
            return value;
        DWORD type = 0, size = 0;
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kInstallPathKey, 0, KEY_READ, &raw) == ERROR_SUCCESS) {
            // Without a data buffer the call reports only type and size. The size counts the
            // terminating zero: a path of 10 characters takes (10 + 1) * 2 = 22 bytes.
            RegQueryValueExW(raw, kInstallPathValue, nullptr, &type, nullptr, &size);
            RegCloseKey(raw);
        }
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, (value.size() + 1) * sizeof(wchar_t));
        return value;
    }
    std::string stored() { return narrow(storedWide()); }
    static std::string data(const std::string& path) { return path + "\\Trolen_Data\\StreamingAssets\\"; }

    InstallManager& im_ = InstallManager::instance();
    std::string dir_, pathA_, pathB_, title_;
    HWND window_ = nullptr;
    Completions completions_;
};

TEST_F(SetupRun, SuccessCompletesInTheFolderTheSetupWasGiven)
{
    BoxCloser unexpected;
    // One-key: the setup gets the default path A although the option page
    // last chose B, and the channel files and the registry follow the setup.
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    ASSERT_TRUE(pumpUntil([&] { return completions_.count == 1; }, 30000));
    EXPECT_EQ(progress, (std::vector<std::pair<WPARAM, LPARAM>>{{50, 100}, {100, 100}}));
    std::string channel;
    ASSERT_TRUE(readFile(data(pathA_) + "channel.txt", channel));
    EXPECT_EQ(channel, "7k7k-1001"); // exactly the bytes: no line end, no zero
    // The spreader code comes from this program's file name; a copy named
    // name.code.dlN.exe is run with the code in ONDREL_EXPECT_SPREADER.
    const char* spreader = getenv("ONDREL_EXPECT_SPREADER");
    std::string code;
    if (spreader) {
        ASSERT_TRUE(readFile(data(pathA_) + "spreader.txt", code));
        EXPECT_EQ(code, spreader);
    } else {
        EXPECT_FALSE(exists(data(pathA_) + "spreader.txt"));
    }
    // Not even the folder may appear, which shows that the option page's choice played no part.
    EXPECT_FALSE(exists(pathB_));
    EXPECT_EQ(stored(), pathA_);
    EXPECT_EQ(narrow(im_.getInstallPath()), pathA_); // where the finish page finds the game

    Lines args = readLines(pathA_ + "\\fake_setup_args.txt");
    // /verysilent, four pairs and "-fake_exit 0" make 1 + 8 + 2 = 11. The check also makes the
    // args[0] and end() - 2 below valid.
    ASSERT_GE(args.size(), 11u);
    EXPECT_EQ(args[0], "/verysilent");
    auto valueOf = [&](const char* key) {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == key)
                return args[i + 1];
        return std::string("(absent)");
    };
    EXPECT_EQ(valueOf("-installPath"), utf8(pathA_));
    EXPECT_EQ(valueOf("-notify_wnd"), utf8(title_));
    EXPECT_EQ(valueOf("-silentInstall"), "false");
    EXPECT_EQ(valueOf("-startGame"), "false");
    EXPECT_EQ(Lines(args.end() - 2, args.end()), (Lines{"-fake_exit", "0"}));

    // Custom: the chosen path B, where a longer channel file is replaced.
    im_.setInstallPath(wide(pathB_));
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, data(pathB_).c_str(), nullptr), ERROR_SUCCESS);
    // 27 characters against the 9 of the new channel: a write that did not cut the file first
    // would leave 18 old ones at the end.
    writeFile(data(pathB_) + "channel.txt", "an older and longer channel");
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_CUSTOM));
    // The fixture's counter goes on from the first run, hence 2.
    ASSERT_TRUE(pumpUntil([&] { return completions_.count == 2; }, 30000));
    ASSERT_TRUE(readFile(data(pathB_) + "channel.txt", channel));
    EXPECT_EQ(channel, "7k7k-1001");
    EXPECT_EQ(stored(), pathB_);
    EXPECT_EQ(unexpected.boxes, 0);
}

// A folder that the system's code page cannot hold (Korean under 936): the
// setup is told it, and the channel file, the registry value and the path
// the finish page uses are that folder, not one with "?" in its name.
TEST_F(SetupRun, AFolderOutsideTheCodePageIsTheOneEverywhere)
{
    BoxCloser unexpected;
    const std::wstring folder = wide(dir_) + L"\uAC8C\uC784 \uACBD\uB85C";
    // A precondition: if the code page could hold the name, a narrow conversion on the way would
    // do no damage and the test would prove nothing.
    ASSERT_EQ(wideToSystem(folder.c_str()).find('?') == std::string::npos, false) << "not outside the code page";
    im_.setCommandLinePath(folder);
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    ASSERT_TRUE(pumpUntil([&] { return completions_.count == 1; }, 30000));
    Lines args = readLines(folder + L"\\fake_setup_args.txt");
    const auto given = std::find(args.begin(), args.end(), "-installPath");
    ASSERT_TRUE(given != args.end() && given + 1 != args.end());
    EXPECT_EQ(*(given + 1), wideToUtf8(folder.c_str()));
    std::string channel;
    ASSERT_TRUE(readFile(folder + L"\\Trolen_Data\\StreamingAssets\\channel.txt", channel));
    EXPECT_EQ(channel, "7k7k-1001");
    // Compared wide, because stored() would itself turn the Korean characters into "?".
    EXPECT_TRUE(storedWide() == folder);
    EXPECT_TRUE(im_.getInstallPath() == folder);
    EXPECT_EQ(unexpected.boxes, 0);
}

TEST_F(SetupRun, EmbeddedSetupIsExtractedAndRunToCompletion)
{
    BoxCloser unexpected;
    ExtractState = 0;
    // Replaces the folder set in SetUp, so runSetup below starts the extracted SETUP.EXE and not
    // the copy in dir_.
    im_.prepareEmbeddedSetup();
    ScratchFolders::shared.push_back(narrow(im_.setupDir()));
    ASSERT_TRUE(waitForExtraction(30000));
    ASSERT_EQ(ExtractState.load(), 1);
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    ASSERT_TRUE(pumpUntil([&] { return completions_.count == 1; }, 30000));
    EXPECT_TRUE(exists(data(pathA_) + "channel.txt"));
    // Once the setup program has ended, nothing of its folder stays.
    EXPECT_FALSE(exists(narrow(im_.setupDir()) + "SETUP.EXE"));
    EXPECT_FALSE(exists(narrow(im_.setupDir())));
    EXPECT_EQ(unexpected.boxes, 0);
}

TEST_F(SetupRun, RunningSetupIsWaitedFor)
{
    // Still running (exit code 259): the check goes on ticking, nothing ends.
    const std::string name = "OndrelFakeSetupHold" + std::to_string(GetCurrentProcessId());
    BoxCloser unexpected;
    // Must exist before the setup starts: fake_setup only opens the event, and when it finds none
    // it ends without waiting.
    HANDLE hold = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(hold, nullptr);
    im_.setExtraSetupParams("-fake_hold " + name);
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    // fake_setup posts its first progress message before it waits on the event, so a message here
    // means it is running and about to be held.
    ASSERT_TRUE(pumpUntil([] { return !progress.empty(); }, 30000)); // it has started
    pumpFor(1000); // five checks
    EXPECT_EQ(completions_.count, 0);
    MSG quit;
    // A quit message would mean the check took the running setup for an ended one. PM_NOREMOVE
    // leaves the queue as it was.
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    SetEvent(hold);
    EXPECT_TRUE(pumpUntil([&] { return completions_.count == 1; }, 30000));
    CloseHandle(hold);
    EXPECT_EQ(unexpected.boxes, 0);
}

TEST_F(SetupRun, FailureIsReportedAndQuitsWith103)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string exe = self;
    exe = exe.substr(exe.find_last_of('\\') + 1);
    const std::string boxText = dir_ + "box.txt";
    const std::string driver = tool("msgbox_driver.exe", "support");
    // The driver gets this program's own file name, so it ignores boxes of other tests on the
    // display. BoxCloser is not used here, as it could confirm the box before the driver has read
    // it.
    std::string line = "\"" + driver + "\" \"" + boxText + "\" 30000 " + exe;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    line.push_back('\0');
    ASSERT_TRUE(CreateProcessA(driver.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

    im_.setExtraSetupParams("-fake_exit 1");
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    // Longer than the driver's 30 s, so when no box comes the driver gives up before the watchdog
    // ends the loop.
    const int code = runUntilQuit(40000);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD driverCode = 99;
    GetExitCodeProcess(pi.hProcess, &driverCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, EXIT_SETUP_FAILED);
    EXPECT_EQ(driverCode, 0u);
    // The driver writes the caption first and then the text, one line each.
    EXPECT_EQ(readLines(boxText), (Lines{u8"出错", u8"安装失败，请检查安装包是否完整后重新安装。"}));
    EXPECT_EQ(completions_.count, 0);
    EXPECT_FALSE(exists(data(pathA_) + "channel.txt"));
    // A failed setup must not leave a stored path to a game that was not installed.
    EXPECT_EQ(stored(), "(none)");
}

TEST_F(SetupRun, SilentSuccessQuitsWith0)
{
    BoxCloser unexpected;
    im_.setSilentInstall(true);
    ASSERT_TRUE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    // A silent run ends with the quit message and raises no completion event, so the test runs the
    // real message loop and not pumpUntil.
    EXPECT_EQ(runUntilQuit(30000), EXIT_FINISHED);
    EXPECT_EQ(completions_.count, 0);
    EXPECT_TRUE(exists(data(pathA_) + "channel.txt"));
    EXPECT_EQ(stored(), pathA_);
    Lines args = readLines(pathA_ + "\\fake_setup_args.txt");
    auto it = std::find(args.begin(), args.end(), "-silentInstall");
    ASSERT_NE(it, args.end());
    EXPECT_EQ(*(it + 1), "true");
    EXPECT_EQ(unexpected.boxes, 0);
}

TEST_F(SetupRun, MissingProgramIsNotStarted)
{
    im_.setSetupDir(wide(dir_ + "nothing here\\"));
    // Compared again after the refused start: an equal count shows that no timer was left checking
    // on a setup that never ran.
    const size_t timers = TimerRegistry::size();
    EXPECT_FALSE(im_.runSetup(title_.c_str(), MODE_ONE_KEY));
    EXPECT_EQ(TimerRegistry::size(), timers);
}

} // namespace
