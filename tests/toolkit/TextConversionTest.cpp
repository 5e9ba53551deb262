#include "toolkit/TextConversion.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(TextConversion, TheThreadCodePageIsSimplifiedChinese)
{
    EXPECT_EQ(GetACP(), 936u);
}

struct ConversionCase {
    const char* narrow; // GBK bytes
    const wchar_t* wide;
};

TEST(TextConversion, GbkRoundTrips)
{
    const ConversionCase cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xB4\xED\xCE\xF3", L"\u9519\u8BEF"},             // 错误
        {"D:\\\xD3\xCE\xCF\xB7\\", L"D:\\\u6E38\u620F\\"}, // D:\游戏\ .
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ansiToWide(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(wideToAnsi(c.wide), c.narrow) << c.narrow;
    }
}

TEST(TextConversion, Utf8)
{
    EXPECT_EQ(utf8ToWide("\xE9\x94\x99\xE8\xAF\xAF"), L"\u9519\u8BEF");
    EXPECT_EQ(wideToUtf8(L"\u00A9 2026"), "\xC2\xA9 2026");
    EXPECT_EQ(utf8ToWide(""), L"");
}

TEST(TextConversion, InvalidAndNullInput)
{
    EXPECT_EQ(ansiToWide(nullptr), L"");
    EXPECT_EQ(wideToAnsi(nullptr), "");
    EXPECT_EQ(utf8ToWide(nullptr), L"");
    // A character outside code page 936 becomes the default character.
    EXPECT_EQ(wideToAnsi(L"a\u0E01b"), "a?b");
    // A lone lead byte and broken UTF-8 do not crash and keep the rest.
    std::wstring lone = ansiToWide("x\xB4");
    EXPECT_EQ(lone.substr(0, 1), L"x");
    std::wstring broken = utf8ToWide("a\xE9\x94z");
    EXPECT_EQ(broken.front(), L'a');
    EXPECT_EQ(broken.back(), L'z');
}

} // namespace
