/*
 * Checks how the packer reads its command line and which names it accepts for files and resources.
 * Arguments become a setup path, an output name taken from that path, and an output folder, with
 * defaults for what is not given. Further tests cover the file name rule and the upper-casing of
 * resource names held as GBK bytes.
 */
#include "configvalues/PackedResources.h"
#include "packer/PackerArgs.h"
#include "packer/ResourceNames.h"

#include <gtest/gtest.h>

namespace {

struct ArgsCase {
    std::vector<std::wstring> args;
    std::wstring setup, name, dir;
};

TEST(PackerArgs, Table)
{
    // The setup path comes from the first argument unless that is an option, as "-x" shows. An
    // -outputdir with nothing after it leaves the default, and the first of two wins. The output
    // name is cut only after a backslash, so "D:/pkg/game.exe" stays whole and "pkg\" gives an
    // empty name.
    const ArgsCase cases[] = {
        {{}, L"data/setup.exe", L"setup.exe", L"output"},
        {{L"D:\\pkg\\game_setup.exe", L"-outputdir", L"out2"},
         L"D:\\pkg\\game_setup.exe", L"game_setup.exe", L"out2"},
        {{L"D:/pkg/game.exe"}, L"D:/pkg/game.exe", L"D:/pkg/game.exe", L"output"},
        {{L"-outputdir"}, L"data/setup.exe", L"setup.exe", L"output"},
        {{L"a.exe", L"-outputdir", L"x", L"-outputdir", L"y"}, L"a.exe", L"a.exe", L"x"},
        {{L"-x", L"-outputdir", L"o"}, L"data/setup.exe", L"setup.exe", L"o"},
        {{L"pkg\\"}, L"pkg\\", L"", L"output"},
        // Names that no one narrow code page holds stay themselves.
        {{L"d\\\uD55C\uAE00_setup.exe", L"-outputdir", L"\uCD9C\uB825"},
         L"d\\\uD55C\uAE00_setup.exe", L"\uD55C\uAE00_setup.exe", L"\uCD9C\uB825"},
        {{L"\u8AA0\\\u904B.exe"}, L"\u8AA0\\\u904B.exe", L"\u904B.exe", L"output"},
    };
    for (const ArgsCase& c : cases) {
        PackerArgs a = parsePackerArgs(c.args);
        EXPECT_EQ(a.setupPath, c.setup);
        EXPECT_EQ(a.outputName, c.name);
        EXPECT_EQ(a.outputDir, c.dir);
    }
}

TEST(PackerArgs, PlainFileNames)
{
    for (const wchar_t* ok : {L"setup.exe", L"game_setup.exe", L"\u6E38\u620F.exe", L"a b.exe",
                              L"\uD55C\uAE00_setup.exe", L"\U0001F600.exe"})
        EXPECT_TRUE(isPlainFileName(ok));
    // Windows drops a trailing dot or space, so such a name would not be the file's real one.
    for (const wchar_t* bad : {L"", L".", L"..", L"../x.exe", L"a/b.exe", L"D:x.exe", L"a\\b", L"x.exe.",
                               L"x.exe ", L"a*.exe", L"a\x01.exe", L"a|b.exe"})
        EXPECT_FALSE(isPlainFileName(bad));
}

TEST(ResourceNames, UpperCasesOnlySingleByteLetters)
{
    // Bytes go in pairs after a lead byte: in 81 61 78 the 61 belongs to the character and stays,
    // and only the 78, a real "x", becomes "X".
    struct { std::string in, out; } cases[] = {
        {"logo", "LOGO"},
        {"TaviCharacter", "TAVICHARACTER"},
        {"res/bg.jpg", "RES/BG.JPG"},
        // GBK characters with trail bytes in a-z stay as they are.
        {"\x81\x61x\xb0\x7a", "\x81\x61X\xb0\x7a"},
        {"a\xb0", "A\xb0"}, // a lone lead byte at the end
    };
    for (auto& c : cases) {
        std::string name = c.in;
        ToUpperAscii(name);
        EXPECT_EQ(name, c.out);
    }
    EXPECT_TRUE(IsIconName("icon"));
    EXPECT_TRUE(IsIconName("Icon"));
    EXPECT_FALSE(IsIconName("icons"));
    EXPECT_EQ(carouselResourceName(4), "CAROUSELPIC4");
}

} // namespace
