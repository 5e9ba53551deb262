// Any numbers the setup program may send: the fill stays inside the bar.
#include "toolkit/ProgressFill.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int v[3] = {};
    std::memcpy(v, data, size < sizeof v ? size : sizeof v);
    const int width = v[2] & 0xFFFF;
    const int fill = progressFillWidth(v[0], v[1], width);
    if (fill < 0 || fill > width)
        abort();
    if (v[0] > 0 && v[1] >= v[0] && fill != width)
        abort();
    return 0;
}
