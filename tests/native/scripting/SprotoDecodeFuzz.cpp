// Decode of any record against a type with every kind of field; whatever
// decodes must encode again and decode to the same values.
#include "scripting/SprotoWire.h"

#include "SprotoTestSupport.h"

#include <cstdlib>
#include <string>

using namespace sprototest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TestTypes* types = new TestTypes;
    std::string in(reinterpret_cast<const char*>(data), size);
    for (const sproto_type* st : {types->all, types->package}) {
        Rec first;
        ptrdiff_t used = decode(st, in, &first);
        if (used < 0)
            continue;
        if (static_cast<size_t>(used) > size)
            std::abort();
        std::string again = encode(st, first, size_t(1) << 22);
        Rec second;
        if (decode(st, again, &second) != static_cast<ptrdiff_t>(again.size()) || !(second == first))
            std::abort();
    }
    return 0;
}
