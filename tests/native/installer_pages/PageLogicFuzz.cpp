// Any bytes as a typed folder and as progress numbers and samples: no
// crash, no undefined arithmetic, results inside their ranges.
#include "installer/wizard/ProgressText.h"
#include "installer/wizard/TypedFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes a character, as the path box's text is UTF-16.
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    TypedFolder f = parseTypedFolder(text);
    if (f.separator >= static_cast<int>(text.size()) || f.root.size() != static_cast<size_t>(f.separator + 1))
        abort();

    DownloadSpeed speed;
    for (size_t i = 0; i + 16 <= size; i += 16) {
        int64_t total, done;
        std::memcpy(&total, data + i, 8);
        std::memcpy(&done, data + i + 8, 8);
        const int p = progressPercent(total, done);
        if (p < 0 || p > 100)
            abort();
        if (packageSizeText(total).empty())
            abort();
        const uint32_t tick = static_cast<uint32_t>(total);
        if (kilobytesPerSecond(speed.update(done, tick)) < 0)
            abort();
    }
    return 0;
}
