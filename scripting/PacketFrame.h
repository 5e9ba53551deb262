// The framing of every message to and from the update server: a 2-byte
// big-endian payload length (not counting itself) followed by the payload.
// PacketFrameReader splits a received byte stream into payloads in one
// reused buffer; it knows nothing of sockets, so it is tested natively.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace PacketFrame {
constexpr std::size_t kHeaderSize = 2;
constexpr std::size_t kBufferSize = 65536;
// The largest payload whose frame fits the buffer; the wire could announce 65535.
constexpr std::size_t kMaxPayload = kBufferSize - kHeaderSize;
} // namespace PacketFrame

class PacketFrameReader {
public:
    // Throws std::bad_alloc when the buffer cannot be had.
    PacketFrameReader();
    PacketFrameReader(const PacketFrameReader&) = delete;
    PacketFrameReader& operator=(const PacketFrameReader&) = delete;

    // Where the next receive writes, and how much it may write (never 0
    // while the reader is usable).
    char* freeSpace() { return buffer_.get() + filled_; }
    std::size_t freeSize() const { return PacketFrame::kBufferSize - filled_; }
    std::size_t buffered() const { return filled_; }

    using PacketSink = std::function<void(const char* payload, std::size_t len)>;

    // Takes n bytes just written at freeSpace() and hands every complete
    // frame's payload to sink, in wire order; the rest waits for more bytes.
    // False once the first waiting frame announces more than kMaxPayload:
    // it can never fit, so the stream cannot go on (frames before it are
    // still delivered).
    bool commit(std::size_t n, const PacketSink& sink);

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
};
