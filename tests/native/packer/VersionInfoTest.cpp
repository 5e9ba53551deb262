/*
 * Exercises the version resource editor on blocks built in memory by the fixtures and on blocks
 * read from a corpus directory. The usual path is FromBytes, perhaps a change to texts or
 * versions, then Write through written(), after which the bytes are compared with the input or
 * parsed again. Two parameterised suites carry the tables of cases: one expects the parsed bytes
 * back unchanged, the other expects a refusal and an empty editor. Several checks patch or read
 * bytes at fixed positions, so a change to the block layout means recomputing those offsets.
 */
#include "native/packer/VersionFixtures.h"
#include "packer/VersionInfo.h"
#include "packer/VersionInfoBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace fixture;

namespace {

// Serialises into a fresh buffer of the given starting capacity and copies the bytes out, so they
// outlive the buffer. A refused Write is a non-fatal failure here: the caller still receives what
// the buffer holds and goes on comparing.
Bytes written(const CVersionInfo& info, uint32_t capacity = CVersionInfoBuffer::kInitialCapacity)
{
    CVersionInfoBuffer buffer(capacity);
    EXPECT_TRUE(info.Write(buffer));
    return Bytes(buffer.data(), buffer.data() + buffer.length());
}

Node chineseTable()
{
    return table(u"080404b0", {str(u"CompanyName", u"塔维游戏"), str(u"FileDescription", u"安装"),
                               str(u"FileVersion", u"1, 2, 3, 4"),
                               str(u"LegalCopyright", u"© 2026 Tavi"),
                               str(u"ProductVersion", u"1, 2, 3, 4")});
}

// Key lengths cycle through 4 to 8 characters and value lengths through 10 to 16, so neighbouring
// blocks need different padding. Letter and tail repeat together only after 130 entries (26 times
// 5), so the 60 and 80 strings requested here have distinct keys.
std::vector<Node> manyStrings(int count)
{
    std::vector<Node> strings;
    for (int i = 0; i < count; ++i)
        strings.push_back(str(u"Key" + std::u16string(1, char16_t(u'A' + i % 26)) +
                                  std::u16string(size_t(i % 5), u'x'),
                              std::u16string(size_t(10 + i % 7), u'值')));
    return strings;
}

struct RoundTrip {
    const char* name;
    Bytes block;
};

class VersionRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(VersionRoundTrip, WritesTheBytesItParsed)
{
    const Bytes& in = GetParam().block;
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    EXPECT_EQ(written(info), in);
}

// VarFileInfoFirst pins that the order of the two children is remembered, not normalised. In
// TwoTables a translation holds the code page in its high word and the language in its low word,
// so 0x04b00409 belongs to the table keyed 040904b0.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, VersionRoundTrip,
    testing::Values(
        RoundTrip{"ChineseAndCopyright",
                  resource({stringFileInfo({chineseTable()}), varFileInfo({0x04b00804})})},
        RoundTrip{"EmptyValues",
                  resource({stringFileInfo({table(u"080404b0", {str(u"Comments", u""),
                                                                str(u"A", u""),
                                                                str(u"FileVersion", u"1")})}),
                            varFileInfo({0x04b00804})})},
        RoundTrip{"VarFileInfoFirst",
                  resource({varFileInfo({0x04b00804}), stringFileInfo({chineseTable()})})},
        RoundTrip{"TwoTables",
                  resource({stringFileInfo({table(u"040904b0", {str(u"FileVersion", u"1, 0")}),
                                            chineseTable()}),
                            varFileInfo({0x04b00409, 0x04b00804})})},
        RoundTrip{"OverOneKilobyte",
                  resource({stringFileInfo({table(u"080404b0", manyStrings(60))}),
                            varFileInfo({0x04b00804})})},
        RoundTrip{"FixedInfoOnly", resource({})}),
    [](const testing::TestParamInfo<RoundTrip>& p) { return std::string(p.param.name); });

Bytes corpusFile(const char* name)
{
    // Stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
    // opened yields an empty vector instead of an error, so callers have to notice that
    // themselves.
    std::ifstream in(std::string(PACKER_CORPUS_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Blocks from the resource compiler of the build: written back unchanged,
// except that an empty value loses the lone terminator it was given.
TEST(VersionInfo, ReadsTheResourceCompilersBlocks)
{
    for (const char* name : {"windres-chinese.bin", "windres-var-first.bin"}) {
        Bytes in = corpusFile(name);
        ASSERT_FALSE(in.empty()) << name;
        CVersionInfo info;
        ASSERT_TRUE(info.FromBytes(in.data(), in.size())) << name;
        EXPECT_EQ(info.stringFileInfo().Find(u"080404b0")->Find(u"FileDescription")->value(),
                  u"Vormel安装程序");
        Bytes out = written(info);
        // A block ends where its last value ends; the resource may be padded.
        EXPECT_EQ(out, Bytes(in.begin(), in.begin() + out.size())) << name;
        // The first word of a block is its own length, little-endian. The prefix comparison alone
        // would also accept an output that stops early; this ties its size to the length the
        // resource compiler recorded.
        EXPECT_EQ(out.size(), size_t(in[0] | in[1] << 8)) << name;
    }
    Bytes two = corpusFile("windres-two-tables.bin");
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(two.data(), two.size()));
    ASSERT_EQ(info.stringFileInfo().tables().size(), 2u);
    EXPECT_EQ(info.stringFileInfo().Find(u"080404b0")->Find(u"Comments")->value(), u"");
    EXPECT_EQ(info.stringFileInfo().Find(u"040904b0")->Find(u"FileVersion")->value(),
              u"1, 2, 3, 4");
}

TEST(VersionInfo, KeepsTextsOutsideTheAnsiCodePage)
{
    Bytes in = resource({stringFileInfo({chineseTable()}), varFileInfo({0x04b00804})});
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    ASSERT_EQ(info.stringFileInfo().tables().size(), 1u);
    CStringTable& t = *info.stringFileInfo().tables()[0];
    EXPECT_EQ(t.key(), u"080404b0");
    EXPECT_EQ(t.Find(u"CompanyName")->value(), u"塔维游戏");
    EXPECT_EQ(t.Find(u"LegalCopyright")->value(), u"© 2026 Tavi");
    // Each word pair holds two version parts, the high one first: 0x10002 is 1 and 2, 0x30004 is 3
    // and 4.
    EXPECT_EQ(info.fixedInfo().fileVersionMS, 0x10002u);
    EXPECT_EQ(info.fixedInfo().fileVersionLS, 0x30004u);
    EXPECT_TRUE(info.stringFileInfoFirst());
}

TEST(VersionInfo, RebuildsTheTranslationsFromTheTables)
{
    // The stale list names one language; the tables name two.
    Bytes in = resource({stringFileInfo({table(u"040904b0", {}), table(u"080404b0", {})}),
                         varFileInfo({0x04b00409})});
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    Bytes out = written(info);
    // One little-endian language and code page pair per table, in table order: 040904b0 gives 09
    // 04 b0 04, then 080404b0 gives 04 08 b0 04. They are looked for at the very end of the
    // output, which holds only while VarFileInfo is written last.
    const uint8_t expected[] = {0x09, 0x04, 0xb0, 0x04, 0x04, 0x08, 0xb0, 0x04};
    ASSERT_GE(out.size(), 8u);
    EXPECT_TRUE(std::equal(expected, expected + 8, out.end() - 8));
    // The Var block: header, "Translation" and its padding (32 bytes), values.
    EXPECT_EQ(out[out.size() - 8 - 32 + 2], 8); // its wValueLength
}

TEST(VersionInfo, SettingVersionsAddsMissingTextsAtTheEnd)
{
    Bytes in = resource({stringFileInfo({table(u"040904b0", {str(u"FileVersion", u"9"),
                                                             str(u"CompanyName", u"x")}),
                                         table(u"080404b0", {str(u"CompanyName", u"y")})}),
                         varFileInfo({0x04b00409, 0x04b00804})});
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    // An existing text keeps its place, so the first table's FileVersion stays ahead of
    // CompanyName. Missing texts are appended as the setters run; swapping these two calls would
    // put ProductVersion before FileVersion in the second table.
    info.SetFileVersion(0x10000, 52);
    info.SetProductVersion(0x10000, 52);

    CVersionInfo reread;
    Bytes out = written(info);
    ASSERT_TRUE(reread.FromBytes(out.data(), out.size()));
    auto keys = [](const CStringTable& t) {
        std::vector<std::u16string> k;
        for (const auto& s : t.strings()) k.push_back(s->key() + u"=" + s->value());
        return k;
    };
    const auto& tables = reread.stringFileInfo().tables();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(keys(*tables[0]), (std::vector<std::u16string>{
                                    u"FileVersion=1, 0, 0, 52", u"CompanyName=x",
                                    u"ProductVersion=1, 0, 0, 52"}));
    EXPECT_EQ(keys(*tables[1]), (std::vector<std::u16string>{
                                    u"CompanyName=y", u"FileVersion=1, 0, 0, 52",
                                    u"ProductVersion=1, 0, 0, 52"}));
}

TEST(VersionInfo, FormatsTheFourParts)
{
    EXPECT_EQ(CVersionInfo::FormatVersion(0x10000, 52), u"1, 0, 0, 52");
    EXPECT_EQ(CVersionInfo::FormatVersion(0xFFFFFFFF, 0x00070008), u"65535, 65535, 7, 8");
}

TEST(VersionInfo, GrowingBufferGivesTheSameBytesAsALargeOne)
{
    Bytes in = resource({stringFileInfo({table(u"080404b0", manyStrings(80))}),
                         varFileInfo({0x04b00804})});
    ASSERT_GT(in.size(), 2048u);
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    CVersionInfoBuffer grown;
    ASSERT_TRUE(info.Write(grown));
    EXPECT_EQ(grown.capacity() % 1024, 0u);
    EXPECT_GE(grown.capacity(), grown.length());
    // The reference buffer starts at 1 MiB. A block length has to fit 16 bits, so that buffer
    // never needs to grow and shows what the bytes are without any reallocation.
    EXPECT_EQ(Bytes(grown.data(), grown.data() + grown.length()), written(info, 1 << 20));
}

TEST(VersionInfo, RefusesABlockLongerThanSixteenBits)
{
    Bytes in = resource({stringFileInfo({table(u"080404b0", {str(u"A", u"a")})})});
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    // 33000 characters still fit a 16-bit value length counted in characters, but they take 66000
    // bytes, which the 16-bit block length cannot hold. This catches a check made on the character
    // count alone.
    info.stringFileInfo().tables()[0]->GetValue(u"Huge") = std::u16string(33000, u'x');
    CVersionInfoBuffer buffer;
    EXPECT_FALSE(info.Write(buffer));
    // Now the character count overflows as well: cut to 16 bits, 70000 would become 4464 and look
    // plausible.
    info.stringFileInfo().tables()[0]->GetValue(u"Huge") = std::u16string(70000, u'x');
    CVersionInfoBuffer buffer2;
    EXPECT_FALSE(info.Write(buffer2));
}

TEST(VersionInfo, AcceptsZeroPaddingAndALongerResource)
{
    Node sfi = stringFileInfo({chineseTable()});
    // A child of length zero followed by real data is refused in the malformed suite. Zeros that
    // merely fill the end of StringFileInfo have to be read as padding instead, without adding a
    // table or a string.
    sfi.trailingZeros = 8;
    Bytes in = resource({sfi, varFileInfo({0x04b00804})});
    in.insert(in.end(), 12, 0); // the resource is longer than its root block
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    EXPECT_EQ(info.stringFileInfo().tables()[0]->strings().size(), 5u);
}

TEST(VersionInfo, EmptyEditorWritesOnlyTheFixedInformation)
{
    CVersionInfo info;
    Bytes out = written(info);
    // Header and key (38 bytes), padding to 40, the fixed information.
    EXPECT_EQ(out.size(), 92u);
    EXPECT_EQ(out[0], 92);
    EXPECT_EQ(out[2], 52);
}

struct Malformed {
    const char* name;
    Bytes block;
};

// Overwrites one little-endian word in a copy of the block, without a bounds check, so offset + 1
// must lie inside it.
Bytes withWordAt(Bytes b, size_t offset, uint16_t value)
{
    b[offset] = uint8_t(value);
    b[offset + 1] = uint8_t(value >> 8);
    return b;
}

// The base of the patched cases. The same block is among the round-trip cases, so a refusal after
// patching comes from the patch and not from the block itself.
Bytes good() { return resource({stringFileInfo({chineseTable()}), varFileInfo({0x04b00804})}); }

Bytes cut(Bytes b, size_t count)
{
    b.resize(b.size() - count);
    return b;
}

// Offsets in good(): root header 0, key 6..37, fixed 40..91, StringFileInfo at 92.
constexpr size_t kStringFileInfo = 92;

Node withLength(Node n, int length)
{
    n.forcedLength = length;
    return n;
}

class VersionMalformed : public testing::TestWithParam<Malformed> {};

// Several cases break only deep inside the tree, after the fixed information has been read. The
// last three checks make sure that nothing read before the failure stays visible in the editor.
TEST_P(VersionMalformed, FailsAndLeavesTheEditorEmpty)
{
    const Bytes& in = GetParam().block;
    CVersionInfo info;
    EXPECT_FALSE(info.FromBytes(in.data(), in.size()));
    EXPECT_FALSE(info.loaded());
    EXPECT_TRUE(info.stringFileInfo().tables().empty());
    EXPECT_EQ(info.fixedInfo().signature, 0u);
}

// The numbers sit close to the limits. A root length of 36 ends right before the key's terminator
// at 36 and 37. A string of length 2 cannot hold its own 6-byte header, and one of length 12
// leaves room for three characters of its key and no terminator. The wrong fixed information has
// 40 bytes where 52 are needed.
INSTANTIATE_TEST_SUITE_P(
    Blocks, VersionMalformed,
    testing::Values(
        Malformed{"Empty", {}},
        Malformed{"ShorterThanAHeader", {0x06, 0x00, 0x34, 0x00}},
        Malformed{"Truncated", cut(good(), 10)},
        Malformed{"RootKeyUnterminated", withWordAt(good(), 0, 36)},
        Malformed{"FixedInfoOfWrongSize", resource({}, Bytes(40, 0))},
        Malformed{"FixedInfoWithoutSignature", withWordAt(good(), 40, 0x1234)},
        Malformed{"ChildOfLengthZero", withWordAt(good(), kStringFileInfo, 0)},
        Malformed{"ChildPastItsParent", withWordAt(good(), kStringFileInfo, 0x7000)},
        Malformed{"TablePastStringFileInfo",
                  resource({stringFileInfo({withLength(chineseTable(), 0x600)})})},
        Malformed{"StringOfLengthTwo",
                  resource({stringFileInfo({table(u"080404b0", {withLength(str(u"A", u"b"), 2)})})})},
        Malformed{"StringKeyUnterminated",
                  resource({stringFileInfo({table(u"080404b0", {withLength(str(u"LongKeyName", u""), 12)})})})}),
    [](const testing::TestParamInfo<Malformed>& p) { return std::string(p.param.name); });

TEST(VersionInfo, ValueWithoutTerminatorStopsAtItsBlock)
{
    Node s = str(u"Key", u"");
    // The block claims three characters but carries two. A reader that trusted the count would run
    // into the following block, so the value has to be clipped to "ab" and "Next" must still be
    // found at its proper start.
    s.valueLength = 3;
    s.value = {u'a', 0, u'b', 0}; // no terminator before the block ends
    Bytes in = resource({stringFileInfo({table(u"080404b0", {s, str(u"Next", u"n")})})});
    CVersionInfo info;
    ASSERT_TRUE(info.FromBytes(in.data(), in.size()));
    const CStringTable& t = *info.stringFileInfo().tables()[0];
    EXPECT_EQ(t.Find(u"Key")->value(), u"ab");
    EXPECT_EQ(t.Find(u"Next")->value(), u"n");
}

} // namespace
