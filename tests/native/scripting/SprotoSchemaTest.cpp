/*
 * Tests the loading of a binary schema bundle into a table of types and protocols, and the lookups
 * and text dump over that table. Bundles come from the record writer in the support header, and
 * one laid out by hand checks that writer independently, so the two cannot share a mistake
 * unnoticed. Each test loads through sproto_from_bundle, then inspects fields and compares
 * pointers into the loaded type array. The last test feeds broken bundles, for which the loader
 * has to return null.
 */
#include "scripting/SprotoSchema.h"

#include "SprotoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace sprototest;

namespace {

// Owns one loaded schema and frees it at the end of the test. Copying is disabled because two
// holders would free the same schema twice. A refused bundle leaves s null, so tests check it
// before use.
struct SchemaHolder {
    explicit SchemaHolder(const std::string& bundle) : s(sproto_from_bundle(bundle.data(), bundle.size())) {}
    ~SchemaHolder() { sproto_free(s); }
    SchemaHolder(const SchemaHolder&) = delete;
    SchemaHolder& operator=(const SchemaHolder&) = delete;
    sproto* s;
};

// The write position after the dump gives the length of the text, so the string is sized from it
// before rewinding and reading back.
std::string dumpText(const sproto* s)
{
    FILE* f = std::tmpfile();
    sproto_dump_to(s, f);
    std::string text(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    size_t n = std::fread(&text[0], 1, text.size(), f);
    text.resize(n);
    std::fclose(f);
    return text;
}

// .package { type 0 : integer  session 1 : integer }, laid out by hand.
const char* kPackageBundle =
    "01 00 00 00 48 00 00 00"                        // group: one slot, the type array
    " 44 00 00 00"                                   // type record of 68 bytes
    " 02 00 00 00 00 00 07 00 00 00 70 61 63 6B 61 67 65"    // name "package"
    " 2F 00 00 00"                                   // field array of 47 bytes
    " 12 00 00 00 04 00 00 00 02 00 01 00 02 00 04 00 00 00 74 79 70 65"
    " 15 00 00 00 04 00 00 00 02 00 01 00 04 00 07 00 00 00 73 65 73 73 69 6F 6E";

TEST(SprotoSchema, ReadsAHandLaidBundle)
{
    std::string bundle = unhex(kPackageBundle);
    // The test writer lays records out the same way.
    EXPECT_EQ(hex(groupRecord({typeRecord("package", {fieldRecord({"type", kInteger, -1, 0}),
                                                      fieldRecord({"session", kInteger, -1, 1})})},
                              {})),
              hex(bundle));

    // In the hand-laid bytes, a slot of 0 points to a data part, an even slot holds (value + 1) *
    // 2, and an odd slot skips tags. Field "session" has the slots 0, 2, 1, 4: name in the data,
    // buildin 0, type index skipped, tag 1.
    SchemaHolder h(bundle);
    ASSERT_NE(h.s, nullptr);
    EXPECT_EQ(h.s->type_n, 1);
    EXPECT_EQ(h.s->protocol_n, 0);
    sproto_type* package = sproto_querytype(h.s, "package");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->n, 2);
    // The tags run 0, 1 without a gap, so base is the first tag. With a gap it is -1, as for "bag"
    // in a later test.
    EXPECT_EQ(package->base, 0);
    EXPECT_EQ(package->maxn, 2);
    EXPECT_STREQ(package->f[1].name, "session");
    EXPECT_EQ(package->f[1].type, SPROTO_TINTEGER);
    EXPECT_EQ(package->f[1].key, -1);

    // Values 1 and 2 are stored inline as (1 + 1) * 2 = 4 and (2 + 1) * 2 = 6, so the encoded
    // header has two slots and no data part.
    Rec header{{{0, {I(1)}}, {1, {I(2)}}}};
    EXPECT_EQ(hex(encode(package, header)), "02 00 04 00 06 00");
}

TEST(SprotoSchema, LooksUpTypesAndProtocolsOfTheRequestSchema)
{
    SchemaHolder h(requestSchemaBundle());
    ASSERT_NE(h.s, nullptr);
    EXPECT_EQ(h.s->type_n, 5);
    EXPECT_EQ(h.s->protocol_n, 3);
    EXPECT_EQ(sproto_querytype(h.s, "package"), &h.s->type[2]);
    // A proper prefix of an existing name must not match, which a comparison bounded by the
    // shorter length would allow.
    EXPECT_EQ(sproto_querytype(h.s, "packag"), nullptr);
    EXPECT_EQ(sproto_querytype(h.s, "unit_test.request")->n, 0);

    EXPECT_EQ(sproto_protocol_tag(h.s, "get_update_info"), 1);
    EXPECT_EQ(sproto_protocol_tag(h.s, "heartbeat"), 2);
    EXPECT_EQ(sproto_protocol_tag(h.s, "nothing"), -1);
    const sproto_protocol* p = sproto_protocol_by_tag(h.s, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "get_update_info");
    EXPECT_EQ(p->request, &h.s->type[0]);
    EXPECT_EQ(p->response, &h.s->type[1]);
    p = sproto_protocol_by_tag(h.s, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->request, nullptr);
    EXPECT_EQ(p->response, nullptr);
    EXPECT_STREQ(sproto_protocol_by_tag(h.s, 3)->name, "unit_test");
    EXPECT_EQ(sproto_protocol_by_tag(h.s, 0), nullptr);
    EXPECT_EQ(sproto_protocol_by_tag(h.s, 4), nullptr);
    // Cut to 32 bits this tag would become 1 and wrongly find get_update_info, so the lookup has
    // to compare the full width.
    EXPECT_EQ(sproto_protocol_by_tag(h.s, 1 + (1LL << 32)), nullptr);

    EXPECT_EQ(dumpText(h.s),
              "=== 5 types ===\n"
              "get_update_info.request\n"
              "\tphone_plat (0) integer\n"
              "\tclient_version (1) string\n"
              "\tres_version (2) string\n"
              "\tlogin_channel (3) string\n"
              "get_update_info.response\n"
              "\terror_code (0) integer\n"
              "\tattach_msg (1) string\n"
              "\tupdate_bonus (2) string\n"
              "\tupdate_text (3) string\n"
              "package\n"
              "\ttype (0) integer\n"
              "\tsession (1) integer\n"
              "unit_test.request\n"
              "unit_test.response\n"
              "\terror_code (0) integer\n"
              "=== 3 protocol ===\n"
              "\tget_update_info (1) request:get_update_info.request response:get_update_info.response\n"
              "\theartbeat (2) request:(null)\n"
              "\tunit_test (3) request:unit_test.request response:unit_test.response\n");
}

TEST(SprotoSchema, ReadsStructArraysKeysAndResponseOnlyProtocols)
{
    SchemaHolder h(kindsSchemaBundle());
    ASSERT_NE(h.s, nullptr);
    sproto_type* bag = sproto_querytype(h.s, "bag");
    sproto_type* item = sproto_querytype(h.s, "item");
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->f[0].type, SPROTO_TSTRUCT | SPROTO_TARRAY);
    EXPECT_EQ(bag->f[0].st, item);
    // The key is the tag of the element's field that indexes the array, here "id" with tag 0; the
    // dump shows it as item(0).
    EXPECT_EQ(bag->f[0].key, 0);
    EXPECT_EQ(bag->f[2].st, bag);   // refers to itself
    EXPECT_EQ(bag->base, -1);
    // Five fields plus one skip slot for the missing tag 4 make six header slots at most.
    EXPECT_EQ(bag->maxn, 6);
    const sproto_protocol* peek = sproto_protocol_by_tag(h.s, 7);
    ASSERT_NE(peek, nullptr);
    // The record carries an odd skip slot in the request position, so index 1 after it is read as
    // the response and not as the request.
    EXPECT_EQ(peek->request, nullptr);
    EXPECT_EQ(peek->response, item);
    EXPECT_EQ(dumpText(h.s),
              "=== 2 types ===\n"
              "bag\n"
              "\titems (0) *item(0)\n"
              "\tflags (1) *boolean\n"
              "\tchild (2) bag\n"
              "\tnames (3) *string\n"
              "\tnums (5) *integer\n"
              "item\n"
              "\tid (0) integer\n"
              "\tname (1) string\n"
              "\tok (2) boolean\n"
              "=== 1 protocol ===\n"
              "\tpeek (7) request:(null) response:item\n");
}

TEST(SprotoSchema, LongNamesGetPagesOfTheirOwn)
{
    // One name far longer than its neighbours is placed in the middle of forty types. Looking up
    // both the long name and the last type shows that storing it neither damages nor misplaces the
    // names that come after it.
    std::string longName(3000, 'n');
    std::vector<std::string> types;
    for (int i = 0; i < 40; ++i)
        types.push_back(typeRecord(i == 20 ? longName : "t" + std::to_string(i),
                                   {fieldRecord({"f" + std::to_string(i), kString, -1, i})}));
    SchemaHolder h(groupRecord(types, {}));
    ASSERT_NE(h.s, nullptr);
    EXPECT_EQ(sproto_querytype(h.s, longName.c_str()), &h.s->type[20]);
    EXPECT_STREQ(sproto_querytype(h.s, "t39")->f[0].name, "f39");
}

TEST(SprotoSchema, RefusesMalformedBundles)
{
    auto name = [](const char* n) { return u32(static_cast<uint32_t>(std::strlen(n))) + n; };
    // The second type "u" makes 0 and 1 valid type indexes, so the case that uses index 2 sits
    // exactly one past the end.
    auto withField = [](const std::string& field) {
        return groupRecord({typeRecord("t", {field}), typeRecord("u", {})}, {});
    };
    // Only one type exists here, so index 0 is the sole valid request or response.
    auto withProtocol = [](const std::string& proto) {
        return groupRecord({typeRecord("t", {})}, {proto});
    };
    std::string goodField = fieldRecord({"f", kInteger, -1, 0});
    std::string goodType = typeRecord("t", {goodField});
    // Each bundle is meant to break a single rule, and what names it in the failure message. The
    // text is a std::string because the bytes contain zeros. For example, slots 0, 2, 1, 2
    // describe a correct field, but the name's length says 9 while one byte follows. The type
    // array with trailing bytes counts two bytes more than its 4-byte length and element need.
    struct Case {
        const char* what;
        std::string bundle;
    } cases[] = {
        {"nothing", ""},
        {"empty schema", unhex("00 00")},
        {"group of three slots", RecordWriter::raw({0, 0, 0}, u32(0) + u32(0) + u32(0))},
        {"group slot inline", RecordWriter::raw({2}, "")},
        {"group part beyond the bundle", RecordWriter::raw({0}, u32(100))},
        {"type element beyond its array", RecordWriter::raw({0}, u32(8) + u32(50) + "0123")},
        {"type array with trailing bytes", RecordWriter::raw({0}, u32(static_cast<uint32_t>(goodType.size() + 6))
                                                                + u32(static_cast<uint32_t>(goodType.size()))
                                                                + goodType + "xy")},
        {"type record shorter than 4 bytes", groupRecord({unhex("00 00")}, {})},
        {"type record of three slots", groupRecord({RecordWriter::raw({0, 0, 0}, name("t") + u32(0) + u32(0))}, {})},
        {"type name inline", groupRecord({RecordWriter::raw({2}, "")}, {})},
        {"type without slots", groupRecord({RecordWriter::raw({}, "....")}, {})},
        {"field record of no slots", withField(RecordWriter::raw({}, "xx"))},
        {"field record shorter than 4 bytes", withField(unhex("00 00"))},
        {"field with tag 6", withField(RecordWriter().part(0, "f").inl(1, 0).inl(3, 0).inl(6, 1).bytes())},
        {"field without a name", withField(RecordWriter().inl(1, 0).inl(3, 0).bytes())},
        {"field name inline", withField(RecordWriter().inl(0, 5).inl(1, 0).inl(3, 0).bytes())},
        {"field without a tag", withField(RecordWriter().part(0, "f").inl(1, 0).bytes())},
        {"field tag as a data part", withField(RecordWriter().part(0, "f").inl(1, 0).part(3, "x").bytes())},
        {"field without buildin or type", withField(RecordWriter().part(0, "f").inl(3, 0).bytes())},
        {"buildin 3", withField(RecordWriter().part(0, "f").inl(1, 3).inl(3, 0).bytes())},
        {"buildin and type", withField(RecordWriter().part(0, "f").inl(1, 0).inl(2, 1).inl(3, 0).bytes())},
        {"type index out of range", withField(fieldRecord({"f", -1, 2, 0}))},
        {"field name beyond the record", withField(RecordWriter::raw({0, 2, 1, 2}, u32(9) + "f"))},
        {"field tags not ascending",
         groupRecord({typeRecord("t", {fieldRecord({"a", kInteger, -1, 3}), fieldRecord({"b", kInteger, -1, 3})})},
                     {})},
        {"protocol without a tag", withProtocol(RecordWriter::raw({0, 1}, name("p")))},
        {"protocol name inline", withProtocol(RecordWriter::raw({2, 2}, ""))},
        {"protocol tag as a data part", withProtocol(RecordWriter::raw({0, 0}, name("p") + u32(0)))},
        {"protocol request out of range", withProtocol(protocolRecord("p", 1, 1, -1))},
        {"protocol response out of range", withProtocol(protocolRecord("p", 1, 0, 5))},
        {"protocol with a fifth item", withProtocol(RecordWriter::raw({0, 2, 2, 2, 2}, name("p")))},
        {"protocol record shorter than 4 bytes", withProtocol(unhex("00 00"))},
    };
    for (const Case& c : cases) {
        sproto* s = sproto_from_bundle(c.bundle.data(), c.bundle.size());
        EXPECT_EQ(s, nullptr) << c.what;
        // Accepts the expected null, and releases the schema if a bundle was loaded after all.
        sproto_free(s);
    }

    // Skip slots are allowed in a protocol record: a fifth odd slot is passed over.
    SchemaHolder skipped(withProtocol(RecordWriter::raw({0, 2, 1, 1, 1}, name("p"))));
    ASSERT_NE(skipped.s, nullptr);
    EXPECT_EQ(skipped.s->proto[0].tag, 0);

    // Every cut of a good bundle is refused.
    std::string good = requestSchemaBundle();
    // Covers each length from 0 to one byte short of the whole, so every length field and part
    // boundary gets cut once.
    for (size_t n = 0; n < good.size(); ++n) {
        sproto* s = sproto_from_bundle(good.data(), n);
        EXPECT_EQ(s, nullptr) << n;
        sproto_free(s);
    }
}

} // namespace
