// tavi::SocketNode against real peers on 127.0.0.1: connecting and its
// failures, frames split and joined across reads, the frame size limit, a
// peer that hangs up mid-frame, the limit on unread packets, sending, and
// closing or deleting a node while its threads run.
#include "scripting/SocketNode.h"

#include "SocketTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tavi::SocketNode;

struct Note {
    int type;
    std::string data;
};

struct Recorder : tavi::SocketNodeListener {
    void onNotify(int type, const char* data, int len) override
    {
        notes.push_back({type, std::string(data ? data : "", data ? static_cast<size_t>(len) : 0)});
        if (hook)
            hook(type);
    }
    bool has(int type) const
    {
        for (const Note& n : notes)
            if (n.type == type)
                return true;
        return false;
    }
    std::vector<std::string> packets() const
    {
        std::vector<std::string> out;
        for (const Note& n : notes)
            if (n.type == tavi::NOTIFY_PACKET)
                out.push_back(n.data);
        return out;
    }
    std::vector<Note> notes;
    std::function<void(int)> hook;
};

// A node whose listener outlives it: closed before the recorder goes.
struct Connection {
    Connection(const char* host, int port) : node(SocketNode::create(host, port, &rec)) {}
    ~Connection() { node->close(); }
    Recorder rec;
    SocketNode* node;
};

std::string bigPayload()
{
    std::string s(65534, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(i % 251);
    return s;
}

TEST(SocketNode, ConnectOutcomes)
{
    const int echo = peerPort("ECHO");
    const int refused = peerPort("REFUSED");
    ASSERT_NE(echo, 0) << "run through socket.sh";
    struct Case {
        const char* host;
        int port;
        int type;
        std::string text;
    } cases[] = {
        {"127.0.0.1", echo, tavi::NOTIFY_CONNECTED, ""},
        {"localhost", echo, tavi::NOTIFY_CONNECTED, ""},
        {"127.0.0.1", refused, tavi::NOTIFY_CONNECT_FAILED,
         "connect failed: errono = 10061, addr = \"127.0.0.1\", ip = 127.0.0.1"},
        {"", echo, tavi::NOTIFY_CONNECT_FAILED, "gethostbyname failed: addr = \"\""},
        // htons must not wrap it onto port 4464.
        {"127.0.0.1", 65536 + echo, tavi::NOTIFY_CONNECT_FAILED,
         "connect failed: errono = 10049, addr = \"127.0.0.1\", ip = 127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
        Connection conn(c.host, c.port);
        ASSERT_TRUE(pumpUntil([&] { return !conn.rec.notes.empty(); }, 8000));
        pumpFor(150); // one more drain: nothing else may follow
        ASSERT_EQ(conn.rec.notes.size(), 1u);
        EXPECT_EQ(conn.rec.notes[0].type, c.type);
        EXPECT_EQ(conn.rec.notes[0].data, c.text);
        // A failure closes the node in the drain that delivers it.
        EXPECT_EQ(conn.node->isClosed(), c.type == tavi::NOTIFY_CONNECT_FAILED);
    }
    EXPECT_TRUE(workersEnd());
}

TEST(SocketNode, GivesUpOnAPeerThatNeverAnswers)
{
    Connection conn("127.0.0.1", peerPort("BLACKHOLE"));
    ASSERT_TRUE(pumpUntil([&] { return !conn.rec.notes.empty(); }, 10000)) << "no 3 s connect time-out";
    ASSERT_EQ(conn.rec.notes.size(), 1u);
    EXPECT_EQ(conn.rec.notes[0].type, tavi::NOTIFY_CONNECT_FAILED);
    EXPECT_EQ(conn.rec.notes[0].data, "connect failed: errono = 10060, addr = \"127.0.0.1\", ip = 127.0.0.1");
    EXPECT_TRUE(conn.node->isClosed());
}

TEST(SocketNode, SplitsTheStreamIntoFramesUpToTheSizeLimit)
{
    const int hangups = countPeerEvent("chunks closed");
    Connection conn("127.0.0.1", peerPort("CHUNKS"));
    // The peer sends "hello" a byte per write, three frames in one write
    // (one of them empty), 65534 bytes, then a header announcing 65535.
    ASSERT_TRUE(pumpUntil([&] { return conn.rec.has(tavi::NOTIFY_DISCONNECTED); }, 10000));
    ASSERT_GE(conn.rec.notes.size(), 2u);
    EXPECT_EQ(conn.rec.notes.front().type, tavi::NOTIFY_CONNECTED);
    EXPECT_EQ(conn.rec.packets(), (std::vector<std::string>{"hello", "", "two", "three", bigPayload()}));
    EXPECT_EQ(conn.rec.notes.back().type, tavi::NOTIFY_DISCONNECTED);
    EXPECT_EQ(conn.rec.notes.back().data, "recv failed: errono = 10040, addr = \"127.0.0.1\", ip = 127.0.0.1");
    EXPECT_TRUE(conn.node->isClosed());
    // We hung up on the oversized frame; the peer did not.
    EXPECT_TRUE(peerLogs("chunks closed", hangups));
}

TEST(SocketNode, PeerHangingUpMidFrameEndsTheConnection)
{
    Connection conn("127.0.0.1", peerPort("MIDCLOSE"));
    ASSERT_TRUE(pumpUntil([&] { return conn.rec.has(tavi::NOTIFY_DISCONNECTED); }, 8000));
    pumpFor(150);
    ASSERT_EQ(conn.rec.notes.size(), 3u);
    EXPECT_EQ(conn.rec.notes[0].type, tavi::NOTIFY_CONNECTED);
    EXPECT_EQ(conn.rec.packets(), std::vector<std::string>{"ok"});
    EXPECT_EQ(conn.rec.notes[2].data, "recv failed: errono = 0, addr = \"127.0.0.1\", ip = 127.0.0.1");
    EXPECT_TRUE(conn.node->isClosed());
    conn.node->send("x", 1); // does nothing on a closed node
    conn.node->update(0);
    EXPECT_EQ(conn.rec.notes.size(), 3u);
}

TEST(SocketNode, SendsWhatWasQueuedBeforeAndAfterConnecting)
{
    Connection conn("127.0.0.1", peerPort("ECHO"));
    const std::string early = frame("early"), split = frame(std::string(40000, 's'));
    conn.node->send(early.data(), static_cast<int>(early.size()));
    conn.node->send(split.data(), 7); // one frame in two sends
    conn.node->send(split.data() + 7, static_cast<int>(split.size() - 7));
    ASSERT_TRUE(pumpUntil([&] { return conn.rec.has(tavi::NOTIFY_CONNECTED); }, 5000));
    const std::string late = frame("late");
    conn.node->send(late.data(), static_cast<int>(late.size()));
    ASSERT_TRUE(pumpUntil([&] { return conn.rec.packets().size() == 3; }, 5000));
    EXPECT_EQ(conn.rec.packets(), (std::vector<std::string>{"early", std::string(40000, 's'), "late"}));
    EXPECT_FALSE(conn.node->isClosed());
}

// A peer that streams 2 MiB: a listener that hands every packet on gets all
// of it, also when the UI thread is busy elsewhere while the stream comes;
// one that keeps them unread loses the connection once 1 MiB waits (63
// packets of 16 KiB: each also counts what keeping it costs, so that empty
// frames cannot pile up either), and the peer sees the hang-up while it is
// still sending.
TEST(SocketNode, UnreadPacketsAreCappedPerConnection)
{
    struct Case {
        const char* peer;
        bool takes;
        size_t packets;
        bool lost;
        unsigned busyMs; // the UI thread pumps nothing for so long at first
    } cases[] = {
        {"STREAM", true, 128, false, 0},
        {"STREAM", true, 128, false, 1500},
        {"STREAM", false, 63, true, 0},
        {"EMPTIES", false, 16384, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.peer) + (c.takes ? " taking" : " not taking") + " after " +
                     std::to_string(c.busyMs) + " ms");
        const bool stream = std::string(c.peer) == "STREAM";
        const int hangups = countPeerEvent(stream ? "stream closed" : "empties closed");
        const int sent = countPeerEvent("stream sent");
        Connection conn("127.0.0.1", peerPort(c.peer));
        conn.rec.hook = [&](int type) {
            if (c.takes && type == tavi::NOTIFY_PACKET)
                conn.node->packetTaken(static_cast<int>(conn.rec.notes.back().data.size()));
        };
        Sleep(c.busyMs);
        ASSERT_TRUE(pumpUntil([&] { return conn.rec.has(tavi::NOTIFY_DISCONNECTED) ||
                                           conn.rec.packets().size() == c.packets; },
                              15000));
        pumpFor(300);
        const std::vector<std::string> packets = conn.rec.packets();
        ASSERT_EQ(packets.size(), c.packets);
        for (size_t n = 0; stream && n < packets.size(); ++n)
            ASSERT_EQ(packets[n][100], static_cast<char>((n + 100) % 251)) << n;
        EXPECT_EQ(conn.rec.has(tavi::NOTIFY_DISCONNECTED), c.lost);
        if (c.lost) {
            EXPECT_EQ(conn.rec.notes.back().data, "recv failed: errono = 10055, addr = \"127.0.0.1\", ip = 127.0.0.1");
            EXPECT_TRUE(peerLogs(stream ? "stream closed" : "empties closed", hangups));
            EXPECT_EQ(countPeerEvent("stream sent"), sent) << "the peer could send it all";
        }
    }
    EXPECT_TRUE(workersEnd());
}

TEST(SocketNode, ListenerClosingInItsCallbackGetsNothingMore)
{
    const int closes = countPeerEvent("echo closed");
    Connection conn("127.0.0.1", peerPort("ECHO"));
    conn.rec.hook = [&](int type) {
        if (type == tavi::NOTIFY_PACKET)
            conn.node->close();
    };
    const std::string two = frame("a") + frame("b");
    conn.node->send(two.data(), static_cast<int>(two.size()));
    ASSERT_TRUE(pumpUntil([&] { return conn.rec.has(tavi::NOTIFY_PACKET); }, 5000));
    EXPECT_TRUE(peerLogs("echo closed", closes));
    pumpFor(250);
    EXPECT_EQ(conn.rec.packets(), std::vector<std::string>{"a"});
    EXPECT_TRUE(workersEnd());
}

TEST(SocketNode, CloseNeverWaitsForItsThreadsAndTheyEndSoon)
{
    ASSERT_TRUE(workersEnd());
    {
        // Closed while the receiver waits for an answer that never comes:
        // it must not sit out the 3 s connect time-out.
        Connection conn("127.0.0.1", peerPort("BLACKHOLE"));
        pumpFor(200);
        EXPECT_EQ(SocketNode::runningThreads(), 2);
        conn.node->close();
        conn.node->close(); // the second has no effect
        EXPECT_TRUE(workersEnd(2000));
        pumpFor(150);
        EXPECT_TRUE(conn.rec.notes.empty());
    }
    {
        // Closed while connected and idle: the peer sees the connection end.
        const int closes = countPeerEvent("echo closed");
        const int echoed = countPeerEvent("echo 6");
        Connection conn("127.0.0.1", peerPort("ECHO"));
        ASSERT_TRUE(pumpUntil([&] { return conn.rec.has(tavi::NOTIFY_CONNECTED); }, 5000));
        const std::string f = frame("closed");
        conn.node->close();
        conn.node->send(f.data(), static_cast<int>(f.size()));
        EXPECT_TRUE(peerLogs("echo closed", closes));
        EXPECT_TRUE(workersEnd(2000));
        EXPECT_EQ(countPeerEvent("echo 6"), echoed) << "sent after close";
        EXPECT_EQ(conn.rec.notes.size(), 1u);
    }
}

TEST(SocketNode, DeletedWhileItsThreadsRun)
{
    ASSERT_TRUE(workersEnd());
    const int closes = countPeerEvent("echo closed");
    Recorder rec;
    SocketNode* node = SocketNode::create("127.0.0.1", peerPort("ECHO"), &rec);
    ASSERT_TRUE(pumpUntil([&] { return rec.has(tavi::NOTIFY_CONNECTED); }, 5000));
    const std::string f = frame("x");
    node->send(f.data(), static_cast<int>(f.size()));
    // Drops the pool's reference, the only one: the node goes at once while
    // its threads still run. (The pool keeps the address and never uses it.)
    node->release();
    EXPECT_TRUE(peerLogs("echo closed", closes));
    EXPECT_TRUE(workersEnd(2000));
    pumpFor(150);
    EXPECT_EQ(rec.packets().size(), 0u);
}

TEST(SocketNode, ClosedAtEveryStageOfItsLife)
{
    // Closes land before, during and after connecting and amid traffic, so
    // that the threads meet the close at every point of their loops.
    ASSERT_TRUE(workersEnd());
    const std::string f = frame(std::string(3000, 'q'));
    for (unsigned i = 0; i < 40; ++i) {
        Connection conn("127.0.0.1", peerPort("ECHO"));
        for (int k = 0; k < 5; ++k)
            conn.node->send(f.data(), static_cast<int>(f.size()));
        pumpFor(i % 20);
        const size_t seen = conn.rec.notes.size();
        conn.node->close();
        conn.node->update(0);
        EXPECT_EQ(conn.rec.notes.size(), seen);
    }
    EXPECT_TRUE(workersEnd(3000));
}

} // namespace
