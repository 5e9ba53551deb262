// The process-wide host running the embedded "main.lua" stand-in: its first
// slice inside runMain, later slices from the resume timer, and errors that
// escape the coroutine logged instead of ending the process.
#include "scripting/LuaScript.h"
#include "scripting/SocketDelayResumer.h"

#include "LuaScriptTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LuaScriptMain, RunsInSlicesFromTheResumeTimer)
{
    LogCapture log;
    NotifyRecorder listener;
    LuaScript& host = LuaScript::instance();
    host.events().subscribe(&listener);

    // The chunk's trailing call of require's true fails after slice 1.
    EXPECT_EQ(host.runMain(), 2);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].size, "1");

    // A later arming replaces the earlier one, both ways round.
    SocketDelayResumer::resumeAfter(20);
    SocketDelayResumer::resumeAfter(60000);
    pumpFor(300);
    EXPECT_EQ(listener.calls.size(), 1u);
    SocketDelayResumer::resumeAfter(60000);
    SocketDelayResumer::resumeAfter(20);
    ASSERT_TRUE(pumpUntil([&] { return listener.calls.size() == 2; }, 5000));
    EXPECT_EQ(listener.calls[1].size, "2");
    pumpFor(200);
    EXPECT_EQ(listener.calls.size(), 2u) << "one arming resumed twice";

    // Slice 3 raises; the error is logged with its traceback.
    SocketDelayResumer::resumeAfter(1);
    ASSERT_TRUE(pumpUntil([&] { return log.mentions("[LUA ERROR] main_coroutine:"); }, 5000));
    EXPECT_EQ(listener.calls.size(), 3u);
    EXPECT_TRUE(log.mentions("[lua] [LUA ERROR] main_coroutine: [string \"main.lua\"]:10: boom in slice 3"));
    EXPECT_TRUE(log.mentions("stack traceback:"));

    // The dead coroutine and a missing main_coroutine fail the same way.
    log.clear();
    SocketDelayResumer::resumeAfter(1);
    ASSERT_TRUE(pumpUntil([&] { return log.mentions("cannot resume dead coroutine"); }, 5000));
    ASSERT_EQ(runLua(host.state(), "main_coroutine = nil"), "");
    log.clear();
    SocketDelayResumer::resumeAfter(1);
    ASSERT_TRUE(pumpUntil([&] { return log.mentions("[LUA ERROR] main_coroutine:"); }, 5000));
    EXPECT_TRUE(log.mentions("[LUA ERROR] main_coroutine: attempt to call a nil value")) << log.lines()[0];

    // The state is still usable and its stack is balanced.
    EXPECT_EQ(lua_gettop(host.state()), 0);
    EXPECT_EQ(runLua(host.state(), "assert(package.loaded['main.lua'] == true)"), "");
    host.events().unsubscribe(&listener, true);
}

} // namespace
