// The embedded update query run by the process-wide script host against the
// test update server (update_server.py, its own codec) on 127.0.0.1: what
// reaches the installer with "EVENT_NOTIFY" for each kind of answer, what
// goes over the wire, and that a query that cannot succeed still ends in
// exactly one notification without a package.
#include "scripting/LuaScript.h"
#include "scripting/SocketNode.h"

#include "scripting/LuaScriptTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kUrl[] = "http://127.0.0.1/pkg/setup.exe";
const char kMd5[] = "0123456789abcdef0123456789abcdef";

std::string serverPort(const std::string& mode)
{
    std::string name = "ONDREL_UQ_";
    for (char c : mode)
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const char* port = std::getenv(name.c_str());
    return port ? port : "";
}

std::vector<std::string> serverLog(const std::string& mode)
{
    std::vector<std::string> lines;
    const char* path = std::getenv("ONDREL_UQ_LOG");
    std::ifstream in(path ? path : "");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, mode.size() + 1, mode + " ") == 0)
            lines.push_back(line.substr(mode.size() + 1));
    return lines;
}

struct QueryRun {
    std::vector<NotifyRecorder::Call> calls;
    std::vector<std::string> log;
    bool notifiedInsideRunMain = false;

    bool logged(const std::string& text) const
    {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Runs main.lua afresh (the product runs it once per process) after the
// given Lua sets the address globals, until the first notification or the
// deadline, then a little longer so that a second notification would show.
QueryRun runQueryWith(const std::string& globals, unsigned deadlineMs)
{
    QueryRun run;
    LogCapture log;
    NotifyRecorder listener;
    LuaScript& host = LuaScript::instance();
    EXPECT_EQ(runLua(host.state(), "package.loaded['main.lua'] = nil; " + globals), "");
    host.events().subscribe(&listener);
    host.runMain();
    run.notifiedInsideRunMain = !listener.calls.empty();
    pumpUntil([&] { return !listener.calls.empty(); }, deadlineMs);
    pumpFor(400);
    host.events().unsubscribe(&listener, true);
    run.calls = listener.calls;
    run.log = log.lines();
    return run;
}

// The same against the server behaviour's port.
QueryRun runQuery(const std::string& mode, unsigned deadlineMs)
{
    const std::string port = serverPort(mode);
    EXPECT_FALSE(port.empty()) << "no port for " << mode;
    return runQueryWith("update_server_host = '127.0.0.1'; update_server_port = " + port, deadlineMs);
}

void expectNoPackage(const QueryRun& run, const std::string& mode)
{
    ASSERT_EQ(run.calls.size(), 1u) << mode;
    const auto& c = run.calls[0];
    EXPECT_EQ(c.resultName, "installer") << mode;
    EXPECT_EQ(c.url + "|" + c.md5 + "|" + c.size + "|" + c.newestVersion, "|||") << mode;
}

struct AnswerCase {
    const char* mode;
    const char* url; // null: the notification without a package
    const char* md5;
    const char* size;
    const char* newestVersion;
    const char* failure; // logged when the query ends early, else null
};

TEST(UpdateQuery, Answers)
{
    const std::string m1(32, '1');
    const AnswerCase cases[] = {
        {"object", kUrl, kMd5, "1234", "2.0.1.7", nullptr},
        {"array", "http://127.0.0.1/pkg/setup.exe?1", m1.c_str(), "1234.5", "3", nullptr},
        {"nosize", kUrl, kMd5, "nil", "1", nullptr},
        {"bigsize", kUrl, kMd5, "5000000000", "1", nullptr},
        {"noattach", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"noinfos", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"nourl", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"infostext", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"emptyarray", nullptr, nullptr, nullptr, nullptr, nullptr},
        // JSON of the wrong shape: no package instead of a silent end.
        {"toplevelnull", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"infosnumber", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"elemnull", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"urltable", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"nomd5", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"noversion", nullptr, nullptr, nullptr, nullptr, nullptr},
        // A peer that breaks the protocol ends the query without a package.
        {"notjson", nullptr, nullptr, nullptr, nullptr, "Expected value"},
        {"garbage", nullptr, nullptr, nullptr, nullptr, "update query failed"},
        {"zero", nullptr, nullptr, nullptr, nullptr, "Server closed"},
        {"request", nullptr, nullptr, nullptr, nullptr, "1 not found"},
        {"stray", nullptr, nullptr, nullptr, nullptr, "Unknown session"},
    };
    for (const auto& tc : cases) {
        const QueryRun run = runQuery(tc.mode, 5000);
        if (tc.url) {
            ASSERT_EQ(run.calls.size(), 1u) << tc.mode;
            const auto& c = run.calls[0];
            EXPECT_EQ(c.source, "LuaScript");
            EXPECT_EQ(c.b, 20);
            EXPECT_EQ(c.resultName, "installer") << tc.mode;
            EXPECT_EQ(c.url, tc.url) << tc.mode;
            EXPECT_EQ(c.md5, tc.md5) << tc.mode;
            EXPECT_EQ(c.size, tc.size) << tc.mode;
            EXPECT_EQ(c.newestVersion, tc.newestVersion) << tc.mode;
        } else {
            expectNoPackage(run, tc.mode);
        }
        if (tc.failure)
            EXPECT_TRUE(run.logged("update query failed") && run.logged(tc.failure)) << tc.mode;
        else
            EXPECT_FALSE(run.logged("update query failed")) << tc.mode;
        // The heartbeat's answer came first and was handled without a line.
        EXPECT_FALSE(run.logged("RESPONSE \theartbeat")) << tc.mode;
    }
}

TEST(UpdateQuery, AnswersWireAndLog)
{
    const size_t before = serverLog("object").size(); // the table ran it too
    const QueryRun run = runQuery("object", 5000);
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_TRUE(run.logged("[lua] connecting...\t127.0.0.1\t" + serverPort("object")));
    EXPECT_TRUE(run.logged("[lua] RESPONSE \tget_update_info\t2"));
    EXPECT_TRUE(run.logged("[lua]  [result] installer = " + std::string(kUrl)));
    // The server's own decoder read both requests, in order.
    const std::vector<std::string> expected = {
        "heartbeat session=1 bytes=15020604",
        "get_update_info session=2 phone_plat=2 client_version=1.0.0.1 res_version=1.0.0.1 "
        "login_channel=test",
    };
    std::vector<std::string> requests;
    const std::vector<std::string> log = serverLog("object");
    for (size_t i = before; i < log.size(); ++i)
        if (log[i] != "closed")
            requests.push_back(log[i]);
    EXPECT_EQ(requests, expected);
}

TEST(UpdateQuery, AnswersRefusedConnection)
{
    const QueryRun run = runQuery("refused", 5000);
    EXPECT_TRUE(run.notifiedInsideRunMain) << "connect failure is reported in the first slice";
    expectNoPackage(run, "refused");
    EXPECT_TRUE(run.logged("[lua] connect failed!"));
}

std::string askedHost;

// Without the globals the query asks the update server the build was set
// up with: its host (given to a resolver stand-in, so that nothing leaves
// the machine) and its port (seen as the refused connection on 127.0.0.1).
TEST(UpdateQuery, AnswersAsksTheBuildsServer)
{
    const std::string port = std::to_string(ONDREL_UPDATE_PORT);
    tavi::SocketNode::setResolver([](const char* host, unsigned char*) {
        askedHost = host;
        return false;
    });
    const QueryRun unset = runQueryWith("update_server_host = nil; update_server_port = nil", 5000);
    tavi::SocketNode::setResolver(nullptr);
    expectNoPackage(unset, "unset");
    EXPECT_EQ(askedHost, ONDREL_UPDATE_HOST);
    EXPECT_TRUE(unset.logged(std::string("[lua] connecting...\t") + ONDREL_UPDATE_HOST + "\t" + port));
    EXPECT_TRUE(unset.logged("[lua] connect failed!"));

    const QueryRun hostOnly = runQueryWith("update_server_host = '127.0.0.1'; update_server_port = nil", 5000);
    expectNoPackage(hostOnly, "host only");
    EXPECT_TRUE(hostOnly.logged("[lua] connecting...\t127.0.0.1\t" + port));
    EXPECT_TRUE(hostOnly.logged("[lua] connect failed!"));
}

// A server that never answers: a heartbeat (session 3) after about 50 s,
// then the time-out reports no package.
TEST(UpdateQuery, SilentServerTimesOut)
{
    const QueryRun run = runQuery("silent", 90000);
    expectNoPackage(run, "silent");
    EXPECT_TRUE(run.logged("no answer from the update server"));
    std::vector<std::string> heartbeats;
    for (const auto& l : serverLog("silent"))
        if (l.compare(0, 9, "heartbeat") == 0)
            heartbeats.push_back(l.substr(0, l.find(" bytes=")));
    EXPECT_EQ(heartbeats, (std::vector<std::string>{"heartbeat session=1", "heartbeat session=3"}));
}

// An answer announced 65535 bytes long, cut short by a hang-up: the socket
// never delivers it and the time-out reports no package.
TEST(UpdateQuery, CutAnswerTimesOut)
{
    const QueryRun run = runQuery("cut", 90000);
    expectNoPackage(run, "cut");
    EXPECT_TRUE(run.logged("no answer from the update server"));
}

} // namespace
