/*
 * Checks record encoding and decoding, field lookup and zero-byte packing against byte strings
 * written out by hand, then against buffers of many sizes. Record cases come from one shared
 * table: each value is encoded, compared with its wire form, decoded again and compared with the
 * value minus its empty arrays. The same table drives the search for the smallest buffer that
 * works. Packing is checked both ways in the same manner, with guard bytes behind short buffers to
 * show writes past the end. Malformed records and streams must give -1.
 */
#include "scripting/SprotoWire.h"

#include "SprotoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace sprototest;

namespace {

// Fills the bytes behind a buffer's stated size, so that a write past the end changes one of them.
constexpr unsigned char kGuard = 0xA5;
constexpr size_t kGuardSize = 16;

// Builds the value a decoder can return for r: a field with no items leaves no trace on the wire,
// so it is dropped here, at every nesting depth.
Rec withoutEmpty(Rec r)
{
    for (auto it = r.fields.begin(); it != r.fields.end();) {
        if (it->second.empty()) {
            // erase already returns the next field, so the increment below must be skipped.
            it = r.fields.erase(it);
            continue;
        }
        for (Item& item : it->second)
            if (item.kind == Item::Struct)
                item.rec = std::make_shared<Rec>(withoutEmpty(*item.rec));
        ++it;
    }
    return r;
}

// Looks at everything from index from to the end of buf; callers pass the size they told the
// codec, so only the guard area is checked.
bool guardIntact(const std::vector<unsigned char>& buf, size_t from)
{
    for (size_t i = from; i < buf.size(); ++i)
        if (buf[i] != kGuard)
            return false;
    return true;
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct EncodeCase {
    const char* name;
    bool usePackage;
    Rec value;
    // Expected bytes as hex text; null in a case that is compared only with its own full encoding.
    const char* wire;
};

// Wire forms by example. A record starts with a 16-bit slot count, low byte first, then the slots,
// then the data parts. An even non-zero slot holds the value v as (v + 1) * 2, so 32766 gives FE
// FF and 32767 no longer fits. A zero slot points to a data part with a 4-byte length. An odd slot
// s skips (s + 1) / 2 tags: 13 00 is 19 and skips tags 0 to 9, so the next slot is tag 10.
std::vector<EncodeCase> encodeCases()
{
    Rec sub;
    sub.fields[0] = {I(1)};
    Rec subBool;
    subBool.fields[1] = {B(true)};
    // Array parts differ by element type: integers start with one byte giving the element size, 4
    // or 8, and a single wide element widens them all; booleans take one byte each; strings and
    // structs each carry their own 4-byte length.
    return {
        {"header type 1 session 2", true, Rec{{{0, {I(1)}}, {1, {I(2)}}}}, "02 00 04 00 06 00"},
        {"header session only", true, Rec{{{1, {I(1)}}}}, "02 00 01 00 04 00"},
        {"heartbeat request header", true, Rec{{{0, {I(2)}}, {1, {I(1)}}}}, "02 00 06 00 04 00"},
        {"empty record", false, Rec{}, "00 00"},
        {"integer 0 inline", false, Rec{{{0, {I(0)}}}}, "01 00 02 00"},
        {"integer 32766 inline", false, Rec{{{0, {I(32766)}}}}, "01 00 FE FF"},
        {"integer 32767 in 4 bytes", false, Rec{{{0, {I(32767)}}}}, "01 00 00 00 04 00 00 00 FF 7F 00 00"},
        {"integer -1 in 4 bytes", false, Rec{{{0, {I(-1)}}}}, "01 00 00 00 04 00 00 00 FF FF FF FF"},
        {"integer -2^31 in 4 bytes", false, Rec{{{0, {I(INT32_MIN)}}}},
         "01 00 00 00 04 00 00 00 00 00 00 80"},
        {"integer 2^31 in 8 bytes", false, Rec{{{0, {I(int64_t(1) << 31)}}}},
         "01 00 00 00 08 00 00 00 00 00 00 80 00 00 00 00"},
        {"small integer given as 64 bits", false, Rec{{{0, {I64(5)}}}},
         "01 00 00 00 08 00 00 00 05 00 00 00 00 00 00 00"},
        {"boolean true", false, Rec{{{1, {B(true)}}}}, "02 00 01 00 04 00"},
        {"boolean false", false, Rec{{{1, {B(false)}}}}, "02 00 01 00 02 00"},
        {"empty string", false, Rec{{{2, {S("")}}}}, "02 00 03 00 00 00 00 00 00 00"},
        {"string", false, Rec{{{2, {S("ab")}}}}, "02 00 03 00 00 00 02 00 00 00 61 62"},
        {"nested struct", false, Rec{{{3, {R(sub)}}}}, "02 00 05 00 00 00 04 00 00 00 01 00 04 00"},
        {"integer array of 4-byte elements", false, Rec{{{4, {I(1), I(-2)}}}},
         "02 00 07 00 00 00 09 00 00 00 04 01 00 00 00 FE FF FF FF"},
        {"integer array widened to 8 bytes", false, Rec{{{4, {I(1), I(int64_t(1) << 40)}}}},
         "02 00 07 00 00 00 11 00 00 00 08 01 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00"},
        {"widening sign-extends earlier elements", false, Rec{{{4, {I(-1), I(7), I64(3)}}}},
         "02 00 07 00 00 00 19 00 00 00 08 FF FF FF FF FF FF FF FF 07 00 00 00 00 00 00 00"
         " 03 00 00 00 00 00 00 00"},
        {"empty array is left out", false, Rec{{{4, {}}}}, "00 00"},
        {"boolean array", false, Rec{{{5, {B(true), B(false)}}}}, "02 00 09 00 00 00 02 00 00 00 01 00"},
        {"string array", false, Rec{{{6, {S("a"), S("")}}}},
         "02 00 0B 00 00 00 09 00 00 00 01 00 00 00 61 00 00 00 00"},
        {"struct array", false, Rec{{{7, {R(Rec{}), R(subBool)}}}},
         "02 00 0D 00 00 00 10 00 00 00 02 00 00 00 00 00 06 00 00 00 02 00 01 00 04 00"},
        {"gap before the last tag", false, Rec{{{10, {I(5)}}}}, "02 00 13 00 0C 00"},
        {"gap between fields", false, Rec{{{0, {I(1)}}, {10, {I(2)}}}}, "03 00 04 00 11 00 06 00"},
    };
}

TEST(SprotoWire, EncodesAndDecodesTheWireExamples)
{
    TestTypes t;
    for (const EncodeCase& c : encodeCases()) {
        SCOPED_TRACE(c.name);
        // Both header cases and plain records share the table, so each case names the type it is
        // encoded with.
        const sproto_type* st = c.usePackage ? t.package : t.all;
        std::string want = unhex(c.wire);
        EXPECT_EQ(hex(encode(st, c.value)), hex(want));

        Rec back;
        // The result is the number of bytes consumed, which must be the whole record.
        EXPECT_EQ(decode(st, want, &back), static_cast<ptrdiff_t>(want.size()));
        EXPECT_EQ(back, withoutEmpty(c.value));

        // Trailing bytes belong to the next record and are not counted.
        Rec again;
        EXPECT_EQ(decode(st, want + std::string("\x01\x02\x03", 3), &again), static_cast<ptrdiff_t>(want.size()));
    }
}

// Grows the buffer one byte at a time from 0 until encoding first succeeds, checking the guard
// after each try, including the successful one.
TEST(SprotoWire, EncodeFailsInEveryBufferTooSmallWithoutWritingPastIt)
{
    TestTypes t;
    // Mixes the kinds of data in one record: 70000 is too large for a slot, 2^40 widens its array
    // to 8-byte elements, and tag 10 comes after a gap.
    Rec big;
    big.fields[0] = {I(70000)};
    big.fields[2] = {S("some text")};
    big.fields[4] = {I(1), I(int64_t(1) << 40), I(3)};
    big.fields[6] = {S("x"), S("yz")};
    big.fields[7] = {R(Rec{{{2, {S("inner")}}}})};
    big.fields[10] = {I(9)};
    std::vector<EncodeCase> cases = encodeCases();
    cases.push_back({"mixed record", false, big, nullptr});
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sproto_type* st = c.usePackage ? t.package : t.all;
        std::string full = encode(st, c.value);
        // The slots of every field are reserved before the data parts go in,
        // (also in nested records), so the smallest buffer that works holds
        // the record plus the unused reserves; every smaller one fails
        // untouched behind its end.
        size_t need = full.size() + 256;
        bool done = false;
        for (size_t size = 0; size <= need && !done; ++size) {
            std::vector<unsigned char> buf(size + kGuardSize, kGuard);
            // The callback's argument is a non-const pointer, hence the cast.
            ptrdiff_t r = sproto_encode(st, buf.data(), size, encodeRec, const_cast<Rec*>(&c.value));
            EXPECT_TRUE(guardIntact(buf, size)) << "size " << size;
            // A negative result means this size was too small, and the next one is tried.
            if (r >= 0) {
                EXPECT_EQ(hex(std::string(buf.begin(), buf.begin() + r)), hex(full)) << "size " << size;
                done = true;
            }
        }
        // Without this, an encoder that failed at every size would pass, since the loop compares
        // output only on success.
        EXPECT_TRUE(done);
    }
}

// Reaching tag 32768 first means skipping 32768 tags, which takes the slot 2 * 32768 - 1 = 65535,
// the largest 16-bit value. One tag further would need 65537, so encoding has to fail.
TEST(SprotoWire, SkipSlotsReachTheirLimit)
{
    Types types;
    sproto_type* edge = types.add("edge");
    types.define(edge, {F("last", 32768, SPROTO_TINTEGER)});
    sproto_type* beyond = types.add("beyond");
    types.define(beyond, {F("last", 32769, SPROTO_TINTEGER)});
    Rec atEdge{{{32768, {I(1)}}}};
    EXPECT_EQ(hex(encode(edge, atEdge)), "02 00 FF FF 04 00");
    Rec back;
    EXPECT_EQ(decode(edge, unhex("02 00 FF FF 04 00"), &back), 6);
    EXPECT_EQ(back, atEdge);

    char buf[64];
    Rec tooFar{{{32769, {I(1)}}}};
    EXPECT_EQ(sproto_encode(beyond, buf, sizeof buf, encodeRec, &tooFar), -1);
}

// A callback that answers every field with a fixed result.
ptrdiff_t g_answer;
// Ignores its arguments and writes nothing, so tests using it can check only the encoder's return
// value, not the bytes.
ptrdiff_t answer(const sproto_field_args*)
{
    return g_answer;
}

TEST(SprotoWire, EncodeRejectsBadCallbackResults)
{
    TestTypes t;
    char buf[256];
    // The package fields are integers, and none of these results is an integer size of 4 or 8
    // bytes.
    for (ptrdiff_t bad : {ptrdiff_t(-1), ptrdiff_t(1), ptrdiff_t(5), ptrdiff_t(9)}) {
        g_answer = bad;
        EXPECT_EQ(sproto_encode(t.package, buf, sizeof buf, answer, nullptr), -1) << bad;
    }
    // A string or struct claiming more bytes than its room.
    Types types;
    sproto_type* text = types.add("text");
    types.define(text, {F("s", 0, SPROTO_TSTRING)});
    sproto_type* holder = types.add("holder");
    types.define(holder, {F("t", 0, SPROTO_TSTRUCT, text)});
    // Slot count, one slot and the data length take 2 + 2 + 4 = 8 bytes, leaving 248 of the 256
    // for text, so a result of 256 claims too much.
    g_answer = sizeof buf;
    EXPECT_EQ(sproto_encode(text, buf, sizeof buf, answer, nullptr), -1);
    EXPECT_EQ(sproto_encode(holder, buf, sizeof buf, answer, nullptr), -1);
    // A string's result is its length plus one: 249 stands for 248 bytes, which with the 8 bytes
    // before them fill the buffer exactly.
    g_answer = sizeof buf - 8 + 1;
    EXPECT_EQ(sproto_encode(text, buf, sizeof buf, answer, nullptr), static_cast<ptrdiff_t>(sizeof buf));
}

TEST(SprotoWire, DecodeRejectsMalformedRecords)
{
    TestTypes t;
    // Where a wire starts with an odd slot, that slot selects the field under test: 01 leads to
    // the boolean at tag 1, 03 to the string at 2, 05 to the struct at 3, 07 to the integer array
    // at 4, 0B to the string array at 6 and 0D to the struct array at 7.
    struct Case {
        const char* name;
        const char* wire;
    } cases[] = {
        {"no slot count", ""},
        {"half a slot count", "01"},
        {"slot missing", "01 00"},
        {"slots beyond the data", "03 00 02 00 02 00"},
        {"data part without its length", "01 00 00 00 04 00"},
        {"data part longer than the record", "01 00 00 00 05 00 00 00 01 02 03 04"},
        {"length that would overflow", "01 00 00 00 FF FF FF FF 00"},
        {"inline value on a string", "02 00 03 00 04 00"},
        {"inline value on an array", "02 00 07 00 04 00"},
        {"inline value on a struct", "02 00 05 00 04 00"},
        {"boolean in a data part", "02 00 01 00 00 00 04 00 00 00 01 00 00 00"},
        {"integer data part of 5 bytes", "01 00 00 00 05 00 00 00 01 02 03 04 05"},
        {"integer data part of 0 bytes", "01 00 00 00 00 00 00 00"},
        {"integer array of 0 bytes", "02 00 07 00 00 00 00 00 00 00"},
        {"integer array element size 3", "02 00 07 00 00 00 04 00 00 00 03 01 02 03"},
        {"integer array not a multiple", "02 00 07 00 00 00 06 00 00 00 04 01 02 03 04 05"},
        {"string element beyond the part", "02 00 0B 00 00 00 05 00 00 00 09 00 00 00 61"},
        {"string element without its length", "02 00 0B 00 00 00 03 00 00 00 01 00 00"},
        {"struct element beyond the part", "02 00 0D 00 00 00 06 00 00 00 05 00 00 00 00 00"},
        {"nested record malformed", "02 00 05 00 00 00 02 00 00 00 01 00"},
        {"nested record shorter than its part", "02 00 05 00 00 00 03 00 00 00 00 00 07"},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so nothing decoded before a failure carries over.
        Rec r;
        EXPECT_EQ(decode(t.all, unhex(c.wire), &r), -1) << c.name;
    }
}

TEST(SprotoWire, DecodeSkipsTagsTheTypeLacks)
{
    TestTypes t;
    // type = 1 (tag 0), four absent tags, a string at tag 5 and an inline 3
    // at tag 6: the package type knows only tags 0 and 1.
    std::string wire = unhex("04 00 04 00 07 00 00 00 08 00 03 00 00 00 61 62 63");
    Rec r;
    // The count includes the data part of the unknown string: 2 bytes of slot count, 8 of slots, 4
    // of length and 3 of text make 17.
    EXPECT_EQ(decode(t.package, wire, &r), static_cast<ptrdiff_t>(wire.size()));
    // Tag 1 is known to the type but lies in the skipped range, so it must not appear.
    EXPECT_EQ(r, (Rec{{{0, {I(1)}}}}));

    // Tags counted past the 32-bit range are simply unknown.
    std::string far = RecordWriter::raw(std::vector<unsigned>(65535, 0xffff), "");
    EXPECT_EQ(decode(t.package, far, &r), static_cast<ptrdiff_t>(far.size()));
}

// When a type's tags follow each other without a gap, base is the first tag; otherwise it is -1.
// maxn counts the slots a full record can need, one per field and one per gap.
TEST(SprotoWire, FindFieldByBaseAndBySearch)
{
    TestTypes t;
    EXPECT_EQ(t.package->base, 0);
    EXPECT_EQ(t.package->maxn, 2);
    EXPECT_EQ(t.all->base, -1);
    EXPECT_EQ(t.all->maxn, 10);
    EXPECT_STREQ(sproto_find_field(t.package, 1)->name, "session");
    // A tag just outside the range, on either side, must give null rather than a neighbouring
    // field.
    EXPECT_EQ(sproto_find_field(t.package, 2), nullptr);
    EXPECT_EQ(sproto_find_field(t.package, -1), nullptr);
    EXPECT_STREQ(sproto_find_field(t.all, 10)->name, "far");
    EXPECT_STREQ(sproto_find_field(t.all, 0)->name, "i");
    // Tag 9 lies inside the gap before tag 10, so a search that settled for the nearest field
    // would fail here.
    EXPECT_EQ(sproto_find_field(t.all, 9), nullptr);
    EXPECT_EQ(sproto_find_field(t.all, 11), nullptr);

    Types types;
    sproto_type* shifted = types.add("shifted");
    types.define(shifted, {F("a", 1, SPROTO_TINTEGER), F("b", 2, SPROTO_TINTEGER)});
    EXPECT_EQ(shifted->base, 1);
    // Two fields plus the skip slot for the missing tag 0 make three.
    EXPECT_EQ(shifted->maxn, 3);
    EXPECT_EQ(sproto_find_field(shifted, 0), nullptr);
    EXPECT_STREQ(sproto_find_field(shifted, 2)->name, "b");
}

// Rounds up to whole groups of 8 with zero bytes, as unpacking returns them: 6 bytes become 8, 9
// become 16, and empty stays empty.
std::string padded(std::string s)
{
    s.resize((s.size() + 7) / 8 * 8, '\0');
    return s;
}

// Sizes the buffer by the bound alone, so every use also tests that the bound is enough.
std::string pack(const std::string& in)
{
    std::vector<char> buf(sproto_pack_bound(in.size()));
    ptrdiff_t n = sproto_pack(in.data(), in.size(), buf.data(), buf.size());
    // A negative count must not reach the string constructor, where it would turn into a huge
    // length.
    return n < 0 ? "<error>" : std::string(buf.data(), static_cast<size_t>(n));
}

// Packing puts a bitmap byte before each group of 8, with bit i set if byte i is non-zero, and
// drops the zeros: 02 00 04 00 06 00 sets bits 0, 2 and 4, giving 15 02 04 06. A full group
// becomes FF, a count of further groups, and the raw bytes. Later groups join that run if they
// have at least six non-zero bytes, up to 256 groups in all.
TEST(SprotoWire, PacksAndUnpacksTheExamples)
{
    std::string run = unhex("01 02 03 04 05 06 07 08");
    struct Case {
        const char* name;
        std::string in;
        std::string packed;
    } cases[] = {
        {"nothing", "", ""},
        {"header", unhex("02 00 04 00 06 00"), unhex("15 02 04 06")},
        {"heartbeat header", unhex("02 00 06 00 04 00"), unhex("15 02 06 04")},
        {"zero group", std::string(8, '\0'), unhex("00")},
        {"full group opens a run", run, unhex("FF 00") + run},
        {"six non-zero bytes join the run", run + unhex("01 02 03 04 05 06 00 00"),
         unhex("FF 01") + run + unhex("01 02 03 04 05 06 00 00")},
        {"five non-zero bytes close the run", run + unhex("01 02 03 04 05 00 00 00"),
         unhex("FF 00") + run + unhex("1F 01 02 03 04 05")},
        {"nine bytes need twelve", run + unhex("09"), unhex("FF 00") + run + unhex("01 09")},
        {"short last group joins the run padded", run + unhex("01 02 03 04 05 06"),
         unhex("FF 01") + run + unhex("01 02 03 04 05 06 00 00")},
        {"256 groups fill a run", repeat(run, 257),
         unhex("FF FF") + repeat(run, 256) + unhex("FF 00") + run},
        {"seven non-zero bytes alone", unhex("00 01 02 03 04 05 06 07"), unhex("FE 01 02 03 04 05 06 07")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string packed = pack(c.in);
        EXPECT_EQ(hex(packed), hex(c.packed));
        EXPECT_LE(packed.size(), sproto_pack_bound(c.in.size()));

        // One packed byte yields at most 8 unpacked ones, as a zero bitmap does, so this is always
        // large enough; the extra 8 keep it non-empty for empty input.
        std::vector<char> out(packed.size() * 8 + 8);
        ptrdiff_t n = sproto_unpack(packed.data(), packed.size(), out.data(), out.size());
        // Stops here on failure, because the count is used as a string length below.
        ASSERT_GE(n, 0);
        EXPECT_EQ(n % 8, 0);
        EXPECT_EQ(hex(std::string(out.data(), static_cast<size_t>(n))), hex(padded(c.in)));

        // Too small a buffer: the full size is still reported, only a prefix
        // written, and nothing behind the buffer touched.
        for (size_t size = 0; size < packed.size(); ++size) {
            std::vector<unsigned char> buf(size + kGuardSize, kGuard);
            EXPECT_EQ(sproto_pack(c.in.data(), c.in.size(), buf.data(), size),
                      static_cast<ptrdiff_t>(packed.size()));
            EXPECT_EQ(std::string(buf.begin(), buf.begin() + size), packed.substr(0, size));
            EXPECT_TRUE(guardIntact(buf, size)) << size;
        }
        std::string unpacked = padded(c.in);
        // Steps of 3 end the buffer inside a group as well as between groups, so partly written
        // groups are covered.
        for (size_t size = 0; size < unpacked.size(); size += 3) {
            std::vector<unsigned char> buf(size + kGuardSize, kGuard);
            EXPECT_EQ(sproto_unpack(packed.data(), packed.size(), buf.data(), size),
                      static_cast<ptrdiff_t>(unpacked.size()));
            EXPECT_EQ(std::string(buf.begin(), buf.begin() + size), unpacked.substr(0, size));
            EXPECT_TRUE(guardIntact(buf, size)) << size;
        }
    }
}

TEST(SprotoWire, PackBoundHoldsForEveryShapeOfInput)
{
    // Runs broken by sparse groups, short tails behind runs, long runs:
    // random mixes of dense and sparse groups of every length up to 5000.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        size_t len = rng() % 5000;
        std::string in(len, '\0');
        // Out of 8, the chance that a byte is non-zero: 0 leaves a group empty, 8 fills it
        // completely.
        int density = static_cast<int>(rng() % 9);
        for (size_t i = 0; i < len; ++i) {
            if (i % 8 == 0)
                density = rng() % 3 == 0 ? static_cast<int>(rng() % 9) : density;
            if (static_cast<int>(rng() % 8) < density)
                in[i] = static_cast<char>(1 + rng() % 255);
        }
        std::string packed = pack(in);
        ASSERT_LE(packed.size(), sproto_pack_bound(len)) << "length " << len;
    }
    // The tightest cases: a run ended by a tail of one or six bytes.
    std::string run = unhex("01 02 03 04 05 06 07 08");
    // Going past 256 groups makes the input need a second run header. With one group, the one-byte
    // tail packs 9 bytes into 12 and the six-byte tail packs 14 into 18.
    for (int groups = 1; groups <= 300; ++groups) {
        for (const std::string& tail : {std::string("\x09"), unhex("01 02 03 04 05 06")}) {
            std::string in = repeat(run, groups) + tail;
            ASSERT_LE(pack(in).size(), sproto_pack_bound(in.size())) << groups;
        }
    }
}

TEST(SprotoWire, UnpackRejectsMalformedStreams)
{
    const char* cases[] = {
        "FF",                         // run without its count
        "FF 00 01 02 03",             // run ends early
        "FF 01 01 02 03 04 05 06 07 08", // count says two groups
        "03 01",                      // two bits set, one byte
        "15 02 04 06 80",             // last bitmap without its byte
    };
    char out[64];
    for (const char* c : cases) {
        std::string in = unhex(c);
        // The last stream starts with a valid group, so the error must win even after output has
        // been produced.
        EXPECT_EQ(sproto_unpack(in.data(), in.size(), out, sizeof out), -1) << c;
        // With no buffer the call only measures, and it must still find the damage instead of
        // returning a size.
        EXPECT_EQ(sproto_unpack(in.data(), in.size(), nullptr, 0), -1) << c;
    }
}

} // namespace
