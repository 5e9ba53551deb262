#include "platform/TextConversion.h"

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

// One text in each of its encodings, through every conversion; the suite's
// system code page is 936. L'\u0E01' (Thai) is in none of the narrow ones.
struct EncodedText {
    const char* gbk;
    const char* utf8;
    const wchar_t* wide;
};

TEST(TextConversion, EveryConversionOfOneTable)
{
    const EncodedText cases[] = {
        {"", "", L""},
        {"Vormel", "Vormel", L"Vormel"},
        {"C:\\\xD3\xCE\xCF\xB7\\Vormel", "C:\\\xE6\xB8\xB8\xE6\x88\x8F\\Vormel", L"C:\\\u6E38\u620F\\Vormel"},
        // The trail byte 0x5C of \u4E57 (GBK 81 5C) is no backslash.
        {"X:\\\x81\x5C", "X:\\\xE4\xB9\x97", L"X:\\\u4E57"},
        {"Vormel\xB0\xB2\xD7\xB0", "Vormel\xE5\xAE\x89\xE8\xA3\x85", L"Vormel\u5B89\u88C5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(systemToWide(c.gbk), c.wide);
        EXPECT_EQ(wideToSystem(c.wide), c.gbk);
        EXPECT_EQ(shownText(c.gbk), c.wide);
        EXPECT_EQ(utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(wideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(wideToUtf8(systemToWide(c.gbk).c_str()), c.utf8);
    }
    // Outside 936: UTF-8 keeps it, the system's code page cannot.
    EXPECT_EQ(wideToUtf8(L"a\u0E01b"), "a\xE0\xB8\x81" "b");
    EXPECT_EQ(utf8ToWide("a\xE0\xB8\x81" "b"), L"a\u0E01b");
    EXPECT_EQ(wideToSystem(L"a\u0E01b"), "a?b");
    EXPECT_EQ(systemToWide(nullptr), L"");
    EXPECT_EQ(wideToSystem(nullptr), "");
}

// A Chinese system with English formats: the thread starts in the user's
// locale, whose code page is 1252. The system's conversion stays 936, and so
// do the program's own texts.
TEST(TextConversion, SystemCodePageIgnoresTheThreadLocale)
{
    const LCID before = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
    const std::wstring system = systemToWide("\xD3\xCE\xCF\xB7");
    const std::wstring thread = ansiToWide("\xD3\xCE\xCF\xB7");
    const std::string back = wideToSystem(L"\u6E38\u620F");
    const std::wstring shown = shownText("\xD3\xCE\xCF\xB7");
    SetThreadLocale(before);
    EXPECT_EQ(system, L"\u6E38\u620F");
    EXPECT_EQ(back, "\xD3\xCE\xCF\xB7");
    EXPECT_EQ(shown, L"\u6E38\u620F");
    EXPECT_EQ(thread, L"\u00D3\u00CE\u00CF\u00B7"); // what the old path box showed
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
