// Helpers for the codec tests and fuzzers: a small value tree that the codec
// encodes from and decodes into, hand-built types, hex text, and a writer of
// schema bundles that follows the record layout byte by byte on its own.
#pragma once

#include "scripting/SprotoWire.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprototest {

inline std::string hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

// The conversion skips blanks before each pair and %n reports how far to advance. Reading stops at
// the end of the text or at the first thing that is not hex, without an error.
inline std::string unhex(const char* text)
{
    std::string out;
    unsigned v;
    int n;
    while (std::sscanf(text, " %2x%n", &v, &n) == 1) {
        out += static_cast<char>(v);
        text += n;
    }
    return out;
}

inline std::string u32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// ---- value tree

struct Rec;

// One value, with kind telling which member counts: i for Int and Bool, s for Str, rec for Struct.
// The record is held by pointer because Rec is still incomplete here and contains items itself.
struct Item {
    enum Kind { Int, Bool, Str, Struct } kind = Int;
    int64_t i = 0;
    bool wide = false;   // Int: hand the codec 64 bits
    std::string s;
    std::shared_ptr<Rec> rec;

    bool operator==(const Item& o) const;
};

// Values by tag: one item for a plain field, the elements for an array.
struct Rec {
    std::map<int, std::vector<Item>> fields;
    bool operator==(const Rec& o) const { return fields == o.fields; }
};

// wide is left out on purpose: it only chooses the width handed to the encoder, and the decoder
// sets it from the value's range. I64(5) therefore equals a decoded 5. Structs compare by content,
// so rec must not be null.
inline bool Item::operator==(const Item& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Int:
        return i == o.i;
    case Bool:
        return (i != 0) == (o.i != 0);
    case Str:
        return s == o.s;
    case Struct:
        return *rec == *o.rec;
    }
    return false;
}

inline Item I(int64_t v)
{
    Item it;
    it.i = v;
    it.wide = v < INT32_MIN || v > INT32_MAX;
    return it;
}
// Forces the 8-byte path even for a small value, so tests can check that both widths describe the
// same number.
inline Item I64(int64_t v)
{
    Item it = I(v);
    it.wide = true;
    return it;
}
inline Item B(bool v)
{
    Item it;
    it.kind = Item::Bool;
    it.i = v;
    return it;
}
inline Item S(std::string v)
{
    Item it;
    it.kind = Item::Str;
    it.s = std::move(v);
    return it;
}
inline Item R(Rec r)
{
    Item it;
    it.kind = Item::Struct;
    it.rec = std::make_shared<Rec>(std::move(r));
    return it;
}

ptrdiff_t encodeRec(const sproto_field_args* a);

// Writes one value where the codec asks and returns its size in bytes, or -1 when it does not fit.
// The copies go through memcpy because the target need not be aligned for an integer.
inline ptrdiff_t encodeItem(const sproto_field_args* a, const Item& it)
{
    switch (it.kind) {
    case Item::Int:
        if (it.wide) {
            int64_t v = it.i;
            std::memcpy(a->value, &v, 8);
            return 8;
        } else {
            int32_t v = static_cast<int32_t>(it.i);
            std::memcpy(a->value, &v, 4);
            return 4;
        }
    case Item::Bool: {
        int32_t v = it.i != 0;
        std::memcpy(a->value, &v, 4);
        return 4;
    }
    case Item::Str:
        if (it.s.size() > a->length)
            return -1;
        std::memcpy(a->value, it.s.data(), it.s.size());
        // The extra 1 keeps an empty string apart from an absent field, for which encodeRec
        // returns 0: "" reports 1 and "abc" reports 4.
        return static_cast<ptrdiff_t>(it.s.size()) + 1;
    case Item::Struct:
        return sproto_encode(a->structType, a->value, a->length, encodeRec, it.rec.get());
    }
    return -1;
}

// Encoder callback, called with the Rec as context. Returning 0 means that there is no value: for
// a plain field that it is absent, for an array that the elements have run out.
inline ptrdiff_t encodeRec(const sproto_field_args* a)
{
    const Rec* r = static_cast<const Rec*>(a->context);
    auto f = r->fields.find(a->tag);
    if (f == r->fields.end())
        return 0;
    // Array elements are numbered from 1 and a plain field has index 0, so both 0 and 1 select the
    // first item.
    size_t at = a->index == 0 ? 0 : static_cast<size_t>(a->index - 1);
    if (at >= f->second.size())
        return 0;
    return encodeItem(a, f->second[at]);
}

// Decodes into a Rec; nested records must use exactly their data part.
struct DecodeInto {
    Rec* rec;
    int depth;
};

// Decoder callback, the counterpart of encodeRec. Integers and booleans arrive as 8 bytes whatever
// width they had when encoded. Array elements come one call at a time and are appended under their
// tag, so their order is kept.
inline ptrdiff_t decodeRec(const sproto_field_args* a)
{
    DecodeInto* d = static_cast<DecodeInto*>(a->context);
    Item it;
    switch (a->type) {
    case SPROTO_TINTEGER: {
        uint64_t v;
        std::memcpy(&v, a->value, 8);
        it = I(static_cast<int64_t>(v));
        break;
    }
    case SPROTO_TBOOLEAN: {
        uint64_t v;
        std::memcpy(&v, a->value, 8);
        it = B(v != 0);
        break;
    }
    case SPROTO_TSTRING:
        it = S(std::string(static_cast<const char*>(a->value), a->length));
        break;
    case SPROTO_TSTRUCT: {
        // Types such as "all" contain themselves, so without a limit the nesting in the input
        // would decide how deep the stack goes.
        if (d->depth >= 64)
            return -1;
        Rec sub;
        DecodeInto next{&sub, d->depth + 1};
        ptrdiff_t r = sproto_decode(a->structType, a->value, a->length, decodeRec, &next);
        // Bytes left over in a nested record would be lost on encoding again, so they count as a
        // failure.
        if (r < 0 || static_cast<size_t>(r) != a->length)
            return -1;
        it = R(std::move(sub));
        break;
    }
    default:
        return -1;
    }
    d->rec->fields[a->tag].push_back(std::move(it));
    return 0;
}

inline ptrdiff_t decode(const sproto_type* st, const std::string& bytes, Rec* out)
{
    DecodeInto d{out, 0};
    return sproto_decode(st, bytes.data(), bytes.size(), decodeRec, &d);
}

// Encodes into a buffer that grows until the record fits.
inline std::string encode(const sproto_type* st, const Rec& r, size_t limit = 1 << 24)
{
    // Any negative result is taken as "too small" and retried with twice the room, so a record
    // that can never be encoded also runs up to the limit, which is itself still tried, and ends
    // in the marker text.
    for (size_t size = 64; size <= limit; size *= 2) {
        std::vector<char> buf(size);
        ptrdiff_t n = sproto_encode(st, buf.data(), size, encodeRec, const_cast<Rec*>(&r));
        if (n >= 0)
            return std::string(buf.data(), static_cast<size_t>(n));
    }
    return "<too large>";
}

// ---- hand-built types

class Types {
public:
    // Adding is separate from defining so that a field can point to a type that has no fields yet,
    // including its own. The deque keeps returned pointers valid as more types are added.
    sproto_type* add(const char* name)
    {
        types_.push_back(sproto_type{name, 0, -1, 0, nullptr});
        return &types_.back();
    }
    void define(sproto_type* t, std::vector<sproto_field> fields)
    {
        fields_.push_back(std::move(fields));
        t->f = fields_.back().data();
        t->n = static_cast<int>(fields_.back().size());
        // Must come last, since it works from the field list and count set just above.
        sproto_type_measure(t);
    }

private:
    std::deque<sproto_type> types_;
    std::deque<std::vector<sproto_field>> fields_;
};

inline sproto_field F(const char* name, int tag, int type, sproto_type* st = nullptr, int key = -1)
{
    return sproto_field{tag, type, name, st, key};
}

// .package { type 0 : integer  session 1 : integer }
// .all { i 0 : integer  b 1 : boolean  s 2 : string  sub 3 : all  ia 4 : *integer
//        ba 5 : *boolean  sa 6 : *string  suba 7 : *all  far 10 : integer }
struct TestTypes {
    Types types;
    sproto_type* package;
    sproto_type* all;

    TestTypes()
    {
        package = types.add("package");
        types.define(package, {F("type", 0, SPROTO_TINTEGER), F("session", 1, SPROTO_TINTEGER)});
        all = types.add("all");
        // Tags 8 and 9 are unused, so reaching "far" takes a skip slot, and the self-references
        // give nested records to both plain and array fields.
        types.define(all, {
            F("i", 0, SPROTO_TINTEGER),
            F("b", 1, SPROTO_TBOOLEAN),
            F("s", 2, SPROTO_TSTRING),
            F("sub", 3, SPROTO_TSTRUCT, all),
            F("ia", 4, SPROTO_TINTEGER | SPROTO_TARRAY),
            F("ba", 5, SPROTO_TBOOLEAN | SPROTO_TARRAY),
            F("sa", 6, SPROTO_TSTRING | SPROTO_TARRAY),
            F("suba", 7, SPROTO_TSTRUCT | SPROTO_TARRAY, all),
            F("far", 10, SPROTO_TINTEGER),
        });
    }
};

// ---- bundle writer: records from (tag, value) pairs by the wire layout

class RecordWriter {
public:
    // A slot has 16 bits and stores (value + 1) * 2, so inline values can go up to 32766; larger
    // ones would be cut without notice.
    RecordWriter& inl(int tag, int value) { entries_.push_back({tag, true, value, {}}); return *this; }
    RecordWriter& part(int tag, std::string bytes)
    {
        entries_.push_back({tag, false, 0, std::move(bytes)});
        return *this;
    }
    // Tags must be given in ascending order; gaps become skip slots.
    std::string bytes() const
    {
        std::vector<unsigned> slots;
        std::string data;
        int last = -1;
        for (const Entry& e : entries_) {
            // A gap of n tags becomes the odd slot 2n - 1. With tag 0 written last and tag 3 next,
            // two tags are missing and the slot is 3.
            if (e.tag > last + 1)
                slots.push_back(2 * (e.tag - last - 1) - 1);
            slots.push_back(e.isInline ? (e.value + 1) * 2 : 0);
            if (!e.isInline)
                data += u32(static_cast<uint32_t>(e.data.size())) + e.data;
            last = e.tag;
        }
        return raw(slots, data);
    }
    // Writes the slot count, the slots and the data as given, without checking that they agree,
    // which lets tests build broken records.
    static std::string raw(const std::vector<unsigned>& slots, const std::string& data)
    {
        std::string out;
        out += static_cast<char>(slots.size() & 0xff);
        out += static_cast<char>(slots.size() >> 8);
        for (unsigned s : slots) {
            out += static_cast<char>(s & 0xff);
            out += static_cast<char>(s >> 8);
        }
        return out + data;
    }

private:
    struct Entry {
        int tag;
        bool isInline;
        int value;
        std::string data;
    };
    std::vector<Entry> entries_;
};

inline std::string array(const std::vector<std::string>& records)
{
    std::string out;
    for (const std::string& r : records)
        out += u32(static_cast<uint32_t>(r.size())) + r;
    return out;
}

enum { kInteger = 0, kBoolean = 1, kString = 2 };

// A field sets either buildin or typeIndex and leaves the other at -1. Negative values are not
// written, so the loader sees that tag as missing.
struct FieldDef {
    std::string name;
    int buildin = -1;     // kInteger, kBoolean, kString, or -1 for a struct
    int typeIndex = -1;
    int tag = 0;
    bool isArray = false;
    int key = -1;
};

// Tags go out in ascending order, as the writer needs. The array field "items" of type 1, tag 0
// and key 0 becomes the slots 0, 1, 4, 2, 4, 2: name in the data, buildin skipped, type, tag,
// array flag, key.
inline std::string fieldRecord(const FieldDef& f)
{
    RecordWriter w;
    w.part(0, f.name);
    if (f.buildin >= 0)
        w.inl(1, f.buildin);
    if (f.typeIndex >= 0)
        w.inl(2, f.typeIndex);
    w.inl(3, f.tag);
    if (f.isArray)
        w.inl(4, 1);
    if (f.key >= 0)
        w.inl(5, f.key);
    return w.bytes();
}

inline std::string typeRecord(const std::string& name, const std::vector<std::string>& fields)
{
    RecordWriter w;
    w.part(0, name);
    // A type without fields gets a single slot and no empty array.
    if (!fields.empty())
        w.part(1, array(fields));
    return w.bytes();
}

// Slots by position: name, tag, request (skip slot 1 when only a response),
// response.
inline std::string protocolRecord(const std::string& name, int tag, int request, int response)
{
    // Built from raw slots because here position counts, not tag. For "peek" with tag 7 and only
    // response 1 the slots are 0, 16, 1, 4; without the skip slot the 4 would be read as the
    // request.
    std::vector<unsigned> slots{0, static_cast<unsigned>((tag + 1) * 2)};
    if (request >= 0 || response >= 0)
        slots.push_back(request >= 0 ? static_cast<unsigned>((request + 1) * 2) : 1);
    if (response >= 0)
        slots.push_back(static_cast<unsigned>((response + 1) * 2));
    return RecordWriter::raw(slots, u32(static_cast<uint32_t>(name.size())) + name);
}

inline std::string groupRecord(const std::vector<std::string>& types,
                               const std::vector<std::string>& protocols)
{
    RecordWriter w;
    // The type array is written even when empty, while the protocol array is left out, so a bundle
    // has one or two slots.
    w.part(0, array(types));
    if (!protocols.empty())
        w.part(1, array(protocols));
    return w.bytes();
}

// The installer's request schema: types sorted by full name.
//   0 get_update_info.request  1 get_update_info.response  2 package
//   3 unit_test.request        4 unit_test.response
inline std::string requestSchemaBundle()
{
    auto str = [](const char* n, int tag) { return fieldRecord({n, kString, -1, tag}); };
    auto num = [](const char* n, int tag) { return fieldRecord({n, kInteger, -1, tag}); };
    // Protocols refer to types by position in this list, for example 3 and 4 for unit_test, so
    // inserting or reordering types means renumbering them.
    return groupRecord(
        {
            typeRecord("get_update_info.request",
                       {num("phone_plat", 0), str("client_version", 1), str("res_version", 2),
                        str("login_channel", 3)}),
            typeRecord("get_update_info.response",
                       {num("error_code", 0), str("attach_msg", 1), str("update_bonus", 2),
                        str("update_text", 3)}),
            typeRecord("package", {num("type", 0), num("session", 1)}),
            typeRecord("unit_test.request", {}),
            typeRecord("unit_test.response", {num("error_code", 0)}),
        },
        {
            protocolRecord("get_update_info", 1, 0, 1),
            protocolRecord("heartbeat", 2, -1, -1),
            protocolRecord("unit_test", 3, 3, 4),
        });
}

// A schema with every kind of field:
//   0 bag { items 0 : *item(id)  flags 1 : *boolean  child 2 : bag  names 3 : *string  nums 5 : *integer }
//   1 item { id 0 : integer  name 1 : string  ok 2 : boolean }
// and a protocol "peek" 7 with only a response (item).
inline std::string kindsSchemaBundle()
{
    return groupRecord(
        {
            typeRecord("bag",
                       {fieldRecord({"items", -1, 1, 0, true, 0}), fieldRecord({"flags", kBoolean, -1, 1, true}),
                        fieldRecord({"child", -1, 0, 2}), fieldRecord({"names", kString, -1, 3, true}),
                        fieldRecord({"nums", kInteger, -1, 5, true})}),
            typeRecord("item", {fieldRecord({"id", kInteger, -1, 0}), fieldRecord({"name", kString, -1, 1}),
                                fieldRecord({"ok", kBoolean, -1, 2})}),
        },
        {protocolRecord("peek", 7, -1, 1)});
}

} // namespace sprototest
