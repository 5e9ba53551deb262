#include "configvalues/PackedResources.h"
#include "packer/PackerArgs.h"
#include "packer/ResourceNames.h"

#include <gtest/gtest.h>

namespace {

struct ArgsCase {
    std::vector<std::string> args;
    std::string setup, name, dir;
};

TEST(PackerArgs, Table)
{
    const ArgsCase cases[] = {
        {{}, "data/setup.exe", "setup.exe", "output"},
        {{"D:\\pkg\\game_setup.exe", "-outputdir", "out2"},
         "D:\\pkg\\game_setup.exe", "game_setup.exe", "out2"},
        {{"D:/pkg/game.exe"}, "D:/pkg/game.exe", "D:/pkg/game.exe", "output"},
        {{"-outputdir"}, "data/setup.exe", "setup.exe", "output"},
        {{"a.exe", "-outputdir", "x", "-outputdir", "y"}, "a.exe", "a.exe", "x"},
        {{"-x", "-outputdir", "o"}, "data/setup.exe", "setup.exe", "o"},
        {{"pkg\\"}, "pkg\\", "", "output"},
        // 0x95 0x5C is one double-byte character whose trail byte is a backslash.
        {{"d\\\x95\\.exe"}, "d\\\x95\\.exe", "\x95\\.exe", "output"},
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
    // 0x95 0x5C and 0xD5 0x7C are double-byte characters whose trail bytes
    // are a backslash and a bar.
    for (const char* ok : {"setup.exe", "game_setup.exe", "\xd3\xce\xcf\xb7.exe", "a b.exe",
                           "\x95\\.exe", "\xd5|.exe"})
        EXPECT_TRUE(isPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x.exe", "a/b.exe", "D:x.exe", "a\\b", "x.exe.",
                            "x.exe ", "a*.exe", "a\x01.exe", "\x95\\\\x.exe"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
}

TEST(ResourceNames, UpperCasesOnlySingleByteLetters)
{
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
