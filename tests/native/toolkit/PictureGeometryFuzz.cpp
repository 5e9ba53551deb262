// Random rectangles and picture sizes: no overflow, and whatever is drawn
// lies inside the picture and inside the caller's destination.
#include "toolkit/PictureGeometry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int v[10] = {};
    std::memcpy(v, data, size < sizeof v ? size : sizeof v);
    const PictureRect dst{v[0], v[1], v[2], v[3]}, src{v[4], v[5], v[6], v[7]};
    const int pw = v[8] & 0xFFFF, ph = v[9] & 0xFFFF;
    PicturePart part;
    if (!clipPicturePart(dst, src, pw, ph, &part))
        return 0;
    const PictureRect& s = part.src;
    if (s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > pw || s.y + s.h > ph)
        abort();
    if (s.x < src.x || s.y < src.y || s.w > src.w || s.h > src.h)
        abort();
    if (dst.w >= 0 && dst.h >= 0) {
        const PictureRect& d = part.dst;
        if (d.w < 0 || d.h < 0 || d.x < dst.x || d.y < dst.y ||
            int64_t(d.x) + d.w > int64_t(dst.x) + dst.w || int64_t(d.y) + d.h > int64_t(dst.y) + dst.h)
            abort();
    }
    return 0;
}
