#include "configvalues/ConfigReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Case {
    const char* name;
    // Passed to readConfig as pointer and length, so the terminating null is not counted as input.
    std::string doc;
    ConfigError error;
    // Null for rows where only the error matters. The test looks before calling, since calling an
    // empty std::function throws.
    std::function<void(const IMConfig&)> check;
};

// The smallest document that loads.
const std::string kMinimal = R"({"neededSpace": 1, "options": null})";

// Puts members after both required keys, so that a missing key cannot hide the result under test.
// The argument must hold at least one member and no trailing comma: "a": 1 gives {"neededSpace":
// 1, "options": null, "a": 1}.
std::string with(const std::string& members)
{
    return "{\"neededSpace\": 1, \"options\": null, " + members + "}";
}

class ConfigDocuments : public testing::TestWithParam<Case> {};

TEST_P(ConfigDocuments, ReadAsTheTableSays)
{
    const Case& c = GetParam();
    IMConfig config;
    EXPECT_EQ(readConfig(c.doc.data(), c.doc.size(), config), c.error);
    // Runs after a mismatch or an expected error too, which is how rows state what had been read
    // before the failure.
    if (c.check)
        c.check(config);
}

const Case kCases[] = {
    // Defaults and presence.
    {"Empty", "", ConfigError::None,
     [](const IMConfig& c) {
         // An empty document is not an error and leaves the built-in defaults, including
         // neededSpace 100 and a carousel count of 1. The text "not json", by contrast, fails with
         // NeededSpace in a later row.
         EXPECT_EQ(c.installName, "TaviGames");
         EXPECT_EQ(c.welcomeText, "Welcome to TaviGames!");
         EXPECT_EQ(c.installFolder, "vormelplay");
         EXPECT_FALSE(c.silentInstall);
         EXPECT_TRUE(c.runAfterInstall);
         EXPECT_FALSE(c.installerInRes);
         EXPECT_EQ(c.carouselCount, 1);
         EXPECT_EQ(c.carouselTime, 3000);
         EXPECT_EQ(c.neededSpace, 100.0);
     }},
    {"MinimalHasNoCarousel", kMinimal, ConfigError::None,
     [](const IMConfig& c) {
         // Once a document loads, a missing carouselPics means 0 pictures, not the default of 1
         // that the empty document keeps. A missing installName still leaves its default.
         EXPECT_EQ(c.carouselCount, 0);
         EXPECT_TRUE(c.options.empty());
         EXPECT_EQ(c.installName, "TaviGames");
     }},
    {"NullNeededSpaceIsZero", R"({"neededSpace": null, "options": []})", ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.neededSpace, 0.0); }},
    {"CarouselNullCountsZero", with(R"("carouselPics": null)"), ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.carouselCount, 0); }},
    {"CarouselCounted", with(R"("carouselPics": ["a", 3, {}])"), ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.carouselCount, 3); }},

    // The conversion table: text.
    {"TextFromBool", with(R"("installName": true, "welcomeText": false)"), ConfigError::None,
     [](const IMConfig& c) {
         // Booleans turn into their JSON words, whereas the numbers in the rows below are
         // Conversion errors.
         EXPECT_EQ(c.installName, "true");
         EXPECT_EQ(c.welcomeText, "false");
     }},
    {"TextFromNull", with(R"("installFolder": null)"), ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.installFolder, ""); }},
    {"TextFromInteger", with(R"("installName": 12)"), ConfigError::Conversion, nullptr},
    {"TextFromReal", with(R"("promoteChannel": 1.5)"), ConfigError::Conversion, nullptr},
    {"TextFromArray", with(R"("welcomeText": [])"), ConfigError::Conversion, nullptr},
    {"TextKeepsBytes", with("\"welcomeText\": \"\xBB\xB6\xD3\xAD\\u0041\""), ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.welcomeText, "\xBB\xB6\xD3\xAD" "A"); }},
    // bool.
    {"BoolFromStrings", with(R"("silentInstall": "no", "runAfterInstall": "")"), ConfigError::None,
     [](const IMConfig& c) {
         // The wording of a string is not interpreted: "no" is true because it has characters, and
         // only the empty one here is false.
         EXPECT_TRUE(c.silentInstall);
         EXPECT_FALSE(c.runAfterInstall);
     }},
    {"BoolFromNumbers", with(R"("silentInstall": 0.5, "runAfterInstall": 0, "installerInRes": -3)"),
     ConfigError::None,
     [](const IMConfig& c) {
         // The number is compared with zero before any truncation; cutting 0.5 to an integer first
         // would make it false.
         EXPECT_TRUE(c.silentInstall);
         EXPECT_FALSE(c.runAfterInstall);
         EXPECT_TRUE(c.installerInRes);
     }},
    {"BoolFromContainers", with(R"("silentInstall": [0], "runAfterInstall": {}, "installerInRes": null)"),
     ConfigError::None,
     [](const IMConfig& c) {
         // Containers go by whether they have elements, not by what these are: [0] is true, {} is
         // false.
         EXPECT_TRUE(c.silentInstall);
         EXPECT_FALSE(c.runAfterInstall);
         EXPECT_FALSE(c.installerInRes);
     }},
    // integer.
    {"IntFromRealTruncates", with(R"("carouselTime": -2.9)"), ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.carouselTime, -2); }},
    {"IntFromBoolAndNull", with(R"("carouselTime": true, "pics": [{"name": "p", "x": null, "y": false}])"),
     ConfigError::None,
     [](const IMConfig& c) {
         EXPECT_EQ(c.carouselTime, 1);
         EXPECT_EQ(c.pics.at("p").x, 0);
         EXPECT_EQ(c.pics.at("p").y, 0);
     }},
    {"IntAtTheLimits", with(R"("pics": [{"name": "p", "x": 2147483647, "y": -2147483648}])"), ConfigError::None,
     [](const IMConfig& c) {
         // Both ends of the 32-bit range are accepted. One more, 2147483648, is a Conversion error
         // in the next row.
         EXPECT_EQ(c.pics.at("p").x, 2147483647);
         // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation
         // would not be an int expression.
         EXPECT_EQ(c.pics.at("p").y, -2147483647 - 1);
     }},
    {"IntTooLarge", with(R"("carouselTime": 2147483648)"), ConfigError::Conversion, nullptr},
    {"IntTooLargeUnsigned", with(R"("carouselTime": 18446744073709551615)"), ConfigError::Conversion, nullptr},
    {"IntRealTooLarge", with(R"("carouselTime": 3e9)"), ConfigError::Conversion, nullptr},
    {"IntFromString", with(R"("carouselTime": "5")"), ConfigError::Conversion, nullptr},
    // double.
    {"DoubleFromBool", R"({"neededSpace": true, "options": null})", ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.neededSpace, 1.0); }},
    {"DoubleHuge", R"({"neededSpace": 18446744073709551615, "options": null})", ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.neededSpace, 18446744073709551615.0); }},
    {"DoubleFromString", R"({"neededSpace": "1000", "options": null})", ConfigError::Conversion, nullptr},

    // Required keys and their parts, in reading order.
    {"NoNeededSpace", R"({"installName": "X", "options": null})", ConfigError::NeededSpace,
     [](const IMConfig& c) { EXPECT_EQ(c.installName, "X"); }},
    {"NoOptions", R"({"neededSpace": 1})", ConfigError::Options, nullptr},
    {"OptionsNotAList", R"({"neededSpace": 1, "options": {}})", ConfigError::Options, nullptr},
    {"OptionWithoutDescKeepsEarlier",
     R"({"neededSpace": 1, "options": [{"name": "a", "desc": "A", "checked": false, "type": "task"}, {"name": "b"}]})",
     ConfigError::OptionDesc,
     [](const IMConfig& c) {
         // ASSERT leaves the lambda here if the size is wrong, before options[0] is touched. The
         // size is 1 because the second option fails for want of desc and is not added, while the
         // complete first one stays.
         ASSERT_EQ(c.options.size(), 1u);
         EXPECT_EQ(c.options[0].name, "a");
         EXPECT_EQ(c.options[0].desc, "A");
         EXPECT_FALSE(c.options[0].checked);
         EXPECT_EQ(c.options[0].type, "task");
     }},
    {"OptionWithoutName", R"({"neededSpace": 1, "options": [{"desc": "d"}]})", ConfigError::OptionName, nullptr},
    {"OptionWithoutChecked", R"({"neededSpace": 1, "options": [{"name": "n", "desc": "d", "type": "t"}]})",
     ConfigError::OptionChecked, nullptr},
    {"OptionWithoutType", R"({"neededSpace": 1, "options": [{"name": "n", "desc": "d", "checked": 1}]})",
     ConfigError::OptionType, nullptr},
    {"OptionNotAnObject", R"({"neededSpace": 1, "options": [7]})", ConfigError::OptionName, nullptr},
    {"CarouselNotAList", with(R"("carouselPics": "a.jpg")"), ConfigError::CarouselPics, nullptr},
    {"LicenceWithoutDesc", with(R"("userLicense": {"url": "http://x/"})"), ConfigError::UserLicenseDesc,
     [](const IMConfig& c) {
         // The url is read before desc, so it is already stored when the missing desc ends the
         // reading.
         EXPECT_EQ(c.userLicenseUrl, "http://x/");
         EXPECT_EQ(c.userLicenseDesc, "");
     }},
    {"LicenceWithoutUrl", with(R"("userLicense": {"desc": "d"})"), ConfigError::UserLicenseUrl, nullptr},
    {"LicenceNotAnObject", with(R"("userLicense": "http://x/")"), ConfigError::UserLicenseUrl, nullptr},

    // Pictures.
    {"PicsByName", with(R"("pics": [{"name": "icon"}, {"name": "logo", "x": 13, "y": 16}, {"name": "logo", "x": 1}])"),
     ConfigError::None,
     [](const IMConfig& c) {
         // Three elements give two entries, because "logo" appears twice and the name is the key.
         ASSERT_EQ(c.pics.size(), 2u);
         EXPECT_EQ(c.pics.at("icon").x, 0);
         EXPECT_EQ(c.pics.at("logo").x, 1); // the later element wins
         // Back to 0 instead of 16: the later "logo" replaces the earlier one whole, and its
         // missing y is not filled from the old entry.
         EXPECT_EQ(c.pics.at("logo").y, 0);
     }},
    {"PicsOfAnotherKindIgnored", with(R"("pics": {"name": "x"})"), ConfigError::None,
     [](const IMConfig& c) { EXPECT_TRUE(c.pics.empty()); }},
    {"PicsBadCoordinate", with(R"("pics": [{"name": "x", "x": "1"}])"), ConfigError::Conversion, nullptr},

    // Syntax: comments parse, a break keeps what came before it.
    {"Comments", "{ // head\n \"neededSpace\": 2, /* block */ \"options\": null // tail\n}", ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.neededSpace, 2.0); }},
    {"BreakAfterRequiredKeys", R"({"neededSpace": 3, "options": null, "installName": "A", oops "welcomeText": "W"})",
     ConfigError::None,
     [](const IMConfig& c) {
         EXPECT_EQ(c.installName, "A");
         EXPECT_EQ(c.welcomeText, "Welcome to TaviGames!");
     }},
    {"TrailingCommaBeforeRequiredKey", R"({"installName": "A", "options": null, })", ConfigError::NeededSpace,
     [](const IMConfig& c) { EXPECT_EQ(c.installName, "A"); }},
    // GBK: a 0x5C trail byte (誠 is D5 5C, 運 is DF 5C) is part of its
    // character, in values and keys, before a quote and before an escape.
    {"GbkTrailBackslash", with("\"installFolder\": \"\xD5\x5C\", \"welcomeText\": \"\xDF\x5C\\\"\xD5\x5C\\\\\""),
     ConfigError::None,
     [](const IMConfig& c) {
         EXPECT_EQ(c.installFolder, "\xD5\x5C");
         EXPECT_EQ(c.welcomeText, "\xDF\x5C\"\xD5\x5C\\");
         EXPECT_EQ(c.neededSpace, 1.0);
     }},
    {"GbkTrailBackslashInCommentAndOption",
     "{\"neededSpace\": 5, // \xD5\x5C\n /* \xD5\x5C\" */ \"options\": [{\"name\": \"\xD5\x5C\", \"desc\": \"\xDF\x5C\", "
     "\"checked\": false, \"type\": \"task\"}]}",
     ConfigError::None,
     [](const IMConfig& c) {
         EXPECT_EQ(c.neededSpace, 5.0);
         ASSERT_EQ(c.options.size(), 1u);
         EXPECT_EQ(c.options[0].name, "\xD5\x5C");
         EXPECT_EQ(c.options[0].desc, "\xDF\x5C");
     }},
    // GB18030's four-byte form of a character that code page 936 lacks.
    {"InstallFolderOutside936", with("\"installFolder\": \"\xD3\xCE\xCF\xB7\x81\x30\x81\x30\""),
     ConfigError::InstallFolder, nullptr},
    {"InstallFolderEndsInALeadByte", with("\"installFolder\": \"ab\xD5\""), ConfigError::InstallFolder, nullptr},
    {"InstallFolderChineseLoads", with("\"installFolder\": \"\xD3\xCE\xCF\xB7\""), ConfigError::None,
     [](const IMConfig& c) { EXPECT_EQ(c.installFolder, "\xD3\xCE\xCF\xB7"); }},
    {"Unparsable", "not json", ConfigError::NeededSpace, nullptr},
    {"RootNotAnObject", R"([{"neededSpace": 1, "options": null}])", ConfigError::NeededSpace, nullptr},
};

// The row's name becomes the last part of the test name, so names must be unique and use only
// characters that GoogleTest accepts there, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Table, ConfigDocuments, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ConfigReader, ReadsOnlyTheGivenBytes)
{
    // A valid document followed by bytes that must not be looked at.
    const std::string buf = std::string(R"({"neededSpace": 7, "options": null})") + "\"garbage";
    IMConfig config;
    // The suffix is 8 bytes, one quote and seven letters, so the length ends right after the
    // closing brace. Changing the suffix means changing this number.
    EXPECT_EQ(readConfig(buf.data(), buf.size() - 8, config), ConfigError::None);
    EXPECT_EQ(config.neededSpace, 7.0);
}

TEST(ConfigReader, TemplateConfiguration)
{
    // The path is a macro that the build must define as a string. Binary mode keeps the bytes as
    // stored, without line-end translation on Windows.
    FILE* f = fopen(ONDREL_TEMPLATE_CONFIG, "rb");
    // Stops the test here, as fread must not be given a null stream.
    ASSERT_NE(f, nullptr);
    std::string doc;
    char buf[4096];
    // With an element size of 1, n is a byte count, so a short last block is appended at its true
    // length.
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        doc.append(buf, n);
    fclose(f);
    IMConfig c;
    // ASSERT, because the field checks below mean nothing if loading failed.
    ASSERT_EQ(readConfig(doc.data(), doc.size(), c), ConfigError::None);
    EXPECT_EQ(c.installName, "Vormel");
    // The text stays in the file's code page and is not converted to UTF-8. The escape \xB0 ends
    // at V, which is no hex digit.
    EXPECT_EQ(c.welcomeText, "\xBB\xB6\xD3\xAD\xB0\xB2\xD7\xB0Vormel"); // 欢迎安装 in code page 936
    EXPECT_EQ(c.installFolder, "vormelplay");
    EXPECT_FALSE(c.silentInstall);
    EXPECT_TRUE(c.runAfterInstall);
    EXPECT_FALSE(c.installerInRes);
    EXPECT_EQ(c.promoteChannel, "");
    ASSERT_EQ(c.options.size(), 1u);
    EXPECT_EQ(c.options[0].name, "quicklaunchicon");
    EXPECT_EQ(c.options[0].type, "task");
    EXPECT_TRUE(c.options[0].checked);
    // Checked before the at() calls, which throw for a name that is absent.
    ASSERT_EQ(c.pics.size(), 4u);
    EXPECT_EQ(c.pics.at("icon").x, 0);
    EXPECT_EQ(c.pics.at("logoText").x, 288);
    EXPECT_EQ(c.pics.at("logoText").y, 188);
    EXPECT_EQ(c.carouselCount, 2);
    EXPECT_EQ(c.carouselTime, 6000);
    EXPECT_EQ(c.neededSpace, 1000.0);
    EXPECT_FALSE(c.userLicenseUrl.empty());
}

TEST(ConfigReader, DeepNestingIsAnErrorNotACrash)
{
    // The 100000 brackets are never closed, so a parser that recursed without a limit could
    // exhaust the stack.
    std::string doc = R"({"neededSpace": 1, "options": null, "a": )" + std::string(100000, '[');
    IMConfig config;
    ConfigError e = readConfig(doc.data(), doc.size(), config);
    // Both outcomes are accepted: the required keys come first, so a reader that merely breaks off
    // may still report None, as in BreakAfterRequiredKeys.
    EXPECT_TRUE(e == ConfigError::None || e == ConfigError::Conversion);
}

} // namespace
