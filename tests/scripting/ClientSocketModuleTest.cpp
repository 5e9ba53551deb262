// The script module "clientsocket" as the update query uses it: from Lua,
// through the process-wide script host, against the test peers.
#include "scripting/LuaScript.h"
#include "scripting/SocketNode.h"

#include "LuaScriptTestSupport.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

lua_State* state()
{
    return LuaScript::instance().state();
}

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
    EXPECT_EQ(lua_gettop(state()), 0);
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
    pumpFor(100);
    EXPECT_EQ(resumed(), 1) << "one arming resumed twice";
}

} // namespace
