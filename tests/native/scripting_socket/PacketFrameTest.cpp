// Splitting a received stream into frame payloads: frames joined in one
// read, split across reads (also between the length bytes), empty frames,
// the largest frame that fits, and the announced length that cannot fit.
#include "scripting/PacketFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string frame(const std::string& payload)
{
    return std::string(1, static_cast<char>(payload.size() >> 8)) +
           std::string(1, static_cast<char>(payload.size() & 0xff)) + payload;
}

struct Fed {
    std::vector<std::string> packets;
    bool usable = true;
};

// Feeds the stream in reads of the given size (0: all at once).
Fed feed(const std::string& stream, size_t chunk)
{
    PacketFrameReader reader;
    Fed out;
    const auto sink = [&](const char* p, size_t n) { out.packets.emplace_back(p, n); };
    for (size_t at = 0; at < stream.size() && out.usable;) {
        size_t n = std::min(chunk ? chunk : stream.size(), stream.size() - at);
        n = std::min(n, reader.freeSize());
        std::memcpy(reader.freeSpace(), stream.data() + at, n);
        at += n;
        out.usable = reader.commit(n, sink);
    }
    return out;
}

TEST(PacketFrameReader, SplitsFramesWhateverTheReads)
{
    const std::string big(PacketFrame::kMaxPayload, 'b');
    const std::string stream = frame("hello") + frame("") + frame("two") + frame(big) + frame("z");
    const std::vector<std::string> expected{"hello", "", "two", big, "z"};
    for (size_t chunk : {0, 1, 2, 3, 7, 65536}) {
        SCOPED_TRACE(chunk);
        const Fed fed = feed(stream, chunk);
        EXPECT_TRUE(fed.usable);
        EXPECT_EQ(fed.packets, expected);
    }
}

TEST(PacketFrameReader, KeepsAnIncompleteFrameForTheNextRead)
{
    PacketFrameReader reader;
    std::vector<std::string> got;
    const auto sink = [&](const char* p, size_t n) { got.emplace_back(p, n); };
    const std::string s = frame("ab") + frame("cde");
    std::memcpy(reader.freeSpace(), s.data(), 6); // "ab" and the first 2 bytes of "cde"
    ASSERT_TRUE(reader.commit(6, sink));
    EXPECT_EQ(got, std::vector<std::string>{"ab"});
    EXPECT_EQ(reader.buffered(), 2u);
    EXPECT_EQ(reader.freeSize(), PacketFrame::kBufferSize - 2);
    std::memcpy(reader.freeSpace(), s.data() + 6, s.size() - 6);
    ASSERT_TRUE(reader.commit(s.size() - 6, sink));
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "cde"}));
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(PacketFrameReader, ALengthThatCannotFitEndsTheStream)
{
    // Frames before it still count; nothing after it is delivered.
    for (size_t chunk : {0, 1}) {
        SCOPED_TRACE(chunk);
        const Fed fed = feed(frame("ok") + std::string("\xff\xff", 2) + std::string(100, 'x') + frame("late"), chunk);
        EXPECT_FALSE(fed.usable);
        EXPECT_EQ(fed.packets, std::vector<std::string>{"ok"});
    }
}

} // namespace
