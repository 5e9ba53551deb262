// Unpack of any stream: never a write past the buffer, the same count with
// any buffer size; and any input packed within the bound and restored.
#include "scripting/SprotoWire.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte sets the small buffer's size, 0 to 39 bytes, yet stays part of the stream.
    std::vector<uint8_t> small(size > 0 ? data[0] % 40 : 0);
    ptrdiff_t full = sproto_unpack(data, size, small.data(), small.size());
    if (full >= 0) {
        // Output comes in whole groups of 8 bytes, so any other count is an error.
        if (full % 8 != 0)
            std::abort();
        std::vector<uint8_t> out(static_cast<size_t>(full));
        if (sproto_unpack(data, size, out.data(), out.size()) != full)
            std::abort();
        size_t common = small.size() < out.size() ? small.size() : out.size();
        // An empty vector's data() may be null, which memcmp must not get even with length 0.
        if (common > 0 && std::memcmp(out.data(), small.data(), common) != 0)
            std::abort();
    }

    size_t bound = sproto_pack_bound(size);
    std::vector<uint8_t> packed(bound);
    ptrdiff_t n = sproto_pack(data, size, packed.data(), packed.size());
    if (n < 0 || static_cast<size_t>(n) > bound)
        std::abort();
    // One group more than the padded input needs: 9 input bytes give 16 unpacked ones in a buffer
    // of 24.
    std::vector<uint8_t> restored((size + 7) / 8 * 8 + 8);
    ptrdiff_t m = sproto_unpack(packed.data(), static_cast<size_t>(n), restored.data(), restored.size());
    if (m != static_cast<ptrdiff_t>((size + 7) / 8 * 8))
        std::abort();
    if (size > 0 && std::memcmp(restored.data(), data, size) != 0)
        std::abort();
    // Bytes that fill up the last group must be zero.
    for (ptrdiff_t i = static_cast<ptrdiff_t>(size); i < m; ++i)
        if (restored[i] != 0)
            std::abort();
    return 0;
}
