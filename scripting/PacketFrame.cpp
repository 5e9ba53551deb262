/*
 * Cuts received bytes into length-prefixed payloads inside one fixed buffer, keeping an unfinished
 * frame for the next commit.
 */
#include "scripting/PacketFrame.h"

#include <cstring>

PacketFrameReader::PacketFrameReader() : buffer_(new char[PacketFrame::kBufferSize]) {}

bool PacketFrameReader::commit(std::size_t n, const PacketSink& sink)
{
    if (n > freeSize())
        n = freeSize();
    filled_ += n;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer_.get());
    std::size_t at = 0;
    bool usable = true;
    while (filled_ - at >= PacketFrame::kHeaderSize) {
        // Header bytes 01 02 give 256 + 2 = 258, so that frame takes 260 bytes.
        const std::size_t len = (static_cast<std::size_t>(bytes[at]) << 8) | bytes[at + 1];
        if (len > PacketFrame::kMaxPayload) {
            usable = false;
            break;
        }
        if (filled_ - at < PacketFrame::kHeaderSize + len)
            break;
        sink(buffer_.get() + at + PacketFrame::kHeaderSize, len);
        at += PacketFrame::kHeaderSize + len;
    }
    if (at > 0) {
        // The unfinished tail may overlap its new place, hence memmove; payload pointers given to
        // sink are stale from here on.
        std::memmove(buffer_.get(), buffer_.get() + at, filled_ - at);
        filled_ -= at;
    }
    return usable;
}
