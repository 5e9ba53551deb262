// sproto wire encoding: the type model of a compiled schema, one record
// encoded or decoded through a per-field callback, and the zero-packing of
// whole messages. No platform code, no allocation, no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    SPROTO_TINTEGER = 0,
    SPROTO_TBOOLEAN = 1,
    SPROTO_TSTRING = 2,
    SPROTO_TSTRUCT = 3,
    SPROTO_TARRAY = 128,
};

struct sproto_type;

struct sproto_field {
    int tag;
    int type;              // type code, array flag included
    const char* name;
    sproto_type* st;       // struct type for SPROTO_TSTRUCT, else null
    int key;               // tag of the element field that keys a map, or -1
};

struct sproto_type {
    const char* name;
    int n;                 // field count
    int base;              // tag of the first field when the tags are consecutive, else -1
    int maxn;              // header slot count: bounds the slots one record needs
    sproto_field* f;       // n fields, tags strictly ascending
};

// What the codec hands to its callback for one field (or array element).
struct sproto_field_args {
    void* context;
    const char* name;
    int tag;
    int type;              // without the array flag
    sproto_type* structType;
    void* value;           // decode: the value; encode: room for it
    size_t length;         // decode: bytes of the value; encode: bytes of room
    int index;             // 0 for a plain field, else the element number from 1
    int key;
};

// Encode: 0 absent / end of array, <0 error; integers 4 or 8, booleans 4,
// strings copied bytes + 1, structs the nested record's length.
// Decode: non-zero fails the decode for strings and structs.
typedef ptrdiff_t (*sproto_callback)(const sproto_field_args* args);

// Computes base and maxn from the type's fields (tags must be ascending).
void sproto_type_measure(sproto_type* st);

const sproto_field* sproto_find_field(const sproto_type* st, long long tag);

// Bytes written, or -1 when the record does not fit or the callback fails.
ptrdiff_t sproto_encode(const sproto_type* st, void* buffer, size_t size, sproto_callback cb,
                        void* context);

// Bytes the record occupied, or -1 when it is malformed or the callback fails.
ptrdiff_t sproto_decode(const sproto_type* st, const void* data, size_t size, sproto_callback cb,
                        void* context);

// Room that packing any input of `size` bytes may need.
size_t sproto_pack_bound(size_t size);

// Both write only what fits in the buffer but return the full size, so that a
// caller can retry with a larger buffer; unpack returns -1 for a malformed
// stream, and both -1 for an input too large to count.
ptrdiff_t sproto_pack(const void* source, size_t sourceSize, void* buffer, size_t bufferSize);
ptrdiff_t sproto_unpack(const void* source, size_t sourceSize, void* buffer, size_t bufferSize);
