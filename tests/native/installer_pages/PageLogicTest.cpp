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
    while (f.switching && steps < 100) {
        f.step(2);
        ++steps;
    }
    EXPECT_EQ(steps, 31);
    EXPECT_FLOAT_EQ(f.angle, 1.570795f);
    EXPECT_NEAR(f.opacity(), 1.0, 1e-9);
    EXPECT_FALSE(f.step(2)) << "still until the carousel period";
    EXPECT_EQ(f.index, 0);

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
        while (f.switching)
            f.step(2);
    }
}

TEST(CarouselFade, OnePictureFadesOutAndInAgainAndNoPicturesStayAtZero)
{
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

bool gbkLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

TEST(TypedFolder, SeparatorRootAndForbiddenCharacters)
{
    struct Case {
        const char* text;
        bool forbidden;
        int separator;
        const char* root;
        bool append;
    } cases[] = {
        {"D:", false, 1, "D:", true},
        {"D:\\", false, 2, "D:\\", false},
        {"D:\\games", false, 2, "D:\\", false},
        {"D:x", false, -1, "", false},
        {"games", false, -1, "", false},
        {"games\\x", false, 5, "games\\", false},
        {"D/", true, 1, "D/", true},          // two bytes: index 1 whatever it is
        {"a/b", true, 1, "a/", true},        // slash only without a backslash
        {"a/b\\c", true, 3, "a/b\\", false},
        {"D:\\a*b", true, 2, "D:\\", false},
        {"D:\\a?", true, 2, "D:\\", false},
        {"D:\\<a>", true, 2, "D:\\", false},
        {"D:\\a|b", true, 2, "D:\\", false},
        {"D:\\a\" -startGame true", true, 2, "D:\\", false},
        {"", false, -1, "", false},
    };
    for (const Case& c : cases) {
        TypedFolder f = parseTypedFolder(c.text, gbkLead);
        EXPECT_EQ(f.forbiddenCharacter, c.forbidden) << c.text;
        EXPECT_EQ(f.separator, c.separator) << c.text;
        EXPECT_EQ(f.root, c.root) << c.text;
        EXPECT_EQ(f.appendInstallFolder, c.append) << c.text;
    }
}

TEST(TypedFolder, TrailBytesAreNeitherSeparatorsNorForbidden)
{
    // 0x905C and 0x907C are GBK characters whose second byte is '\' or '|'.
    const std::string name = "\x90\x5C\x90\x7C";
    TypedFolder f = parseTypedFolder(name + "\\x", gbkLead);
    EXPECT_FALSE(f.forbiddenCharacter);
    EXPECT_EQ(f.separator, 4);
    EXPECT_EQ(f.root, name + "\\");
    // Read byte by byte the same text is taken apart.
    TypedFolder bytes = parseTypedFolder(name + "\\x", nullptr);
    EXPECT_TRUE(bytes.forbiddenCharacter);
    EXPECT_EQ(bytes.separator, 1);
}

TEST(TypedFolder, OnlyAFolderOnADriveIsOnADrive)
{
    // Anything else would be stored as the install path, and the download
    // folder built from its first character would name no drive.
    struct Case {
        const char* text;
        bool onDrive;
    } cases[] = {
        {"D:", true},
        {"d:\\", true},
        {"C:\\Program Files\\game", true},
        {"Z:\\\xD3\xCE\xCF\xB7", true},            // a GBK folder name
        {"games\\x", false},                        // relative
        {"\\games", false},                         // drive-relative
        {"\\\\server\\share", false},               // network path
        {"D:games", false},
        {"1:\\games", false},
        {"\xD3\xCE:\\x", false},                    // a double-byte first character
        {"C:\\Program Files\\gameC:\\x", false}, // typed after the proposed folder
        {"C:\\a:b", false},
        {"::", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTypedFolder(c.text, gbkLead).onDrive, c.onDrive) << c.text;
}

TEST(OptionSwitches, TwoColumnsLeftOneLonger)
{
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
    EXPECT_EQ(mergeTasksSwitch({{"desktopicon", true}, {"quicklaunchicon", false}}, true),
              " /MERGETASKS=\"desktopicon,!quicklaunchicon,runafterinstall\"");
    EXPECT_EQ(mergeTasksSwitch({}, true), " /MERGETASKS=\"runafterinstall\"");
    EXPECT_EQ(mergeTasksSwitch({}, false), " /MERGETASKS=\"!runafterinstall\"");
}

} // namespace

namespace {

TEST(TypedFolder, BrowsedFolderGetsTheInstallFolder)
{
    EXPECT_EQ(installPathFromBrowsed("D:\\", "vormelplay"), "D:\\vormelplay");
    EXPECT_EQ(installPathFromBrowsed("D:\\games", "vormelplay"), "D:\\games\\vormelplay");
    EXPECT_EQ(installPathFromBrowsed("", "vormelplay"), "");
}

} // namespace
