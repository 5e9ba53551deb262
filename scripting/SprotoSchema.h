// A compiled sproto schema: read from a schema bundle (itself a sproto record)
// into a pool of its own, with the lookups of types and protocols.
#pragma once

#include "scripting/SprotoPool.h"
#include "scripting/SprotoWire.h"

#include <cstdio>

struct sproto_protocol {
    const char* name;
    int tag;
    sproto_type* request;   // null when the protocol has none
    sproto_type* response;
};

struct sproto {
    sproto_pool memory;
    int type_n;
    int protocol_n;
    sproto_type* type;            // in bundle order; fields refer to types by index
    sproto_protocol* proto;       // ascending by tag
};

// A new schema, or null when the bundle is malformed (nothing stays allocated).
sproto* sproto_from_bundle(const void* bundle, size_t size);
void sproto_free(sproto* s);

sproto_type* sproto_querytype(const sproto* s, const char* name);
// The tag of the first protocol of that name, or -1.
int sproto_protocol_tag(const sproto* s, const char* name);
const sproto_protocol* sproto_protocol_by_tag(const sproto* s, long long tag);

void sproto_dump(const sproto* s);
void sproto_dump_to(const sproto* s, FILE* out);
