// The script host with states of its own: libraries and native modules,
// print and the log, app.notify, require from the program's resources only.
#include "scripting/LuaLog.h"
#include "scripting/LuaScript.h"

#include "LuaScriptTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

TEST(LuaScriptHost, OpensTheStandardLibrariesAndNativeModules)
{
    LogCapture log;
    LuaScript host;
    ASSERT_NE(host.state(), nullptr);
    // require returns what package.loaded holds before it asks a searcher, so equality with the
    // global shows that both are one table. The dotted name is a plain key of _G, hence the index
    // form. The last check packs and unpacks eight bytes, which a bare table registered under that
    // name could not do.
    EXPECT_EQ(runLua(host.state(), R"(
        for _, name in ipairs{"package", "coroutine", "table", "io", "os", "string", "math",
                              "utf8", "debug", "lpeg", "cjson", "app", "sproto.core"} do
            assert(type(_G[name]) == "table", name .. " is no global table")
            assert(require(name) == _G[name], name .. " is not in package.loaded")
        end
        assert(package.loaded._G == _G)
        assert(lpeg.match(lpeg.C(lpeg.R("az") ^ 1), "abc1") == "abc")
        assert(type(app.notify) == "function")
        local core, raw = require("sproto.core"), "\1\0\0\0\0\0\0\2"
        assert(core.unpack(core.pack(raw)) == raw, "sproto.core is not the real module")
    )"), "");
    EXPECT_FALSE(log.mentions("can not get file data")); // no searcher was asked
}

TEST(LuaScriptHost, CjsonKeepsIntegralNumbersIntegers)
{
    LuaScript host;
    // A number without fraction or exponent becomes an integer as long as it fits 64 bits. So 1e3
    // is a float and prints as 1000.0, and 5368709120 stays exact although it exceeds 32 bits.
    // 9223372036854775807 is the largest integer; one more falls back to a float, printed with 14
    // digits.
    EXPECT_EQ(runLua(host.state(), R"(
        local cases = {
            {'{"size":1234}', "integer", "1234"},
            {'{"size":1.5}', "float", "1.5"},
            {'{"size":-7}', "integer", "-7"},
            {'{"size":1e3}', "float", "1000.0"},
            {'{"size":5368709120}', "integer", "5368709120"},
            {'{"size":9223372036854775807}', "integer", "9223372036854775807"},
            {'{"size":9223372036854775808}', "float", "9.2233720368548e+18"},
        }
        for _, c in ipairs(cases) do
            local size = cjson.decode(c[1]).size
            assert(math.type(size) == c[2], c[1] .. " gave a " .. tostring(math.type(size)))
            assert(tostring(size) == c[3], c[1] .. " gave " .. tostring(size))
        end
    )"), "");
}

TEST(LuaScriptHost, PrintWritesStandardOutputAndTheLog)
{
    const std::string x10239(10239, 'x'), x10240(10240, 'x');
    struct Case {
        const char* code;
        std::string out, logLine;
    } cases[] = {
        {"print()", "\n", "[lua] \n"},
        {"print(1, 'a', nil, true, 2.5)", "1\ta\tnil\ttrue\t2.5\n", "[lua] 1\ta\tnil\ttrue\t2.5\n"},
        {R"(print("\xe4\xb8\xad"))", "\xe4\xb8\xad\n", "[lua] \xe4\xb8\xad\n"},
        // The longest piece that fits; the line feed is added by the log.
        {"print(('x'):rep(10239))", x10239 + "\n", "[lua] " + x10239 + "\n"},
        // Too long for the log line: left out there, a later piece still goes in.
        {"print(('x'):rep(10240), 'tail')", x10240 + "\ttail\n", "[lua] \ttail\n"},
    };
    LuaScript host;
    for (const Case& c : cases) {
        LogCapture log;
        testing::internal::CaptureStdout();
        std::string error = runLua(host.state(), c.code);
        std::string out = testing::internal::GetCapturedStdout();
        // Standard output in text mode turns each line feed into CR LF on Windows; the expected
        // texts hold LF only.
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        EXPECT_EQ(error, "") << c.code;
        EXPECT_EQ(out, c.out) << c.code;
        ASSERT_EQ(log.lines().size(), 1u) << c.code;
        EXPECT_EQ(log.lines()[0], c.logLine) << c.code;
    }
    // print calls the global tostring, so replacing it changes every later print in this state;
    // that is why this check comes last.
    EXPECT_EQ(runLua(host.state(), "tostring = function() return {} end print(1)"),
              "test:1: 'tostring' must return a string to 'print'");
}

TEST(LuaScriptHost, LogLinesAreCutToTheBuffer)
{
    LogCapture log;
    // No host exists here: the log functions work without a Lua state. The 20000 characters are
    // cut to 10239 and still get their line feed, a text that already ends in one gets no second,
    // and a null text gives a line with only the prefix.
    LuaLogF("%s", std::string(20000, 'y').c_str());
    LuaLogF("slice %d of %s\n", 3, "main");
    LuaLog(nullptr);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "[lua] " + std::string(10239, 'y') + "\n");
    EXPECT_EQ(log.lines()[1], "[lua] slice 3 of main\n");
    EXPECT_EQ(log.lines()[2], "[lua] \n");
}

TEST(LuaScriptHost, NotifyDeliversFiveTextsWithThePayloadPointer)
{
    // texts follows the order of the arguments: result name, url, md5, size, newest version.
    // Numbers given for size and version are accepted and arrive as Lua prints them, so 1234.5
    // becomes "1234.5" and 2 becomes "2".
    struct Case {
        const char* call;
        std::vector<std::string> texts; // empty: no event
        std::string error, logLine;
    } cases[] = {
        {"app.notify('installer', '', '', '', '')", {"installer", "", "", "", ""}, "",
         "[lua]  [result] installer = , , , \n"},
        {"app.notify('installer', 'http://127.0.0.1/setup.exe', 'd41d8cd9', 5368709120, '1.0.0.2')",
         {"installer", "http://127.0.0.1/setup.exe", "d41d8cd9", "5368709120", "1.0.0.2"}, "",
         "[lua]  [result] installer = http://127.0.0.1/setup.exe, d41d8cd9, 5368709120, 1.0.0.2\n"},
        {"app.notify('installer', 'u', 'm', 1234.5, 2)", {"installer", "u", "m", "1234.5", "2"}, "",
         "[lua]  [result] installer = u, m, 1234.5, 2\n"},
        {"app.notify('installer', 'u', 'm', '1')", {},
         "test:1: bad argument #5 to 'notify' (string expected, got no value)", ""},
        {"app.notify('installer', nil, 'm', '1', 'v')", {},
         "test:1: bad argument #2 to 'notify' (string expected, got nil)", ""},
        {"app.notify('installer', 'u', 'm', {}, 'v')", {},
         "test:1: bad argument #4 to 'notify' (string expected, got table)", ""},
    };
    LuaScript host;
    for (const Case& c : cases) {
        NotifyRecorder listener;
        host.events().subscribe(&listener);
        LogCapture log;
        EXPECT_EQ(runLua(host.state(), c.call), c.error) << c.call;
        // Comes before the continue and the ASSERT that can leave this pass, since the listener is
        // a local and must not stay subscribed after it is gone.
        host.events().unsubscribe(&listener, true);
        // A refused argument, even the fifth, must stop the call before it has logged or delivered
        // anything.
        if (c.texts.empty()) {
            EXPECT_TRUE(listener.calls.empty()) << c.call;
            EXPECT_TRUE(log.lines().empty()) << c.call;
            continue;
        }
        ASSERT_EQ(listener.calls.size(), 1u) << c.call;
        const NotifyRecorder::Call& got = listener.calls[0];
        EXPECT_EQ(got.source, "LuaScript");
        EXPECT_EQ(got.b, 20);
        EXPECT_EQ((std::vector<std::string>{got.resultName, got.url, got.md5, got.size, got.newestVersion}),
                  c.texts);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logLine}) << c.call;
    }
}

TEST(LuaScriptHost, ClosingRunsFinalizersAndDropsListeners)
{
    // Both are declared outside the host's scope because closing the host still writes to the log
    // and calls the listener.
    LogCapture log;
    NotifyRecorder listener;
    {
        LuaScript host;
        host.events().subscribe(&listener);
        // keep is a global, so the table stays reachable and its finalizer runs only when the
        // state closes. It calls print, which must therefore still work at that point.
        ASSERT_EQ(runLua(host.state(), "keep = setmetatable({}, {__gc = function() print('finalized') end})"), "");
        EXPECT_FALSE(log.has("[lua] finalized\n"));
    }
    EXPECT_TRUE(log.has("[lua] finalized\n"));
    EXPECT_TRUE(listener.unsubscribed);
}

TEST(LuaScriptRequire, FindsResourcesByModuleName)
{
    // The rows fix how a name becomes a path: an ending .lua or .luac is cut off, dots become
    // slashes and .lua is added. So a.b.luac gives a/b.lua. In x.luac.y the cut also takes what
    // follows, while a.luab keeps its last part because .lua only begins a longer word there. Each
    // row has a different name, since require would answer a repeated one from package.loaded
    // without searching.
    struct Case {
        const char* module;
        const char* resource; // the script that must answer
        const char* chunk;    // the chunk name it was loaded under
    } cases[] = {
        {"proto", "proto.lua", "proto.lua"},
        {"PROTO", "proto.lua", "PROTO.lua"}, // resource names ignore case
        {"x.lua", "x.lua", "x.lua"},
        {"a.b", "a/b.lua", "a/b.lua"},
        {"a.b.lua", "a/b.lua", "a/b.lua"},
        {"a.b.luac", "a/b.lua", "a/b.lua"},
        {"x.luac.y", "x.lua", "x.lua"},
        {"a.luab", "a/luab.lua", "a/luab.lua"},
    };
    LogCapture log;
    LuaScript host;
    for (const Case& c : cases) {
        std::string check = std::string("local m = require('") + c.module + "')\n"
                            "assert(m.resource == '" + c.resource + "', 'found ' .. m.resource)\n"
                            "assert(m.chunk == '" + c.chunk + "', 'chunk ' .. m.chunk)\n";
        EXPECT_EQ(runLua(host.state(), check), "") << c.module;
    }
    EXPECT_FALSE(log.mentions("can not get file data"));
}

TEST(LuaScriptRequire, MissingEmptyAndBrokenScriptsFail)
{
    struct Case {
        const char* module;
        const char* logLine;
        const char* errorPart; // beside "module '<name>' not found"
    } cases[] = {
        {"nothere", "[lua] can not get file data of nothere.lua\n", ""},
        {"empty", "[lua] can not get file data of empty.lua\n", ""},
        {"broken", "[lua] [LUA ERROR] load \"broken.lua\", error: syntax error during pre-compilation.\n",
         "[string \"broken.lua\"]:2:"},
    };
    LuaScript host;
    for (const Case& c : cases) {
        LogCapture log;
        // Each row ends in the same not found error. A script that does not compile is reported
        // inside that text and not raised by itself, so the position in broken.lua can be looked
        // for in the same message.
        std::string error = runLua(host.state(), std::string("require('") + c.module + "')");
        EXPECT_NE(error.find(std::string("module '") + c.module + "' not found"), std::string::npos) << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logLine}) << c.module;
    }
}

// A "planted.lua" (and "planted.dll") in the working folder and on LUA_PATH
// and LUA_CPATH: stock Lua runs it, the host must not.
TEST(LuaScriptRequire, RefusesPlantedFilesAndLuaPath)
{
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string dir = std::string(temp) + "ondrel-planted";
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string lua = dir + "\\planted.lua", dll = dir + "\\planted.dll";
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before a state looks for them.
    std::ofstream(lua) << "planted_ran = true\nreturn 'planted'\n";
    std::ofstream(dll) << "MZ not really";
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    const std::string luaPath = dir + "\\?.lua", luaCPath = dir + "\\?.dll";
    // Lua 5.3 looks at the versioned name first and at the plain one only if that is missing, so
    // both are set.
    for (const char* name : {"LUA_PATH", "LUA_PATH_5_3"})
        SetEnvironmentVariableA(name, luaPath.c_str());
    for (const char* name : {"LUA_CPATH", "LUA_CPATH_5_3"})
        SetEnvironmentVariableA(name, luaCPath.c_str());

    // The control: the same require must succeed in an ordinary state, or the refusal below would
    // prove nothing.
    lua_State* stock = luaL_newstate();
    luaL_openlibs(stock);
    EXPECT_EQ(runLua(stock, "assert(require('planted') == 'planted' and planted_ran)"), "")
        << "the fixture must be found by stock Lua";
    lua_close(stock);

    {
        LuaScript host;
        std::string error = runLua(host.state(), "require('planted')");
        EXPECT_NE(error.find("module 'planted' not found"), std::string::npos) << error;
        // A file searcher puts the paths it tried into the error, so the absence of the dll's name
        // shows that no C searcher looked for it.
        EXPECT_EQ(error.find("planted.dll"), std::string::npos) << error;
        EXPECT_EQ(runLua(host.state(), R"(
            assert(planted_ran == nil, "the planted file ran")
            assert(#package.searchers == 2, "file searchers are left")
            assert(package.path == "" and package.cpath == "")
        )"), "");
    }

    for (const char* name : {"LUA_PATH", "LUA_PATH_5_3", "LUA_CPATH", "LUA_CPATH_5_3"})
        SetEnvironmentVariableA(name, nullptr);
    // Windows does not remove a process's current folder, nor one that still holds files, so the
    // old folder is restored and the files go first.
    SetCurrentDirectoryA(previous);
    DeleteFileA(lua.c_str());
    DeleteFileA(dll.c_str());
    RemoveDirectoryA(dir.c_str());
}

} // namespace
