// Loading any bundle: either refused, or a schema whose references all stay
// inside it, that finds its own names and decodes the input with every type.
#include "scripting/SprotoSchema.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Walk {
    int depth;
};

// Field callback for the decoder: -1 stops the decode, 0 goes on. A type may contain itself, so
// input could nest records very deeply; the depth limit bounds the recursion.
ptrdiff_t visit(const sproto_field_args* a)
{
    Walk* w = static_cast<Walk*>(a->context);
    if (a->type == SPROTO_TSTRUCT) {
        if (w->depth >= 32)
            return -1;
        Walk sub{w->depth + 1};
        return sproto_decode(a->structType, a->value, a->length, visit, &sub) < 0 ? -1 : 0;
    }
    // The volatile read cannot be optimised away, so a string reaching past the input shows up as
    // a bad access under a sanitizer. The length test keeps the index from wrapping for an empty
    // string.
    if (a->type == SPROTO_TSTRING && a->length > 0)
        (void)static_cast<volatile const char*>(a->value)[a->length - 1];
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sproto* s = sproto_from_bundle(data, size);
    if (!s)
        return 0;
    for (int i = 0; i < s->type_n; ++i) {
        const sproto_type* t = &s->type[i];
        // Compared by text, not by pointer, so a lookup that returns another type of the same name
        // also passes.
        if (std::strcmp(sproto_querytype(s, t->name)->name, t->name) != 0)
            std::abort();
        for (int j = 0; j < t->n; ++j) {
            const sproto_field* f = &t->f[j];
            if (sproto_find_field(t, f->tag) != f)
                std::abort();
            if ((f->type & ~SPROTO_TARRAY) == SPROTO_TSTRUCT && (f->st < s->type || f->st >= s->type + s->type_n))
                std::abort();
        }
        Walk w{0};
        // The result is ignored, since the input need not be a valid record of this type; only the
        // memory accesses matter.
        sproto_decode(t, data, size, visit, &w);
    }
    for (int i = 0; i < s->protocol_n; ++i) {
        const sproto_protocol* p = &s->proto[i];
        if (sproto_protocol_tag(s, p->name) < 0)
            std::abort();
        if (p->request && (p->request < s->type || p->request >= s->type + s->type_n))
            std::abort();
    }
    static FILE* sink = std::fopen("/dev/null", "w");
    sproto_dump_to(s, sink);
    sproto_free(s);
    return 0;
}
