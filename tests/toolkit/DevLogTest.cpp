/*
 * Checks that log lines reach a callback as UTF-8 with exactly one line end, and that they are
 * appended to the file an environment variable names.
 */
#include "toolkit/DevLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(DevLog, LinesReachTheSinkAsUtf8)
{
    std::vector<std::string> lines;
    setDevLogSink([&](const std::string& l) { lines.push_back(l); });
    devLog("reading config...");
    devLog("\xB4\xED\xCE\xF3\n"); // 错误, already ended
    devLogW(L"[lua] hello");
    // Detaches the callback, which refers to the local vector.
    setDevLogSink(nullptr);
    devLog("not seen");
    EXPECT_EQ(lines, (std::vector<std::string>{"reading config...\n", "\xE9\x94\x99\xE8\xAF\xAF\n", "[lua] hello\n"}));
}

TEST(DevLog, FileNamedByTheEnvironment)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "ondrel-devlog-test.txt";
    // A file left by an earlier run would add its lines to the expected text.
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("ONDREL_LOG_FILE", path.c_str());
    devLog("one");
    devLog("two");
    SetEnvironmentVariableA("ONDREL_LOG_FILE", nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "one\ntwo\n");
    // Windows would refuse to delete the file while this stream holds it open.
    in.close();
    DeleteFileA(path.c_str());
}

} // namespace
