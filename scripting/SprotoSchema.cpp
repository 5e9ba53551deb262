/*
 * Turns a binary schema bundle into linked tables of types and protocols, then looks entries up in
 * them and prints them. readBundle counts the elements of both arrays, allocates the arrays, and
 * has readType, readField and readProtocol fill them through RecordView and ElementWalk. The
 * counts must come first, because a type reference is checked against type_n and stored as a
 * pointer into the array. Everything, the sproto record included, comes from one pool, so a reader
 * that fails just returns false and sproto_from_bundle releases the lot.
 */
#include "scripting/SprotoSchema.h"

#include "scripting/SprotoBytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using sprotobytes::get16;
using sprotobytes::takePart;

// One record of the bundle: its slots and the data parts behind them, read
// strictly in order.
struct RecordView {
    const uint8_t* slots = nullptr;
    size_t slotCount = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t dataUsed = 0;

    // A slot of 0 sends the reader to the next data part, an odd one skips, and any other even one
    // holds the number v / 2 - 1: 2 stands for 0, 8 for 3.
    unsigned slot(size_t i) const { return get16(slots + 2 * i); }

    bool open(const uint8_t* p, size_t size)
    {
        if (size < 4)
            return false;
        slotCount = get16(p);
        // Checks the count against the room behind its own two bytes: a size of 7 has room for (7
        // - 2) / 2 = 2 slots, so a count of 3 fails.
        if ((size - 2) / 2 < slotCount)
            return false;
        slots = p + 2;
        data = p + 2 + 2 * slotCount;
        dataSize = size - 2 - 2 * slotCount;
        dataUsed = 0;
        return true;
    }

    // Parts do not say which item they belong to. Call this once for each zero slot, in slot
    // order, or later items get the wrong bytes.
    bool nextPart(const uint8_t** part, size_t* len)
    {
        return takePart(data, dataSize, &dataUsed, part, len);
    }
};

// Walks an array of records: 4-byte length, record, ... filling the part exactly.
struct ElementWalk {
    const uint8_t* p;
    size_t len;
    size_t at = 0;

    // false at the end or on a length that overruns the part (see `bad`).
    bool next(const uint8_t** element, size_t* size)
    {
        // Only an exact hit on the end is a clean finish; one to three stray bytes make takePart
        // fail and set bad.
        if (at == len)
            return false;
        bad = !takePart(p, len, &at, element, size);
        return !bad;
    }
    bool bad = false;
};

// A dry run over the whole array. Since it refuses broken lengths, a later walk over the same
// bytes takes the same steps and yields exactly this many elements.
bool countElements(const uint8_t* p, size_t len, int* count)
{
    ElementWalk walk{p, len};
    const uint8_t* e;
    size_t n;
    long long c = 0;
    while (walk.next(&e, &n)) {
        if (++c > INT_MAX / 2)
            return false;
    }
    *count = static_cast<int>(c);
    return !walk.bad;
}

// Names in the bundle have a length but no terminator. The copy adds one, and it frees the schema
// from depending on the bundle's memory after loading.
const char* copyName(sproto_pool* pool, const uint8_t* p, size_t len)
{
    if (len == static_cast<size_t>(-1))
        return nullptr;
    char* s = static_cast<char*>(sproto_pool_alloc(pool, len + 1));
    if (!s)
        return nullptr;
    std::memcpy(s, p, len);
    s[len] = '\0';
    return s;
}

// Items by number: 0 name, 1 built-in type, 2 index of a struct type, 3 tag, 4 array flag, 5 key.
// The values gather in locals and reach f only when the whole record has passed.
bool readField(sproto* s, sproto_pool* pool, const uint8_t* p, size_t size, sproto_field* f)
{
    RecordView r;
    if (!r.open(p, size) || r.slotCount < 1)
        return false;
    const char* name = nullptr;
    int buildin = -1;
    int typeIndex = -1;
    int tag = -1;
    bool array = false;
    int key = -1;
    long long t = -1;
    for (size_t i = 0; i < r.slotCount; ++i) {
        unsigned v = r.slot(i);
        // t is the item number, not the slot position, as one skip slot can pass several items.
        // Slots 0, 1, 4, 2 give the name, nothing for item 1, type index 1 for item 2 and tag 0
        // for item 3.
        ++t;
        if (v & 1) {
            t += (v - 1) / 2;
            continue;
        }
        if (t == 0) {
            const uint8_t* part;
            size_t len;
            if (v != 0 || !r.nextPart(&part, &len))
                return false;
            name = copyName(pool, part, len);
            if (!name)
                return false;
            continue;
        }
        if (v == 0 || t > 5)
            return false;
        int value = static_cast<int>(v / 2 - 1);
        switch (t) {
        case 1:
            if (value >= 3)
                return false;
            buildin = value;
            break;
        case 2:
            // Item numbers only rise, so a built-in type would already be known here; a field
            // cannot have both. The index may name a type that is still unread.
            if (value >= s->type_n || buildin >= 0)
                return false;
            typeIndex = value;
            break;
        case 3:
            tag = value;
            break;
        case 4:
            array = value != 0;
            break;
        case 5:
            key = value;
            break;
        }
    }
    // The array flag and the key are optional and default to false and -1.
    if (!name || tag < 0 || (buildin < 0 && typeIndex < 0))
        return false;
    f->name = name;
    f->tag = tag;
    f->key = key;
    f->st = typeIndex >= 0 ? &s->type[typeIndex] : nullptr;
    f->type = (typeIndex >= 0 ? SPROTO_TSTRUCT : buildin) | (array ? SPROTO_TARRAY : 0);
    return true;
}

// One or two slots, both data parts: the name and, if present, the array of fields. Without
// fields, n stays 0 and f null.
bool readType(sproto* s, sproto_pool* pool, const uint8_t* p, size_t size, sproto_type* t)
{
    RecordView r;
    if (!r.open(p, size) || r.slotCount < 1 || r.slotCount > 2)
        return false;
    for (size_t i = 0; i < r.slotCount; ++i)
        if (r.slot(i) != 0)
            return false;
    const uint8_t* part;
    size_t len;
    if (!r.nextPart(&part, &len) || !(t->name = copyName(pool, part, len)))
        return false;
    t->n = 0;
    t->f = nullptr;
    if (r.slotCount == 2) {
        if (!r.nextPart(&part, &len) || !countElements(part, len, &t->n))
            return false;
        if (t->n > 0) {
            t->f = static_cast<sproto_field*>(sproto_pool_alloc(pool, sizeof(sproto_field) * t->n));
            if (!t->f)
                return false;
        }
        ElementWalk walk{part, len};
        const uint8_t* e;
        size_t n;
        for (int i = 0; walk.next(&e, &n); ++i) {
            if (!readField(s, pool, e, n, &t->f[i]))
                return false;
            // Strictly rising tags also rule out duplicates within a type.
            if (i > 0 && t->f[i].tag <= t->f[i - 1].tag)
                return false;
        }
    }
    sproto_type_measure(t);
    return true;
}

bool readProtocol(sproto* s, sproto_pool* pool, const uint8_t* p, size_t size, sproto_protocol* proto)
{
    RecordView r;
    if (!r.open(p, size))
        return false;
    proto->name = nullptr;
    proto->tag = -1;
    proto->request = nullptr;
    proto->response = nullptr;
    // Read by position: a skip slot leaves the item of its position absent.
    for (size_t i = 0; i < r.slotCount; ++i) {
        unsigned v = r.slot(i);
        if (v & 1)
            continue;
        // Positions are 0 name, 1 tag, 2 request, 3 response; beyond them only skip slots are
        // accepted.
        if (i >= 4)
            return false;
        if (i == 0) {
            const uint8_t* part;
            size_t len;
            if (v != 0 || !r.nextPart(&part, &len) || !(proto->name = copyName(pool, part, len)))
                return false;
            continue;
        }
        if (v == 0)
            return false;
        int value = static_cast<int>(v / 2 - 1);
        if (i == 1) {
            proto->tag = value;
            continue;
        }
        if (value >= s->type_n)
            return false;
        (i == 2 ? proto->request : proto->response) = &s->type[value];
    }
    return proto->name && proto->tag >= 0;
}

bool readBundle(sproto* s, sproto_pool* pool, const uint8_t* p, size_t size)
{
    RecordView group;
    if (!group.open(p, size) || group.slotCount > 2)
        return false;
    const uint8_t* typePart = nullptr;
    size_t typeLen = 0;
    const uint8_t* protoPart = nullptr;
    size_t protoLen = 0;
    for (size_t i = 0; i < group.slotCount; ++i)
        if (group.slot(i) != 0)
            return false;
    if (group.slotCount >= 1 && !group.nextPart(&typePart, &typeLen))
        return false;
    if (group.slotCount == 2 && !group.nextPart(&protoPart, &protoLen))
        return false;
    s->type_n = 0;
    s->protocol_n = 0;
    if (typePart && !countElements(typePart, typeLen, &s->type_n))
        return false;
    if (protoPart && !countElements(protoPart, protoLen, &s->protocol_n))
        return false;
    // Both arrays at their final size first, so that a field can refer to a
    // type that comes later in the bundle.
    if (s->type_n > 0) {
        s->type = static_cast<sproto_type*>(sproto_pool_alloc(pool, sizeof(sproto_type) * s->type_n));
        if (!s->type)
            return false;
    }
    if (s->protocol_n > 0) {
        s->proto = static_cast<sproto_protocol*>(
            sproto_pool_alloc(pool, sizeof(sproto_protocol) * s->protocol_n));
        if (!s->proto)
            return false;
    }
    const uint8_t* e;
    size_t n;
    // An absent array has a null part of length 0, so its walk ends before reading anything.
    ElementWalk types{typePart, typeLen};
    for (int i = 0; types.next(&e, &n); ++i)
        if (!readType(s, pool, e, n, &s->type[i]))
            return false;
    ElementWalk protos{protoPart, protoLen};
    for (int i = 0; protos.next(&e, &n); ++i)
        if (!readProtocol(s, pool, e, n, &s->proto[i]))
            return false;
    return true;
}

const char* typeName(const sproto_field* f)
{
    switch (f->type & ~SPROTO_TARRAY) {
    case SPROTO_TINTEGER:
        return "integer";
    case SPROTO_TBOOLEAN:
        return "boolean";
    case SPROTO_TSTRING:
        return "string";
    default:
        return f->st ? f->st->name : "(null)";
    }
}

} // namespace

sproto* sproto_from_bundle(const void* bundle, size_t size)
{
    sproto_pool pool;
    // The record is the pool's own first block, so the pool has to start out on the stack.
    sproto* s = static_cast<sproto*>(sproto_pool_alloc(&pool, sizeof(sproto)));
    if (!s)
        return nullptr;
    s->type = nullptr;
    s->proto = nullptr;
    if (!readBundle(s, &pool, static_cast<const uint8_t*>(bundle), size)) {
        sproto_pool_release(&pool);
        return nullptr;
    }
    // Copied only after the last allocation: a copy taken earlier would not know the pages added
    // since, and sproto_free would leave them behind.
    s->memory = pool;
    return s;
}

// Types, protocols and names obtained from s die with it. Null is accepted.
void sproto_free(sproto* s)
{
    if (!s)
        return;
    sproto_pool pool = s->memory;   // the record itself lives in the pool
    sproto_pool_release(&pool);
}

// Compares names one by one; among equal names the first in the bundle wins.
sproto_type* sproto_querytype(const sproto* s, const char* name)
{
    for (int i = 0; i < s->type_n; ++i)
        if (std::strcmp(s->type[i].name, name) == 0)
            return &s->type[i];
    return nullptr;
}

// The -1 for an unknown name cannot be mistaken for a tag, since readProtocol refuses negative
// ones.
int sproto_protocol_tag(const sproto* s, const char* name)
{
    for (int i = 0; i < s->protocol_n; ++i)
        if (std::strcmp(s->proto[i].name, name) == 0)
            return s->proto[i].tag;
    return -1;
}

// The binary search relies on s->proto being in ascending tag order. The tag stays a long long, so
// a value beyond int is compared whole and not cut down to a tag that exists.
const sproto_protocol* sproto_protocol_by_tag(const sproto* s, long long tag)
{
    const sproto_protocol* begin = s->proto;
    const sproto_protocol* end = begin + s->protocol_n;
    const sproto_protocol* p = std::lower_bound(
        begin, end, tag, [](const sproto_protocol& proto, long long t) { return proto.tag < t; });
    // lower_bound stops at the first tag that is not smaller: among 1, 3 and 7, a search for 4
    // lands on 7, which must count as not found.
    return p != end && p->tag == tag ? p : nullptr;
}

void sproto_dump_to(const sproto* s, FILE* out)
{
    std::fprintf(out, "=== %d types ===\n", s->type_n);
    for (int i = 0; i < s->type_n; ++i) {
        const sproto_type* t = &s->type[i];
        std::fprintf(out, "%s\n", t->name);
        for (int j = 0; j < t->n; ++j) {
            const sproto_field* f = &t->f[j];
            const char* array = (f->type & SPROTO_TARRAY) ? "*" : "";
            // A field with tag 3 that is an array of Item keyed by tag 0 ends in "(3) *Item(0)";
            // without a key the last bracket is dropped.
            if (f->key >= 0)
                std::fprintf(out, "\t%s (%d) %s%s(%d)\n", f->name, f->tag, array, typeName(f), f->key);
            else
                std::fprintf(out, "\t%s (%d) %s%s\n", f->name, f->tag, array, typeName(f));
        }
    }
    std::fprintf(out, "=== %d protocol ===\n", s->protocol_n);
    for (int i = 0; i < s->protocol_n; ++i) {
        const sproto_protocol* p = &s->proto[i];
        // A missing request is printed as (null), a missing response not at all.
        if (p->request)
            std::fprintf(out, "\t%s (%d) request:%s", p->name, p->tag, p->request->name);
        else
            std::fprintf(out, "\t%s (%d) request:(null)", p->name, p->tag);
        if (p->response)
            std::fprintf(out, " response:%s", p->response->name);
        std::fprintf(out, "\n");
    }
}

void sproto_dump(const sproto* s)
{
    sproto_dump_to(s, stdout);
}
