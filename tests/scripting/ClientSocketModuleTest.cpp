// The script module "clientsocket" as the update query uses it: from Lua,
// through the process-wide script host, against the test peers.
#include "scripting/LuaScript.h"
#include "scripting/SocketNode.h"

#include "LuaScriptTestSupport.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

lua_State* state()
{
    return LuaScript::instance().state();
}

// Builds the first line of a chunk, such as ECHO, REFUSED = 5000, 5001, which sets two Lua
// globals. The line feed separates it from the code appended to it.
std::string ports()
{
    return "ECHO, REFUSED = " + std::to_string(peerPort("ECHO")) + ", " + std::to_string(peerPort("REFUSED")) + "\n";
}

int logged(const LogCapture& log, const std::string& line)
{
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
}

TEST(ClientSocketModule, ConnectSendRecvClose)
{
    ASSERT_NE(peerPort("ECHO"), 0) << "run through socket.sh";
    LogCapture log;
    const int closes = countPeerEvent("echo closed");
    // fd is a global because the second chunk below needs it, and locals end with their chunk. The
    // >s2 format puts a two-byte big-endian length before the text, so "one" travels as 00 03 6F
    // 6E 65. The first send joins two frames and the second holds one, hence three packets from
    // two sends.
    ASSERT_EQ(runLua(state(), ports() + R"(
        local cs = require "clientsocket"
        assert(cs == clientsocket)
        fd = cs.connect("127.0.0.1", ECHO)
        assert(math.type(fd) == "integer" and fd ~= 0, tostring(fd))
        assert(select("#", cs.recv(fd)) == 0, "a packet before the peer sent one")
        cs.send(fd, string.pack(">s2", "one") .. string.pack(">s2", ""))
        cs.send(fd, string.pack(">s2", "two"))
    )"), "");
    EXPECT_TRUE(log.has("NOTIFY_CONNECTED\n"));
    ASSERT_TRUE(pumpUntil([&] { return logged(log, "NOTIFY_PACKET\n") == 3; }, 5000));
    // Packets come out in the order sent, one for each recv. Closing 0, the value a failed connect
    // returns, raises nothing, while a handle that has been closed is refused from then on.
    ASSERT_EQ(runLua(state(), R"(
        local cs = clientsocket
        assert(cs.recv(fd) == "one")
        assert(cs.recv(fd) == "")
        assert(cs.recv(fd) == "two")
        assert(cs.recv(fd) == nil)
        cs.close(0)
        cs.close(fd)
        local ok, err = pcall(cs.recv, fd)
        assert(not ok and err:find("invalid socket handle"), err)
    )"), "");
    EXPECT_TRUE(peerLogs("echo closed", closes));
    EXPECT_TRUE(workersEnd());
}

TEST(ClientSocketModule, FailedConnectReturnsZero)
{
    LogCapture log;
    ASSERT_EQ(runLua(state(), ports() + R"(
        assert(clientsocket.connect("", ECHO) == 0)
        assert(clientsocket.connect("127.0.0.1", REFUSED) == 0)
        assert(clientsocket.connect("127.0.0.1", 1 << 40) == 0)
    )"), "");
    EXPECT_EQ(logged(log, "NOTIFY_CONNECT_FAILED\n"), 3);
    EXPECT_FALSE(log.has("NOTIFY_CONNECTED\n"));
    EXPECT_TRUE(workersEnd());
}

TEST(ClientSocketModule, ArgumentErrors)
{
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"clientsocket.connect({}, 1)", "string expected, got table"},
        {"clientsocket.connect('127.0.0.1')", "number expected, got no value"},
        {"clientsocket.connect('127.0.0.1', 1.5)", "number has no integer representation"},
        {"clientsocket.recv('x')", "number expected, got string"},
        {"clientsocket.recv(12345)", "invalid socket handle"},
        {"clientsocket.send(12345, 'x')", "invalid socket handle"},
        {"clientsocket.close(1.5)", "number has no integer representation"},
        {"clientsocket.close(12345)", "invalid socket handle"},
        {"clientsocket.usleep('x')", "number expected, got string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = runLua(state(), c.call);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // runLua pops the error it reads, so after nine failing calls the stack of the shared state
    // must be level again.
    EXPECT_EQ(lua_gettop(state()), 0);
}

// The resolver stand-in: answers 127.0.0.1 after the case's delay, or
// never (until the test lets it go), as a broken name server would.
struct SlowResolver {
    // The result is the reverse of the wait's: a signalled event means the test is letting the
    // lookup go, so it fails, while a time-out after delayMs is the successful answer.
    static bool resolve(const char*, unsigned char address[4])
    {
        if (WaitForSingleObject(release, delayMs) == WAIT_OBJECT_0)
            return false;
        const unsigned char loopback[4] = {127, 0, 0, 1};
        std::memcpy(address, loopback, 4);
        return true;
    }
    static HANDLE release;
    static DWORD delayMs;
};
HANDLE SlowResolver::release = nullptr;
DWORD SlowResolver::delayMs = 0;

// The 3 s bound of connect covers the name resolution: a name that does not
// resolve in time fails like a refused connection, and a slow resolver
// leaves the connection attempt only what remains of the 3 s.
TEST(ClientSocketModule, ConnectBoundCoversTheNameResolution)
{
    ASSERT_NE(peerPort("BLACKHOLE"), 0) << "run through socket.sh";
    SlowResolver::release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    tavi::SocketNode::setResolver(&SlowResolver::resolve);
    struct Case {
        DWORD resolveMs;
        const char* peer;
        bool connects;
    } cases[] = {
        {20000, "ECHO", false}, // "never" for the bound; a lost bound fails instead of hanging
        {2000, "BLACKHOLE", false},
        {1000, "ECHO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.peer) + " after " + std::to_string(c.resolveMs) + " ms");
        SlowResolver::delayMs = c.resolveMs;
        LogCapture log;
        const ULONGLONG start = GetTickCount64();
        ASSERT_EQ(runLua(state(), "fd = clientsocket.connect('update.example.com', " +
                                      std::to_string(peerPort(c.peer)) + ")"),
                  "");
        const ULONGLONG took = GetTickCount64() - start;
        lua_getglobal(state(), "fd");
        const lua_Integer fd = lua_tointeger(state(), -1);
        lua_pop(state(), 1);
        EXPECT_EQ(fd != 0, c.connects);
        EXPECT_TRUE(log.has(c.connects ? "NOTIFY_CONNECTED\n" : "NOTIFY_CONNECT_FAILED\n"));
        // Well under resolution plus a fresh 3 s (5 s for the 2 s resolver),
        // with room for a loaded machine.
        EXPECT_LE(took, 4500u);
        if (!c.connects) {
            EXPECT_GE(took, 2900u);
        }
        if (fd) {
            EXPECT_EQ(runLua(state(), "clientsocket.close(fd)"), "");
        }
    }
    SetEvent(SlowResolver::release);
    EXPECT_TRUE(workersEnd());
    tavi::SocketNode::setResolver(nullptr);
    CloseHandle(SlowResolver::release);
}

TEST(ClientSocketModule, UsleepArmsTheResumeOfTheScript)
{
    ASSERT_EQ(runLua(state(), R"(
        resumed = 0
        main_coroutine = function() resumed = resumed + 1 end
        clientsocket.usleep(999) -- 0 ms: the shortest period of the timer
    )"), "");
    const auto resumed = [] {
        lua_getglobal(state(), "resumed");
        const lua_Integer n = lua_tointeger(state(), -1);
        lua_pop(state(), 1);
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return resumed() == 1; }, 5000));
    // Keeps timer messages flowing after the first resume, so that a timer still running would
    // show up as a second one.
    pumpFor(100);
    EXPECT_EQ(resumed(), 1) << "one arming resumed twice";
}

} // namespace
