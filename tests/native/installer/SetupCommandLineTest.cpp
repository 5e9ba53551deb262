#include "installer/process/ArgumentQuoting.h"
#include "installer/process/OptionMap.h"
#include "installer/setup/SetupCommandLine.h"
#include "installer/setup/SpreaderCode.h"
#include "platform/LeadByte.h"

#include "ReferenceArgv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

OptionMap mapOf(Args args)
{
    args.insert(args.begin(), "Ondrel.exe");
    std::vector<const char*> argv;
    // The pointers refer into args, so args must not grow or change after this loop.
    for (auto& a : args)
        argv.push_back(a.c_str());
    return buildOptionMap(static_cast<int>(argv.size()), argv.data());
}

TEST(OptionMap, BuiltFromArguments)
{
    // Only a key with a leading dash takes the next argument as its value, even if that has a dash
    // too: -a takes -b, and c is left as a key of its own. A key with a slash takes none, so F:\X
    // after /path becomes a separate key. A repeated key keeps its last value, and a dash key at
    // the end gets an empty one.
    EXPECT_TRUE(mapOf({}).empty());
    EXPECT_EQ(mapOf({"/path"}), (OptionMap{{"/path", ""}}));
    EXPECT_EQ(mapOf({"-a", "-b", "c"}), (OptionMap{{"-a", "-b"}, {"c", ""}}));
    EXPECT_EQ(mapOf({"-x", "1", "-x", "2"}), (OptionMap{{"-x", "2"}}));
    EXPECT_EQ(mapOf({"-notify_wnd"}), (OptionMap{{"-notify_wnd", ""}}));
    EXPECT_EQ(mapOf({"/VERYSILENT", "/path", "F:\\X"}),
              (OptionMap{{"/VERYSILENT", ""}, {"/path", ""}, {"F:\\X", ""}}));
    EXPECT_EQ(mapOf({"/path", "-dir"}), (OptionMap{{"/path", ""}, {"-dir", ""}}));
}

struct QuoteCase {
    std::string arg;
    bool always;
    std::string written;
};

TEST(ArgumentQuoting, WritesTheStandardForm)
{
    const QuoteCase cases[] = {
        {"plain", false, "plain"},
        {"plain", true, "\"plain\""},
        {"", false, "\"\""},
        {"a b", false, "\"a b\""},
        {"D:\\", true, "\"D:\\\\\""},
        {"C:\\Program Files\\", false, "\"C:\\Program Files\\\\\""},
        {"say \"hi\"", false, "\"say \\\"hi\\\"\""},
        {"a\\\\\"b", false, "\"a\\\\\\\\\\\"b\""},
        {"a\\b", false, "a\\b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoteArgument(c.arg, c.always), c.written) << c.arg;
        // The leading p takes the program's place, so the argument under test comes back at index
        // 1.
        EXPECT_EQ(referenceArgv("p " + c.written)[1], c.arg) << c.written;
    }
}

TEST(ArgumentQuoting, DoubleByteTrailBytesAreNotBackslashes)
{
    // 0xB1 0x5C is one character whose trail byte looks like a backslash.
    const std::string arg = "\xB1\x5C";
    EXPECT_EQ(quoteArgument(arg, true, isGbkLeadByte), "\"\xB1\x5C\"");
    EXPECT_EQ(referenceArgv("p " + quoteArgument(arg, true, isGbkLeadByte), isGbkLeadByte)[1], arg);
}

SetupLaunch launchWith(Args installerArgs)
{
    SetupLaunch l;
    l.setupDir = "C:\\users\\root\\Temp\\Tavi_Temp\\20261221545123\\";
    l.options = mapOf(std::move(installerArgs));
    // The literal is split because a hex escape takes in every hex digit that follows, so the 1
    // after \xB0 would become part of it.
    l.notifyTitle = "Vormel\xB0\xB2\xD7\xB0" "1234567"; // 安装 in code page 936
    l.installPath = "C:\\Program Files\\vormelplay";
    // This is command-line text, not an argument: it brings its own leading blank and its own
    // quotes. The parser removes those quotes, which is why kTasks has none.
    l.extraParams = " /MERGETASKS=\"quicklaunchicon,runafterinstall\"";
    return l;
}

// One launch and what must come of it. An empty installPath keeps the default from launchWith, and
// installsTo is the folder the composer reports back, which can differ from l.installPath when the
// arguments name another.
struct LaunchCase {
    const char* name;
    Args installerArgs;
    std::string installPath;
    bool silent;
    Args received; // what the setup program's parser gives back, after the program
    std::string installsTo;
};

class SetupCommandLine : public testing::TestWithParam<LaunchCase> {};

TEST_P(SetupCommandLine, SetupReceivesExactlyThePairs)
{
    const LaunchCase& c = GetParam();
    SetupLaunch l = launchWith(c.installerArgs);
    if (!c.installPath.empty())
        l.installPath = c.installPath;
    l.silentInstall = c.silent;
    SetupCommand command = composeSetupCommandLine(l, isGbkLeadByte);
    Args argv = referenceArgv(command.commandLine, isGbkLeadByte);
    ASSERT_FALSE(argv.empty());
    EXPECT_EQ(argv[0], l.setupDir + "setup.exe");
    EXPECT_EQ(Args(argv.begin() + 1, argv.end()), c.received) << command.commandLine;
    EXPECT_EQ(command.installPath, c.installsTo);
}

const std::string kTitle = "Vormel\xB0\xB2\xD7\xB0" "1234567";
const std::string kPath = "C:\\Program Files\\vormelplay";
const std::string kTasks = "/MERGETASKS=quicklaunchicon,runafterinstall";

// After the leading /verysilent the keys come in byte order, so a quote sorts before a dash and a
// dash before a slash, and the extra parameters come last. A dash key with an empty value is
// followed by an empty argument, which keeps /MERGETASKS from moving into the value's place; a
// slash key stands alone. The launch's own title replaces a passed -notify_wnd, while a passed
// -installPath wins unless it is empty.
const LaunchCase kLaunches[] = {
    {"NoArguments", {}, "", false,
     {"/verysilent", "-installPath", kPath, "-notify_wnd", kTitle, "-silentInstall", "false", "-startGame", "false",
      kTasks},
     kPath},
    {"SilentDropsOnlyTheExactSwitch", {"/verysilent", "/VERYSILENT"}, "", true,
     {"/verysilent", "-installPath", kPath, "-notify_wnd", kTitle, "-silentInstall", "true", "-startGame", "false",
      "/VERYSILENT", kTasks},
     kPath},
    {"PassedOnInstallPathWins", {"-installPath", "E:\\My Games\\"}, "", false,
     {"/verysilent", "-installPath", "E:\\My Games\\", "-notify_wnd", kTitle, "-silentInstall", "false",
      "-startGame", "false", kTasks},
     "E:\\My Games\\"},
    {"EmptyPassedOnInstallPathIgnored", {"-installPath"}, "", false,
     {"/verysilent", "-installPath", kPath, "-notify_wnd", kTitle, "-silentInstall", "false", "-startGame", "false",
      kTasks},
     kPath},
    {"NotifyWindowReplaced", {"-notify_wnd", "Parent window"}, "", false,
     {"/verysilent", "-installPath", kPath, "-notify_wnd", kTitle, "-silentInstall", "false", "-startGame", "false",
      kTasks},
     kPath},
    {"EmptySwitchValueStaysWithItsSwitch", {"-x"}, "", false,
     {"/verysilent", "-installPath", kPath, "-notify_wnd", kTitle, "-silentInstall", "false", "-startGame", "false",
      "-x", "", kTasks},
     kPath},
    {"PathEndingInBackslash", {}, "D:\\", false,
     {"/verysilent", "-installPath", "D:\\", "-notify_wnd", kTitle, "-silentInstall", "false", "-startGame", "false",
      kTasks},
     "D:\\"},
    {"BlanksAndQuotes", {"-my key", "say \"hi\" \\", "/path", "F:\\A B", "\"quoted\""}, "", false,
     {"/verysilent", "\"quoted\"", "-installPath", kPath, "-my key", "say \"hi\" \\", "-notify_wnd", kTitle, "-silentInstall",
      "false", "-startGame", "false", "/path", "F:\\A B", kTasks},
     kPath},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, SetupCommandLine, testing::ValuesIn(kLaunches),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// The installer composes in UTF-8 (no lead bytes: no byte of a multi-byte
// character is a quote, a blank or a backslash) and hands the line over wide;
// the setup program's parser reads the same pieces back.
struct Utf8Case {
    const char* name;
    Args installerArgs;
    std::string installPath;
    std::string extraParams;
    Args received; // after "/verysilent", "-installPath", the path, "-notify_wnd", the title
};

class SetupCommandLineUtf8 : public testing::TestWithParam<Utf8Case> {};

const std::string kUtf8Title = "Vormel\xE5\xAE\x89\xE8\xA3\x85" "1234567"; // Vormel安装1234567
const std::string kGamesFolder = "C:\\\xE6\xB8\xB8\xE6\x88\x8F\\Vormel";   // C:\游戏\Vormel

TEST_P(SetupCommandLineUtf8, SetupReceivesTheSameCharacters)
{
    const Utf8Case& c = GetParam();
    SetupLaunch l = launchWith(c.installerArgs);
    l.setupDir = "C:\\users\\\xE7\x8E\xA9\xE5\xAE\xB6\\Temp\\"; // a player's own folder name
    l.notifyTitle = kUtf8Title;
    l.installPath = c.installPath;
    l.extraParams = c.extraParams;
    SetupCommand command = composeSetupCommandLine(l);
    Args argv = referenceArgv(command.commandLine);
    ASSERT_GE(argv.size(), 6u) << command.commandLine;
    EXPECT_EQ(argv[0], l.setupDir + "setup.exe");
    EXPECT_EQ(Args(argv.begin() + 1, argv.begin() + 6),
              (Args{"/verysilent", "-installPath", c.installPath, "-notify_wnd", kUtf8Title}))
        << command.commandLine;
    EXPECT_EQ(Args(argv.begin() + 6, argv.end()), c.received) << command.commandLine;
}

const Utf8Case kUtf8Launches[] = {
    {"ChineseFolderAndTitle", {}, kGamesFolder, "", {"-silentInstall", "false", "-startGame", "false"}},
    {"FolderEndingInBackslash", {}, kGamesFolder + "\\", "", {"-silentInstall", "false", "-startGame", "false"}},
    // 乗 is 81 5C in code page 936; in UTF-8 it has no backslash byte.
    {"CharacterWithBackslashTrailInGbk", {"-userDir", "X:\\\xE4\xB9\x97\\"}, kGamesFolder, "",
     {"-silentInstall", "false", "-startGame", "false", "-userDir", "X:\\\xE4\xB9\x97\\"}},
    // Thai, in neither the system's code page nor 936: read wide, it passes.
    {"CharacterOutside936", {"-userName", "a \xE0\xB8\x81 \"b\""}, kGamesFolder, "",
     {"-silentInstall", "false", "-startGame", "false", "-userName", "a \xE0\xB8\x81 \"b\""}},
    {"ChineseOptionAndTask", {}, kGamesFolder,
     "-\xE9\xAB\x98\xE6\xB8\x85 true  /MERGETASKS=\"\xE6\xA1\x8C\xE9\x9D\xA2,runafterinstall\"",
     {"-silentInstall", "false", "-startGame", "false", "-\xE9\xAB\x98\xE6\xB8\x85", "true",
      "/MERGETASKS=\xE6\xA1\x8C\xE9\x9D\xA2,runafterinstall"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SetupCommandLineUtf8, testing::ValuesIn(kUtf8Launches),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// Pins what splitting hides: keys are written bare, the program and the values are quoted even
// when, like false, they need no quotes, and two blanks stand before the extra parameters.
TEST(SetupCommandLine, OneKeyInstallWithoutArgumentsVerbatim)
{
    SetupLaunch l = launchWith({});
    EXPECT_EQ(composeSetupCommandLine(l).commandLine,
              "\"C:\\users\\root\\Temp\\Tavi_Temp\\20261221545123\\setup.exe\" /verysilent"
              " -installPath \"C:\\Program Files\\vormelplay\" -notify_wnd \"" + kTitle + "\""
              " -silentInstall \"false\" -startGame \"false\"  /MERGETASKS=\"quicklaunchicon,runafterinstall\"");
}

TEST(SpreaderCode, FromTheInstallersFileName)
{
    struct {
        const wchar_t* path;
        bool found;
        const wchar_t* code;
    } cases[] = {
        {L"C:\\dl\\Ondrel.1007.dl2.exe", true, L"1007"},
        {L"Ondrel.exe", false, L""},
        {L"a.b.c.dl.exe", true, L"c"},
        {L"Ondrel.1007.DL2.exe", false, L""},
        {L"Ondrel..dl2.exe", true, L""},
        {L"D:/x.y/name.77.dl9.exe", true, L"77"},
        {L"C:\\a.b.c.dl\\Ondrel.exe", false, L""},
        {L"x.1.d.exe", false, L""},
        // Folders and a code outside every narrow code page.
        {L"C:\\\uD55C\uAE00\\Ondrel.7\uAE00.dl2.exe", true, L"7\uAE00"},
        // U+FF3C (a backslash in some narrow code pages' best fit) is no separator.
        {L"C:\\a\uFF3Cb.c.12.dl1\uFF3Cx.exe", true, L"12"},
    };
    for (const auto& c : cases) {
        std::wstring code = L"untouched";
        EXPECT_EQ(spreaderFromFileName(c.path, code), c.found) << testing::PrintToString(std::wstring(c.path));
        if (c.found)
            EXPECT_EQ(code, c.code) << testing::PrintToString(std::wstring(c.path));
    }
    EXPECT_STREQ(fileNamePart(L"D:\\\uD55C"), L"\uD55C");
    EXPECT_STREQ(fileNamePart(L"D:\\\uD55C\\"), L"");
    EXPECT_EQ(splitString(L"a..b."), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
    EXPECT_EQ(splitString(L""), (std::vector<std::wstring>{L""}));
}

} // namespace
