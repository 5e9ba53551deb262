// Feeds arbitrary bytes to the frame reader in reads whose sizes the input
// chooses, and checks every payload against a straightforward split of the
// same stream.
#include "scripting/PacketFrame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the read size, 1 to 16 bytes, and is not part of the stream.
    const size_t chunk = data[0] % 16 + 1;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> expected;
    bool expectUsable = true;
    // at never passes the end, so the unsigned subtraction cannot wrap.
    for (size_t at = 0; stream.size() - at >= 2;) {
        // The length is high byte first, 01 02 being 258; the casts keep bytes from 80 up from
        // turning negative.
        const size_t n = (static_cast<unsigned char>(stream[at]) << 8) | static_cast<unsigned char>(stream[at + 1]);
        if (n > PacketFrame::kMaxPayload) {
            expectUsable = false;
            break;
        }
        // An unfinished last frame is not an error, just not delivered.
        if (stream.size() - at < 2 + n)
            break;
        expected.push_back(stream.substr(at + 2, n));
        at += 2 + n;
    }

    PacketFrameReader reader;
    std::vector<std::string> got;
    bool usable = true;
    for (size_t at = 0; at < stream.size() && usable;) {
        size_t n = chunk < stream.size() - at ? chunk : stream.size() - at;
        // Free space must always hold the next read, or the copy would overflow.
        if (n > reader.freeSize())
            abort();
        std::memcpy(reader.freeSpace(), stream.data() + at, n);
        at += n;
        usable = reader.commit(n, [&](const char* p, size_t len) { got.emplace_back(p, len); });
    }
    // Frames before an oversized length must still match.
    if (got != expected || usable != expectUsable)
        abort();
    return 0;
}
