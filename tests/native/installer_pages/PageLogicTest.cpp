/*
 * Checks the wizard's page logic without opening a window: the picture fade, the printing of
 * doubles, the parsing of a typed folder, and the placing and wording of the install options. The
 * table tests pass each row to one function and print the row's input on failure. The fade tests
 * drive one object through its states instead: it starts out fading in, rests, and after
 * startSwitch fades out, changes the index and fades in again.
 */
#include "installer/wizard/CarouselFade.h"
#include "installer/wizard/DoubleText.h"
#include "installer/wizard/OptionSwitches.h"
#include "installer/wizard/TypedFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CarouselFade, EachFadeTakes31StepsAndTheIndexWraps)
{
    CarouselFade f;
    int steps = 0;
    // The bound of 100 ends the loop even if the fade never does, so a fade that sticks shows up
    // as a wrong count and not as a hang.
    while (f.switching && steps < 100) {
        f.step(2);
        ++steps;
    }
    EXPECT_EQ(steps, 31);
    EXPECT_FLOAT_EQ(f.angle, 1.570795f);
    EXPECT_NEAR(f.opacity(), 1.0, 1e-9);
    EXPECT_FALSE(f.step(2)) << "still until the carousel period";
    EXPECT_EQ(f.index, 0);

    // The first fade-in has left index 0, so with two pictures the switches give 1, back to 0,
    // then 1. The index changes at the turn from fading out to fading in, when the angle is
    // exactly 0 and the old picture is no longer visible.
    for (int expected : {1, 0, 1}) {
        f.startSwitch();
        steps = 0;
        while (!f.fadingIn && steps < 100) {
            f.step(2);
            ++steps;
        }
        EXPECT_EQ(steps, 31);
        EXPECT_EQ(f.angle, 0.0f);
        EXPECT_EQ(f.index, expected);
        // The fade-in has to finish here so that the next startSwitch begins from rest and its
        // fade-out again takes the full 31 steps.
        while (f.switching)
            f.step(2);
    }
}

TEST(CarouselFade, OnePictureFadesOutAndInAgainAndNoPicturesStayAtZero)
{
    // With one picture the next index wraps straight back to 0. Counts of 0 and -3 must neither
    // move the index nor keep the fade from ending.
    for (int count : {1, 0, -3}) {
        CarouselFade f;
        while (f.switching)
            f.step(count);
        f.startSwitch();
        while (!f.fadingIn)
            f.step(count);
        EXPECT_EQ(f.index, 0) << count;
        EXPECT_EQ(f.opacity(), 0.0);
        EXPECT_TRUE(f.switching);
    }
}

TEST(DoubleText, WritesAsAStreamDoes)
{
    // The format is six significant digits without trailing zeros: 123456 still fits, while
    // 1234567 is rounded and gets an exponent. Small numbers change over between 0.0001 and
    // 0.00001.
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {100, "100"},          {123.45, "123.45"}, {0.5, "0.5"},     {1234567, "1.23457e+06"},
        {0, "0"},              {1000, "1000"},     {12.3456789, "12.3457"}, {0.0001, "0.0001"},
        {0.00001, "1e-05"},    {123456, "123456"}, {-2.5, "-2.5"},   {1e100, "1e+100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(streamDouble(c.v), c.text) << c.v;
}

std::string shown(const std::wstring& text)
{
    return testing::PrintToString(text);
}

TEST(TypedFolder, SeparatorRootAndForbiddenCharacters)
{
    // The separator is the last backslash, or a slash if there is no backslash, and -1 if there is
    // neither; text of exactly two characters gives 1. The root is the text up to and including
    // it, so separator 2 in "D:\games" gives the three characters "D:\". The install folder is to
    // be appended where a root is present but does not end in a backslash. A colon does not count
    // as forbidden.
    struct Case {
        const wchar_t* text;
        bool forbidden;
        int separator;
        const wchar_t* root;
        bool append;
    } cases[] = {
        {L"D:", false, 1, L"D:", true},
        {L"D:\\", false, 2, L"D:\\", false},
        {L"D:\\games", false, 2, L"D:\\", false},
        {L"D:x", false, -1, L"", false},
        {L"games", false, -1, L"", false},
        {L"games\\x", false, 5, L"games\\", false},
        {L"D/", true, 1, L"D/", true},          // two characters: index 1 whatever it is
        {L"a/b", true, 1, L"a/", true},        // slash only without a backslash
        {L"a/b\\c", true, 3, L"a/b\\", false},
        {L"D:\\a*b", true, 2, L"D:\\", false},
        {L"D:\\a?", true, 2, L"D:\\", false},
        {L"D:\\<a>", true, 2, L"D:\\", false},
        {L"D:\\a|b", true, 2, L"D:\\", false},
        {L"D:\\a\" -startGame true", true, 2, L"D:\\", false},
        {L"", false, -1, L"", false},
        // Characters whose code page 936 form ends in the byte of '\' or '|'
        // (U+4E57, U+8B4C), Korean and a full-width backslash are letters of
        // a name, never separators or forbidden.
        {L"\u4E57\u8B4C\\x", false, 2, L"\u4E57\u8B4C\\", false},
        {L"X:\\\uD55C\uAE00", false, 2, L"X:\\", false},
        {L"\uD55C\uFF3C\uAE00", false, -1, L"", false},
        {L"\uD55C\uAE00", false, 1, L"\uD55C\uAE00", true}, // two characters, as "D:"
    };
    for (const Case& c : cases) {
        TypedFolder f = parseTypedFolder(c.text);
        EXPECT_EQ(f.forbiddenCharacter, c.forbidden) << shown(c.text);
        EXPECT_EQ(f.separator, c.separator) << shown(c.text);
        EXPECT_EQ(f.root, c.root) << shown(c.text);
        EXPECT_EQ(f.appendInstallFolder, c.append) << shown(c.text);
    }
}

TEST(TypedFolder, OnlyAFolderOnADriveIsOnADrive)
{
    // Anything else would be stored as the install path, and the download
    // folder built from its first character would name no drive.
    struct Case {
        const wchar_t* text;
        // True takes an ASCII letter of either case, a colon, then the end or a backslash, and no
        // second colon further on.
        bool onDrive;
    } cases[] = {
        {L"D:", true},
        {L"d:\\", true},
        {L"C:\\Program Files\\game", true},
        {L"Z:\\\u6E38\u620F", true},              // a Chinese folder name
        {L"X:\\games\\\uACBD\uB85C", true},       // a Korean one
        {L"games\\x", false},                        // relative
        {L"\\games", false},                         // drive-relative
        {L"\\\\server\\share", false},               // network path
        {L"D:games", false},
        {L"1:\\games", false},
        {L"\u6E38:\\x", false},                     // a letter of another script
        {L"\uFF24:\\x", false},                     // a full-width D
        {L"C:\\Program Files\\gameC:\\x", false}, // typed after the proposed folder
        {L"C:\\a:b", false},
        {L"::", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTypedFolder(c.text).onDrive, c.onDrive) << shown(c.text);
}

TEST(OptionSwitches, TwoColumnsLeftOneLonger)
{
    // The left column takes half the boxes, rounded up; the right one starts 200 further along,
    // and rows are 28 apart. Of 5 boxes, 0 to 2 go left, so index 3 opens the right column at y
    // 259 and index 4 follows at 287.
    struct Case {
        int index, count, x, y;
    } cases[] = {
        {0, 5, 131, 259}, {1, 5, 131, 287}, {2, 5, 131, 315}, {3, 5, 331, 259}, {4, 5, 331, 287},
        {0, 1, 131, 259}, {0, 2, 131, 259}, {1, 2, 331, 259}, {3, 4, 331, 287},
    };
    for (const Case& c : cases) {
        BoxPlace p = optionBoxPlace(c.index, c.count, 131, 259);
        EXPECT_EQ(p.x, c.x) << c.index << "/" << c.count;
        EXPECT_EQ(p.y, c.y) << c.index << "/" << c.count;
    }
}

TEST(OptionSwitches, MergeTasksNamesEachTaskThenRunAfterInstall)
{
    // A task that is off is still named, with "!" before it. The leading space lets the switch be
    // added straight to a command line.
    EXPECT_EQ(mergeTasksSwitch({{"desktopicon", true}, {"quicklaunchicon", false}}, true),
              " /MERGETASKS=\"desktopicon,!quicklaunchicon,runafterinstall\"");
    EXPECT_EQ(mergeTasksSwitch({}, true), " /MERGETASKS=\"runafterinstall\"");
    EXPECT_EQ(mergeTasksSwitch({}, false), " /MERGETASKS=\"!runafterinstall\"");
}

} // namespace

namespace {

TEST(TypedFolder, BrowsedFolderGetsTheInstallFolder)
{
    // The drive root already ends in a backslash and must not get a second one, while "D:\games"
    // needs one added. An empty choice stays empty and does not become a bare folder name.
    EXPECT_EQ(installPathFromBrowsed(L"D:\\", L"vormelplay"), L"D:\\vormelplay");
    EXPECT_EQ(installPathFromBrowsed(L"D:\\games", L"vormelplay"), L"D:\\games\\vormelplay");
    EXPECT_EQ(installPathFromBrowsed(L"X:\\\uACBD\uB85C", L"\u6211\u7684\u6E38\u620F"),
              L"X:\\\uACBD\uB85C\\\u6211\u7684\u6E38\u620F");
    EXPECT_EQ(installPathFromBrowsed(L"", L"vormelplay"), L"");
}

} // namespace
