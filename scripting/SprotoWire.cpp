/*
 * Turns one record into wire bytes and back through a per-field callback, and squeezes zero bytes
 * out of whole messages in groups of eight. A record is a 16-bit slot count, the slots, then
 * length-prefixed data parts in slot order. sproto_encode reserves the largest header the type can
 * need, lets encodeField write parts behind it and closes the gap at the end; sproto_decode walks
 * slots and parts in step. Nested structs are not followed here: the callback gets their bytes, or
 * room for them. sproto_type_measure has to run on a type first, because base steers the field
 * lookup and maxn the header size.
 */
#include "scripting/SprotoWire.h"

#include "scripting/SprotoBytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using sprotobytes::get16;
using sprotobytes::get32;
using sprotobytes::kLengthSize;
using sprotobytes::takePart;

// The largest inline value, 0x7ffe, gives slot (0x7ffe + 1) * 2 = 0xfffe. 0x7fff would give
// 0x10000, which put16 cuts to 0, the mark for a value in the data part.
constexpr uint32_t kInlineLimit = 0x7fff;   // values below it live in the slot
constexpr long long kMaxSkip = 32768;       // 2 * 32768 - 1 is the largest slot
// The slot count itself is stored in 16 bits.
constexpr size_t kMaxSlots = 0xffff;
constexpr size_t kMaxPart = 0xffffffffu;
// Counts stay this far below the top of ptrdiff_t, so that adding one group
// or one run can never overflow.
constexpr size_t kMaxCount = static_cast<size_t>(PTRDIFF_MAX) - 4096;

inline uint64_t get64(const uint8_t* p)
{
    return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32);
}

// Shifting byte by byte gives little-endian output on any host; bits above the low 16 are dropped.
inline void put16(uint8_t* p, unsigned v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void put64(uint8_t* p, uint64_t v)
{
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Keeps the sign when an element is widened: 0xffffffff (-1) becomes 0xffffffffffffffff, not
// 4294967295.
inline uint64_t signExtend32(uint32_t v)
{
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)));
}

// The callback writes integers and booleans into this room: 32 or 64 bits in
// host order, read back by size.
struct ValueRoom {
    // The callback sees this room as a void pointer and may store a 64-bit integer through it,
    // hence the alignment.
    alignas(8) unsigned char bytes[8];

    uint32_t u32() const
    {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    uint64_t u64() const
    {
        uint64_t v;
        std::memcpy(&v, bytes, 8);
        return v;
    }
};

// What the callback learns of a field before its value (or first element).
void describeField(sproto_field_args* args, const sproto_field* f)
{
    args->name = f->name;
    args->tag = f->tag;
    // Without the flag, one switch on args->type serves both plain fields and array elements; the
    // callback tells them apart by index.
    args->type = f->type & ~SPROTO_TARRAY;
    args->structType = f->st;
    args->key = f->key;
    args->index = 0;
}

ptrdiff_t callForValue(sproto_field_args* args, sproto_callback cb, ValueRoom* room)
{
    // Clearing the room first means that a callback that writes less than the size it reports
    // yields zero bytes, not leftovers from the stack.
    std::memset(room->bytes, 0, sizeof room->bytes);
    args->value = room->bytes;
    args->length = sizeof room->bytes;
    return cb(args);
}

// Lets the callback write a string or struct behind the 4-byte length of the
// data part at part[0 .. room). Returns the size of the whole part, 0 when the
// value is absent (or the array has ended), -1 on failure.
ptrdiff_t encodeBytes(sproto_field_args* args, sproto_callback cb, uint8_t* part, size_t room)
{
    // The callback is asked even when there is no room for the length, with 0 bytes offered. An
    // absent value thus still succeeds in a full buffer; only a present one fails.
    bool fits = room >= kLengthSize;
    args->value = fits ? part + kLengthSize : part;
    args->length = fits ? room - kLengthSize : 0;
    ptrdiff_t r = cb(args);
    if (r <= 0)
        return r == 0 ? 0 : -1;
    // Strings report their size plus one so that an empty string (1) differs from an absent one
    // (0). For "abc" the callback returns 4, the stored length is 3 and the part takes 7 bytes.
    size_t len = static_cast<size_t>(args->type == SPROTO_TSTRING ? r - 1 : r);
    if (!fits || len > args->length || len > kMaxPart)
        return -1;
    put32(part, static_cast<uint32_t>(len));
    return static_cast<ptrdiff_t>(kLengthSize + len);
}

// Encodes the content of an array field (after its 4-byte length) into
// content[0 .. room). Returns the content length, 0 when the array has no
// element, -1 on failure.
ptrdiff_t encodeArrayContent(sproto_field_args* args, sproto_callback cb, uint8_t* content,
                             size_t room)
{
    size_t count = 0;
    size_t used = 0;
    int intSize = 4;
    for (int index = 1;; ++index) {
        // Stops before ++index could overflow when a callback does not signal the end.
        if (index == INT_MAX)
            return -1;
        args->index = index;
        switch (args->type) {
        case SPROTO_TINTEGER: {
            ValueRoom v;
            ptrdiff_t r = callForValue(args, cb, &v);
            // Content is one element-size byte plus the elements: three 32-bit ones give 1 + 3 * 4
            // = 13. With no element the size byte was not written either, so the field counts as
            // absent.
            if (r == 0)
                return count == 0 ? 0 : static_cast<ptrdiff_t>(1 + count * intSize);
            if (r != 4 && r != 8)
                return -1;
            if (r == 8 && intSize == 4) {
                // One 64-bit element widens the whole array; move the earlier
                // elements back to front so none is overwritten before it is read.
                if (room == 0 || count + 1 > (room - 1) / 8)
                    return -1;
                // With two elements, j = 1 moves bytes 5..8 to 9..16, then j = 0 spreads bytes
                // 1..4 over 1..8. Going upwards, the first write would destroy element 1.
                for (size_t j = count; j-- > 0;) {
                    uint64_t old = signExtend32(get32(content + 1 + j * 4));
                    put64(content + 1 + j * 8, old);
                }
                intSize = 8;
            }
            if (room == 0 || count + 1 > (room - 1) / intSize)
                return -1;
            uint8_t* at = content + 1 + count * intSize;
            // Once the array is wide it stays so: later 4-byte results are sign-extended to 8
            // bytes.
            if (intSize == 4)
                put32(at, v.u32());
            else
                put64(at, r == 8 ? v.u64() : signExtend32(v.u32()));
            // Rewritten with each element, so it follows a switch from 4 to 8.
            content[0] = static_cast<uint8_t>(intSize);
            ++count;
            break;
        }
        case SPROTO_TBOOLEAN: {
            ValueRoom v;
            ptrdiff_t r = callForValue(args, cb, &v);
            if (r == 0)
                return static_cast<ptrdiff_t>(count);
            if (r != 4 || count >= room)
                return -1;
            // One byte per element and no size byte in front; any non-zero result is stored as 1.
            content[count++] = v.u32() != 0 ? 1 : 0;
            break;
        }
        case SPROTO_TSTRING:
        case SPROTO_TSTRUCT: {
            // Each element is a complete part with its own length, so an empty string inside the
            // array still takes 4 bytes and does not end it.
            ptrdiff_t r = encodeBytes(args, cb, content + used, room - used);
            if (r <= 0)
                return r == 0 ? static_cast<ptrdiff_t>(used) : -1;
            used += static_cast<size_t>(r);
            break;
        }
        default:
            return -1;
        }
    }
}

// Feeds the elements of one data part to the callback, numbered from 1. An empty boolean, string
// or struct part makes no call and succeeds, while an empty integer part is malformed because its
// size byte is missing. The callback's result counts only for strings and structs.
ptrdiff_t decodeArray(sproto_field_args* args, sproto_callback cb, const uint8_t* part, size_t len)
{
    // Puts the next element into the callback's record; false once the
    // element count would pass INT_MAX.
    auto next = [args](const void* value, size_t length) {
        if (args->index == INT_MAX)
            return false;
        ++args->index;
        args->value = const_cast<void*>(value);
        args->length = length;
        return true;
    };
    switch (args->type) {
    case SPROTO_TINTEGER: {
        if (len == 0)
            return -1;
        size_t size = part[0];
        // A length of 13 with size 4 leaves 12 bytes, three elements; a remainder means a cut
        // element. Checking this first keeps the reads below inside the part.
        if ((size != 4 && size != 8) || (len - 1) % size != 0)
            return -1;
        for (size_t at = 1; at < len; at += size) {
            // Both widths reach the callback as 8 bytes, so it need not know how the array was
            // stored.
            uint64_t v = size == 4 ? signExtend32(get32(part + at)) : get64(part + at);
            if (!next(&v, 8))
                return -1;
            cb(args);
        }
        return 0;
    }
    case SPROTO_TBOOLEAN:
        for (size_t at = 0; at < len; ++at) {
            uint64_t v = part[at];
            if (!next(&v, 8))
                return -1;
            cb(args);
        }
        return 0;
    case SPROTO_TSTRING:
    case SPROTO_TSTRUCT:
        for (size_t at = 0; at < len;) {
            const uint8_t* element;
            size_t elementLen;
            // The loop has no step of its own: takePart moves at past the element's length and
            // bytes.
            if (!takePart(part, len, &at, &element, &elementLen) || !next(element, elementLen)
                || cb(args) != 0)
                return -1;
        }
        return 0;
    default:
        return -1;
    }
}

// Writes what fits and counts everything.
struct BoundedWriter {
    uint8_t* out;
    size_t cap;
    size_t pos = 0;

    void put(uint8_t b)
    {
        // pos keeps counting beyond cap, so at the end it holds the size a large enough buffer
        // would need.
        if (pos < cap)
            out[pos] = b;
        ++pos;
    }
    void put(const uint8_t* p, size_t n)
    {
        // The outer test also keeps cap - pos from wrapping once pos has passed cap.
        if (pos < cap)
            std::memcpy(out + pos, p, n < cap - pos ? n : cap - pos);
        pos += n;
    }
    // Fills in a byte that was put earlier as a placeholder, without moving pos.
    void patch(size_t at, uint8_t b)
    {
        if (at < cap)
            out[at] = b;
    }
};

// What one field adds: nothing when the callback gave no value; otherwise
// its header slot (zero when the value went to the data part) and the data
// bytes it took.
struct FieldPart {
    bool failed = false;
    bool present = false;
    unsigned slot = 0;
    size_t used = 0;
};

FieldPart failedPart()
{
    FieldPart p;
    p.failed = true;
    return p;
}

FieldPart dataPart(size_t used)
{
    FieldPart p;
    p.present = true;
    p.used = used;
    return p;
}

FieldPart encodeArrayField(sproto_field_args* args, sproto_callback cb, uint8_t* part, size_t partRoom)
{
    const bool partFits = partRoom >= kLengthSize;
    uint8_t* content = partFits ? part + kLengthSize : part;
    // Without room for the length the content gets 0 bytes, in which any element fails but an
    // empty array still ends normally.
    ptrdiff_t r = encodeArrayContent(args, cb, content, partFits ? partRoom - kLengthSize : 0);
    if (r < 0)
        return failedPart();
    if (r == 0)
        return FieldPart();
    if (!partFits || static_cast<size_t>(r) > kMaxPart)
        return failedPart();
    put32(part, static_cast<uint32_t>(r));
    return dataPart(kLengthSize + static_cast<size_t>(r));
}

// Small values live in the header slot itself; others take a data part.
FieldPart encodeNumberField(sproto_field_args* args, sproto_callback cb, uint8_t* part, size_t partRoom)
{
    ValueRoom v;
    ptrdiff_t r = callForValue(args, cb, &v);
    if (r == 0)
        return FieldPart();
    if (r != 4 && !(r == 8 && args->type == SPROTO_TINTEGER))
        return failedPart();
    // Compared as unsigned, a negative integer such as -1 is 0xffffffff and goes to the data part.
    uint32_t small = args->type == SPROTO_TBOOLEAN ? (v.u32() != 0 ? 1 : 0) : v.u32();
    // A value reported as 8 bytes is not inlined even when small: 5 given that way takes a 12-byte
    // part.
    if (r == 4 && small < kInlineLimit) {
        FieldPart inlined;
        inlined.present = true;
        // Inline slots are even and non-zero, apart from odd skip slots and the 0 that points to a
        // data part. Value 5 becomes 12, and the decoder gets back 12 / 2 - 1 = 5.
        inlined.slot = (small + 1) * 2;
        return inlined;
    }
    size_t len = static_cast<size_t>(r);
    if (partRoom < kLengthSize + len)
        return failedPart();
    put32(part, static_cast<uint32_t>(len));
    if (len == 4)
        put32(part + kLengthSize, small);
    else
        put64(part + kLengthSize, v.u64());
    return dataPart(kLengthSize + len);
}

FieldPart encodeField(sproto_field_args* args, const sproto_field* f, sproto_callback cb, uint8_t* part,
                      size_t partRoom)
{
    // The flag has to be read from the field, since describeField removed it from args->type.
    if (f->type & SPROTO_TARRAY)
        return encodeArrayField(args, cb, part, partRoom);
    switch (args->type) {
    case SPROTO_TINTEGER:
    case SPROTO_TBOOLEAN:
        return encodeNumberField(args, cb, part, partRoom);
    case SPROTO_TSTRING:
    case SPROTO_TSTRUCT: {
        ptrdiff_t r = encodeBytes(args, cb, part, partRoom);
        if (r < 0)
            return failedPart();
        return r == 0 ? FieldPart() : dataPart(static_cast<size_t>(r));
    }
    default:
        return failedPart();
    }
}

// The field's header slot, after a skip slot for the tags left out before
// it; false when the header has no room for them.
bool putSlots(uint8_t* out, size_t maxn, long long gap, unsigned slot, size_t* slots)
{
    if (gap > 0) {
        if (gap > kMaxSkip || *slots >= maxn)
            return false;
        // From tag 0 to tag 3 the gap is 2 and the skip slot is 3. The decoder adds 1 for the slot
        // itself and (3 - 1) / 2 = 1 more, reaching tag 2, and the next slot is tag 3.
        put16(out + 2 + 2 * (*slots)++, static_cast<unsigned>(2 * gap - 1));
    }
    if (*slots >= maxn)
        return false;
    put16(out + 2 + 2 * (*slots)++, slot);
    return true;
}

} // namespace

// Counts one slot per field and one per hole in the tags: 0, 1, 4 give maxn 4 and base -1, while
// 3, 4 give maxn 3 and base 3. Records with absent fields stay within maxn, as a field left out
// frees at least the slot that a new skip needs.
void sproto_type_measure(sproto_type* st)
{
    st->base = st->n > 0 ? st->f[0].tag : -1;
    long long slots = 0;
    long long last = -1;
    for (int i = 0; i < st->n; ++i) {
        long long tag = st->f[i].tag;
        if (tag != last + 1) {
            ++slots;   // a skip slot before this field
            if (i > 0)
                st->base = -1;
        }
        ++slots;
        last = tag;
    }
    st->maxn = static_cast<int>(slots);
}

const sproto_field* sproto_find_field(const sproto_type* st, long long tag)
{
    if (tag < 0 || tag > INT_MAX)
        return nullptr;
    // Consecutive tags make the index a subtraction: with base 3, tag 4 is f[1]. A type without
    // fields has base -1 and falls through to the search, which finds nothing.
    if (st->base >= 0) {
        long long at = tag - st->base;
        return at >= 0 && at < st->n ? &st->f[at] : nullptr;
    }
    const sproto_field* begin = st->f;
    const sproto_field* end = begin + st->n;
    // The binary search relies on the fields being in ascending tag order.
    const sproto_field* f = std::lower_bound(
        begin, end, tag, [](const sproto_field& field, long long t) { return field.tag < t; });
    return f != end && f->tag == tag ? f : nullptr;
}

ptrdiff_t sproto_encode(const sproto_type* st, void* buffer, size_t size, sproto_callback cb,
                        void* context)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t maxn = st->maxn > 0 ? static_cast<size_t>(st->maxn) : 0;
    // Comparing with half the size first keeps 2 + 2 * maxn from overflowing.
    if (maxn > (size / 2))
        return -1;
    size_t headerSize = 2 + 2 * maxn;
    if (size < headerSize)
        return -1;
    // How many slots are used is known only after the last callback, so the data starts behind the
    // largest possible header.
    uint8_t* data = out + headerSize;
    size_t room = size - headerSize;
    size_t used = 0;
    size_t slots = 0;
    long long lastTag = -1;

    sproto_field_args args;
    args.context = context;
    for (int i = 0; i < st->n; ++i) {
        const sproto_field* f = &st->f[i];
        describeField(&args, f);
        if (f->tag <= lastTag)
            return -1;
        const FieldPart part = encodeField(&args, f, cb, data + used, room - used);
        if (part.failed)
            return -1;
        if (!part.present)
            continue;
        used += part.used;
        if (!putSlots(out, maxn, f->tag - lastTag - 1, part.slot, &slots))
            return -1;
        // Moves only for fields that were written, so the next gap covers absent fields as well as
        // holes in the schema.
        lastTag = f->tag;
    }
    if (slots > kMaxSlots)
        return -1;
    put16(out, static_cast<unsigned>(slots));
    // Data must follow the used slots directly. With maxn 4 and 2 slots used it moves from offset
    // 10 to 6; the ranges may overlap, hence memmove.
    if (slots < maxn)
        std::memmove(out + 2 + 2 * slots, data, used);
    return static_cast<ptrdiff_t>(2 + 2 * slots + used);
}

ptrdiff_t sproto_decode(const sproto_type* st, const void* data, size_t size, sproto_callback cb,
                        void* context)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (size < 2)
        return -1;
    size_t slots = get16(in);
    if ((size - 2) / 2 < slots)
        return -1;
    const uint8_t* stream = in + 2 + 2 * slots;
    size_t left = size - 2 - 2 * slots;
    size_t consumed = 0;
    long long tag = -1;

    sproto_field_args args;
    args.context = context;
    for (size_t i = 0; i < slots; ++i) {
        unsigned v = get16(in + 2 + 2 * i);
        // Skip slots count for one tag too, which is why their stored amount is one less than the
        // gap.
        ++tag;
        if (v & 1) {
            tag += (v - 1) / 2;
            continue;
        }
        const uint8_t* part = nullptr;
        size_t partLen = 0;
        // The part is taken before the lookup, so that a tag this type does not know is skipped
        // with its bytes. Otherwise the next field would read them as its own.
        if (v == 0 && !takePart(stream, left, &consumed, &part, &partLen))
            return -1;
        const sproto_field* f = sproto_find_field(st, tag);
        if (!f)
            continue;
        describeField(&args, f);
        if (v != 0) {
            // Compares the type with its array flag, so an inline value for an array, string or
            // struct is malformed.
            if (f->type != SPROTO_TINTEGER && f->type != SPROTO_TBOOLEAN)
                return -1;
            uint64_t value = v / 2 - 1;
            args.value = &value;
            args.length = 8;
            cb(&args);
            continue;
        }
        if (f->type & SPROTO_TARRAY) {
            if (decodeArray(&args, cb, part, partLen) < 0)
                return -1;
            continue;
        }
        switch (args.type) {
        case SPROTO_TINTEGER: {
            uint64_t value;
            if (partLen == 4)
                value = signExtend32(get32(part));
            else if (partLen == 8)
                value = get64(part);
            else
                return -1;
            args.value = &value;
            args.length = 8;
            cb(&args);
            break;
        }
        case SPROTO_TSTRING:
        case SPROTO_TSTRUCT:
            // Points into the caller's input without a copy. The const is cast away only because
            // encoding shares the args struct; the callback must not write here.
            args.value = const_cast<uint8_t*>(part);
            args.length = partLen;
            if (cb(&args) != 0)
                return -1;
            break;
        default:   // a boolean never has a data part
            return -1;
        }
    }
    // Counts only the record's own bytes, so it can be less than size when more data follows.
    return static_cast<ptrdiff_t>(2 + 2 * slots + consumed);
}

// Fourteen non-zero bytes reach the bound exactly: a run header of 2 plus two groups of 8 is 18,
// and 14 + 2 * 1 + 2 is 18.
size_t sproto_pack_bound(size_t size)
{
    // Every 2048 bytes may need one run header (2 bytes); the end of the input
    // may add one more run header and 2 bytes of padding, or a bitmap byte for
    // a short last group behind a run.
    return size + 2 * ((size + 2047) / 2048) + 2;
}

ptrdiff_t sproto_pack(const void* source, size_t sourceSize, void* buffer, size_t bufferSize)
{
    if (sourceSize > kMaxCount / 2)
        return -1;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    BoundedWriter w{static_cast<uint8_t*>(buffer), bufferSize};
    size_t runCountAt = 0;
    size_t runGroups = 0;
    for (size_t at = 0; at < sourceSize; at += 8) {
        uint8_t group[8] = {};
        size_t n = sourceSize - at < 8 ? sourceSize - at : 8;
        // A short last group is filled up with zeros, so unpacking yields a multiple of 8 and the
        // original length is not kept.
        std::memcpy(group, in + at, n);
        int nonZero = 0;
        for (uint8_t b : group)
            nonZero += b != 0;
        // Only a group of eight non-zero bytes opens a run, but six are enough to extend it. The
        // limit of 256 comes from the count byte, which holds the groups minus one.
        if (runGroups > 0 && runGroups < 256 && nonZero >= 6) {
            w.put(group, 8);
            ++runGroups;
            continue;
        }
        if (runGroups > 0) {
            w.patch(runCountAt, static_cast<uint8_t>(runGroups - 1));
            runGroups = 0;
        }
        if (nonZero == 8) {
            // 0xff doubles as the bitmap of a full group and the run header, so a count byte
            // follows it each time. It is put as 0 and patched when the run ends.
            w.put(0xff);
            runCountAt = w.pos;
            w.put(0);
            w.put(group, 8);
            runGroups = 1;
            continue;
        }
        // Bit i stands for byte i: the group 5, 0, 0, 7, 0, 0, 0, 0 becomes bitmap 0x09 followed
        // by 5 and 7.
        uint8_t bitmap = 0;
        for (int i = 0; i < 8; ++i)
            if (group[i])
                bitmap |= static_cast<uint8_t>(1u << i);
        w.put(bitmap);
        for (uint8_t b : group)
            if (b)
                w.put(b);
    }
    if (runGroups > 0)
        w.patch(runCountAt, static_cast<uint8_t>(runGroups - 1));
    return static_cast<ptrdiff_t>(w.pos);
}

ptrdiff_t sproto_unpack(const void* source, size_t sourceSize, void* buffer, size_t bufferSize)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    BoundedWriter w{static_cast<uint8_t*>(buffer), bufferSize};
    size_t at = 0;
    while (at < sourceSize) {
        uint8_t header = in[at++];
        if (header == 0xff) {
            if (at >= sourceSize)
                return -1;
            // A count byte of 1 means two groups, 16 bytes copied as they are.
            size_t n = (static_cast<size_t>(in[at++]) + 1) * 8;
            if (sourceSize - at < n)
                return -1;
            w.put(in + at, n);
            at += n;
        } else {
            for (int i = 0; i < 8; ++i) {
                if (header & (1u << i)) {
                    if (at >= sourceSize)
                        return -1;
                    w.put(in[at++]);
                } else {
                    w.put(0);
                }
            }
        }
        // Checking once per round is enough: a run adds at most 256 * 8 = 2048 bytes, less than
        // the 4096 kept free above kMaxCount.
        if (w.pos > kMaxCount)
            return -1;
    }
    return static_cast<ptrdiff_t>(w.pos);
}
