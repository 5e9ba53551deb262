// The download against real peers: nginx (Range support) and our misbehaving
// server, both on 127.0.0.1 and started by http.sh, which passes their ports,
// logs and the fixture folder in the environment.
#include "installer/download/AsyncWinHttp.h"
#include "platform/TextConversion.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::wstring wenv(const char* name)
{
    return ansiToWide(env(name).c_str());
}

std::string readFile(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::wstring& path, const std::string& data)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

long long fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a))
        return -1;
    return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

// Lines of a server's log that mention the tag. nginx logs a request when it
// has finished it, which may be just after the client saw the last byte.
std::vector<std::string> logLines(const std::wstring& log, const std::string& tag,
                                  size_t waitFor = 0)
{
    std::vector<std::string> lines;
    auto scan = [&] {
        lines.clear();
        std::istringstream in(readFile(log));
        for (std::string line; std::getline(in, line);)
            if (line.find(tag) != std::string::npos)
                lines.push_back(line);
        return lines.size() >= waitFor;
    };
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (!scan() && GetTickCount64() < deadline)
        pumpUntil([] { return false; }, 20);
    return lines;
}

// Every report of one download, from whichever thread sends it; each one
// wakes the test thread's message pump.
struct Reports {
    std::mutex m;
    DWORD thread = GetCurrentThreadId();
    int closed = 0;
    int progress = 0;
    bool progressAfterClose = false;
    long long firstDone = -1;
    long long done = -1;
    long long total = -1;

    static void callback(void* context, AsyncWinHttp*, int code, std::int64_t done,
                         std::int64_t total)
    {
        auto* r = static_cast<Reports*>(context);
        {
            std::lock_guard<std::mutex> lock(r->m);
            if (code == DOWNLOAD_PROGRESS) {
                r->progressAfterClose |= r->closed > 0;
                if (r->progress++ == 0)
                    r->firstDone = done;
            } else if (code == DOWNLOAD_CLOSED) {
                ++r->closed;
            }
            r->done = done;
            r->total = total;
        }
        PostThreadMessageA(r->thread, WM_APP, 0, 0);
    }
    int closedCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return closed;
    }
    int progressCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return progress;
    }
};

class HttpDownload : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures_ = wenv("ONDREL_DL_FIXTURES");
        payload_ = readFile(fixtures_ + L"\\package.bin");
    }

    void SetUp() override
    {
        ASSERT_FALSE(env("ONDREL_NGINX_PORT").empty()) << "run through http.sh";
        ASSERT_EQ(payload_.size(), 3000000u);
        tag_ = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : tag_)
            if (c == '/')
                c = '_';
        dir_ = wenv("ONDREL_DL_WORK") + L"\\" + ansiToWide(tag_.c_str());
        CreateDirectoryW(dir_.c_str(), nullptr);
        file_ = dir_ + L"\\setup.exe";
        DeleteFileW(file_.c_str());
        DeleteFileW((file_ + L".info").c_str());
    }

    std::wstring nginx(const char* path) const
    {
        return L"http://127.0.0.1:" + wenv("ONDREL_NGINX_PORT") + L"/" + ansiToWide(path) +
               L"?t=" + ansiToWide(tag_.c_str());
    }
    std::wstring odd(const std::string& path) const
    {
        return L"http://127.0.0.1:" + wenv("ONDREL_ODD_PORT") + L"/" + ansiToWide(path.c_str()) +
               L"?t=" + ansiToWide(tag_.c_str());
    }
    std::vector<std::string> nginxLog(size_t waitFor = 0) const
    {
        return logLines(wenv("ONDREL_NGINX_LOG"), "t=" + tag_, waitFor);
    }
    // nginx saw exactly one request of this test, answered as "<status> <range>".
    void expectOneNginxRequest(const char* answer) const
    {
        auto lines = nginxLog(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(answer), std::string::npos) << lines[0];
    }

    // One download of the package to the test's file, pumped to its end.
    bool download(Reports& r, const std::wstring& url, long long size, const char* md5)
    {
        AsyncWinHttp dl;
        EXPECT_TRUE(dl.init(&Reports::callback, &r));
        bool sent = dl.startDownload(url.c_str(), file_.c_str(), size, md5);
        EXPECT_EQ(dl.filePath(), file_);
        EXPECT_EQ(dl.sidecarPath(), file_ + L".info");
        EXPECT_TRUE(pumpUntil([&] { return r.closedCount() > 0; }, 60000)) << "no end reported";
        return sent;
    }

    // The end came once, nothing after it, and said complete or not.
    static void expectEnd(Reports& r, long long done, long long total)
    {
        std::lock_guard<std::mutex> lock(r.m);
        EXPECT_EQ(r.closed, 1);
        EXPECT_FALSE(r.progressAfterClose);
        EXPECT_EQ(r.done, done);
        EXPECT_EQ(r.total, total);
    }

    // A table row's starting point: the first bytes of the package, if any,
    // and a sidecar for the size the update server announced.
    void startWithPart(size_t partial, long long announced = 3000000)
    {
        DeleteFileW(file_.c_str());
        writeFile(file_ + L".info", sidecar(announced));
        if (partial)
            writeFile(file_, payload_.substr(0, partial));
    }

    std::string sidecar(long long size = 3000000, const char* md5 = "pkgmd5") const
    {
        return std::to_string(size) + md5;
    }

    static std::wstring fixtures_;
    static std::string payload_;
    std::string tag_;
    std::wstring dir_;
    std::wstring file_;
};

std::wstring HttpDownload::fixtures_;
std::string HttpDownload::payload_;

TEST_F(HttpDownload, FreshDownloadWritesSidecarAndWholeFile)
{
    Reports r;
    EXPECT_TRUE(download(r, nginx("package.bin"), 3000000, "0123abcd"));
    expectEnd(r, 3000000, 3000000);
    EXPECT_GT(r.progress, 0);
    EXPECT_TRUE(readFile(file_) == payload_);
    EXPECT_EQ(readFile(file_ + L".info"), "30000000123abcd");
    expectOneNginxRequest(" 200 -");
}

TEST_F(HttpDownload, FollowsRedirect)
{
    Reports r;
    EXPECT_TRUE(download(r, nginx("moved"), 3000000, "pkgmd5"));
    expectEnd(r, 3000000, 3000000);
    EXPECT_TRUE(readFile(file_) == payload_);
    auto lines = nginxLog(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("/moved?t=FollowsRedirect 302"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("/package.bin?t=FollowsRedirect 200"), std::string::npos) << lines[1];
}

// https goes over TLS with the system's certificate checks: a self-signed
// certificate ends the download before any request reaches the server.
TEST_F(HttpDownload, HttpsRejectsUntrustedCertificate)
{
    Reports r;
    const std::wstring url = L"https://127.0.0.1:" + wenv("ONDREL_NGINX_TLS_PORT") +
                             L"/package.bin?t=" + ansiToWide(tag_.c_str());
    EXPECT_TRUE(download(r, url, 3000000, "pkgmd5"));
    expectEnd(r, 0, 3000000);
    EXPECT_EQ(fileSize(file_), -1);
    EXPECT_TRUE(nginxLog().empty());
}

TEST_F(HttpDownload, ResumesPartialFileWhoseSidecarMatches)
{
    writeFile(file_, payload_.substr(0, 1000));
    writeFile(file_ + L".info", sidecar());
    Reports r;
    EXPECT_TRUE(download(r, nginx("package.bin"), 3000000, "pkgmd5"));
    expectEnd(r, 3000000, 3000000);
    EXPECT_GT(r.firstDone, 1000);
    EXPECT_TRUE(readFile(file_) == payload_);
    EXPECT_EQ(readFile(file_ + L".info"), sidecar());
    expectOneNginxRequest(" 206 bytes=1000-");
}

TEST_F(HttpDownload, DiscardsPartialFileWithoutMatchingSidecar)
{
    const struct {
        const char* what;
        const char* sidecar; // null: none
    } cases[] = {
        {"no sidecar", nullptr},
        {"other size", "2999999pkgmd5"},
        {"other md5", "3000000pkgmd6"},
        {"longer text", "3000000pkgmd5x"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string garbage(1000, 'x');
        writeFile(file_, garbage);
        DeleteFileW((file_ + L".info").c_str());
        if (c.sidecar)
            writeFile(file_ + L".info", c.sidecar);
        Reports r;
        EXPECT_TRUE(download(r, nginx("package.bin"), 3000000, "pkgmd5"));
        expectEnd(r, 3000000, 3000000);
        EXPECT_TRUE(readFile(file_) == payload_);
        EXPECT_EQ(readFile(file_ + L".info"), sidecar());
        auto lines = nginxLog(++n);
        ASSERT_EQ(lines.size(), static_cast<size_t>(n));
        EXPECT_NE(lines.back().find(" 200 -"), std::string::npos) << lines.back();
    }
}

TEST_F(HttpDownload, FileAlreadyCompleteMakesNoRequest)
{
    const struct {
        const char* what;
        const char* content; // null: no file
        long long size;
    } cases[] = {
        {"whole package with matching sidecar", "0123456789", 10},
        {"empty package, no file", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(file_.c_str());
        if (c.content) {
            writeFile(file_, c.content);
            writeFile(file_ + L".info", sidecar(c.size));
        }
        Reports r;
        AsyncWinHttp dl;
        ASSERT_TRUE(dl.init(&Reports::callback, &r));
        EXPECT_FALSE(dl.startDownload(nginx("package.bin").c_str(), file_.c_str(), c.size, "pkgmd5"));
        // Reported before startDownload returned, on this thread.
        expectEnd(r, c.size, c.size);
        EXPECT_EQ(fileSize(file_), c.size);
    }
    EXPECT_TRUE(nginxLog().empty());
}

// One download per folder: the partial file's handle shares nothing. A
// second download into the same file, or one into a file that another
// program holds, ends at once and changes nothing it did not create; the
// first goes on and keeps what it wrote.
TEST_F(HttpDownload, OneDownloadPerFolder)
{
    startWithPart(1000);
    Reports first;
    auto* running = new AsyncWinHttp;
    ASSERT_TRUE(running->init(&Reports::callback, &first));
    ASSERT_TRUE(running->startDownload(odd("steady/3000000/65536/1").c_str(), file_.c_str(), 3000000, "pkgmd5"));
    ASSERT_TRUE(pumpUntil([&] { return first.progressCount() > 0; }, 30000));

    Reports second;
    {
        AsyncWinHttp dl;
        ASSERT_TRUE(dl.init(&Reports::callback, &second));
        EXPECT_FALSE(dl.startDownload(nginx("package.bin").c_str(), file_.c_str(), 2999999, "other"));
        expectEnd(second, 0, 2999999);
        EXPECT_EQ(dl.endReason(), DownloadEnd::Busy);
    }
    EXPECT_TRUE(nginxLog().empty());
    EXPECT_EQ(first.closedCount(), 0);
    delete running;
    {
        std::lock_guard<std::mutex> lock(first.m);
        EXPECT_GT(first.done, 1000);
        EXPECT_EQ(fileSize(file_), first.done);
        EXPECT_TRUE(readFile(file_) == payload_.substr(0, static_cast<size_t>(first.done)));
    }
    EXPECT_EQ(readFile(file_ + L".info"), sidecar());

    // Held by another program: neither the part nor its sidecar changes.
    writeFile(file_, std::string(1000, 'x'));
    writeFile(file_ + L".info", sidecar(2999999));
    HANDLE holder = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    Reports held;
    EXPECT_FALSE(download(held, nginx("package.bin"), 3000000, "pkgmd5"));
    CloseHandle(holder);
    expectEnd(held, 0, 3000000);
    EXPECT_EQ(readFile(file_), std::string(1000, 'x'));
    EXPECT_EQ(readFile(file_ + L".info"), sidecar(2999999));
    EXPECT_TRUE(nginxLog().empty());
}

// http.sh makes each case's folder with a link in it to a file outside
// (a Unix symbolic link, or a hard link). A partial file that is a link
// ends the download untouched; a sidecar that is one is never written
// through, and the package still comes. Nothing outside changes.
TEST_F(HttpDownload, LinkedNamesAreNeverFollowed)
{
    const struct {
        const char* name;
        bool partial; // the link is the partial file, else the sidecar
    } cases[] = {
        {"sym-partial", true},
        {"hard-partial", true},
        {"sym-sidecar", false},
        {"hard-sidecar", false},
    };
    const std::wstring outside = wenv("ONDREL_DL_OUTSIDE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring target = outside + L"\\" + ansiToWide(c.name);
        const std::string before = readFile(target);
        ASSERT_FALSE(before.empty());
        const std::wstring file = wenv("ONDREL_DL_LINKS") + L"\\" + ansiToWide(c.name) + L"\\setup.exe";
        Reports r;
        AsyncWinHttp dl;
        ASSERT_TRUE(dl.init(&Reports::callback, &r));
        dl.startDownload(nginx("package.bin").c_str(), file.c_str(), 3000000, "pkgmd5");
        ASSERT_TRUE(pumpUntil([&] { return r.closedCount() > 0; }, 60000));
        if (c.partial) {
            expectEnd(r, 0, 3000000);
            EXPECT_EQ(dl.endReason(), DownloadEnd::CannotWrite);
        } else {
            expectEnd(r, 3000000, 3000000);
            EXPECT_TRUE(readFile(file) == payload_);
        }
        EXPECT_EQ(readFile(target), before);
    }
}

// The server hangs up after each 700000 bytes of what was asked: every early
// end is continued from the file's end in the same run.
TEST_F(HttpDownload, EarlyEndIsContinuedInTheSameRun)
{
    Reports r;
    EXPECT_TRUE(download(r, odd("cut/700000"), 3000000, "pkgmd5"));
    expectEnd(r, 3000000, 3000000);
    EXPECT_TRUE(readFile(file_) == payload_);
    EXPECT_EQ(readFile(file_ + L".info"), sidecar());
    const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, 5);
    const char* ranges[] = {" -", " bytes=700000-", " bytes=1400000-", " bytes=2100000-",
                            " bytes=2800000-"};
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(ranges[i]), std::string::npos) << lines[i];
}

// The server hangs up after part of the body and answers every continuation
// with the same part from the start: three attempts in a row that bring
// nothing end the download; the part stays with its sidecar and the next
// run fetches only the rest.
TEST_F(HttpDownload, CutDownloadWithoutProgressIsCompletedByTheNextRun)
{
    Reports cut;
    EXPECT_TRUE(download(cut, odd("die/700000"), 3000000, "pkgmd5"));
    expectEnd(cut, 700000, 3000000);
    EXPECT_TRUE(readFile(file_) == payload_.substr(0, 700000));
    EXPECT_EQ(readFile(file_ + L".info"), sidecar());
    const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find(" bytes=700000-"), std::string::npos) << lines[3];

    Reports rest;
    EXPECT_TRUE(download(rest, nginx("package.bin"), 3000000, "pkgmd5"));
    expectEnd(rest, 3000000, 3000000);
    EXPECT_TRUE(readFile(file_) == payload_);
    expectOneNginxRequest(" 206 bytes=700000-");
}

// What the server answers decides what stays: a body of another length than
// announced (with or without Content-Length) or an error page is not the
// package, so the part that the file held stays with its sidecar and
// nothing of the answer is written; without a part nothing is left at all.
TEST_F(HttpDownload, AnswersThatAreNotThePackageKeepWhatTheFileHeld)
{
    const struct {
        const char* what;
        const char* path;
        size_t partial;     // bytes of the package already in the file
        long long endDone;  // bytes the file holds at the end
        const char* range;  // what the server was asked for last
        size_t requests;    // how many requests the download made
    } cases[] = {
        // No length: the body runs to its end, and then its size decides.
        {"no Content-Length, whole body", "nolength", 0, 3000000, "-", 1},
        {"no Content-Length, shorter body", "nolength-die/5000", 0, 0, "-", 1},
        {"chunked, whole body", "chunked/3000000", 0, 3000000, "-", 1},
        {"chunked, shorter body", "chunked/2999000", 0, 0, "-", 1},
        {"chunked, longer body", "chunked/3001000", 0, 0, "-", 1},
        {"chunked, shorter body to a resume", "chunked/2999000", 1000, 1000, "bytes=1000-", 1},
        // The whole package instead of the range: what the file holds is skipped.
        {"200 to a range", "ignore-range", 1000, 3000000, "bytes=1000-", 1},
        {"chunked whole package to a range", "chunked/3000000", 1000, 3000000, "bytes=1000-", 1},
        // An error or login page is never taken for the package.
        {"404, fresh", "404", 0, 0, "-", 1},
        {"404 to a resume", "404", 1000, 1000, "bytes=1000-", 1},
        {"login page to a resume", "login", 1000, 1000, "bytes=1000-", 1},
        {"500 to a resume", "busy/500/9/ignore-range", 1000, 1000, "bytes=1000-", 1},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWithPart(c.partial);
        Reports r;
        EXPECT_TRUE(download(r, odd(c.path), 3000000, "pkgmd5"));
        expectEnd(r, c.endDone, 3000000);
        EXPECT_EQ(fileSize(file_), c.endDone ? c.endDone : -1);
        EXPECT_TRUE(readFile(file_) == payload_.substr(0, static_cast<size_t>(c.endDone)));
        EXPECT_EQ(readFile(file_ + L".info"), c.endDone ? sidecar() : "");
        n += c.requests;
        auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, n);
        ASSERT_EQ(lines.size(), n);
        EXPECT_NE(lines.back().find(std::string(" ") + c.range + " "), std::string::npos) << lines.back();
    }
}

// A busy server (502, 503, 504) is asked again after its Retry-After within
// the bound of three attempts in a row that bring nothing; the part stays.
TEST_F(HttpDownload, BusyServerIsAskedAgain)
{
    const struct {
        const char* what;
        const char* path;
        size_t partial;
        long long endDone;
        std::vector<const char*> ranges; // asked for, in order
    } cases[] = {
        {"503, then the package", "busy/503/1/ignore-range", 0, 3000000, {"-", "-"}},
        {"502 twice, then the rest", "busy/502/2/cut/3000000", 1000, 3000000,
         {"bytes=1000-", "bytes=1000-", "bytes=1000-"}},
        {"504 for good", "busy/504/9/ignore-range", 1000, 1000,
         {"bytes=1000-", "bytes=1000-", "bytes=1000-"}},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWithPart(c.partial);
        Reports r;
        EXPECT_TRUE(download(r, odd(c.path), 3000000, "pkgmd5"));
        expectEnd(r, c.endDone, 3000000);
        EXPECT_TRUE(readFile(file_) == payload_.substr(0, static_cast<size_t>(c.endDone)));
        EXPECT_EQ(readFile(file_ + L".info"), sidecar());
        n += c.ranges.size();
        const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, n);
        ASSERT_EQ(lines.size(), n);
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            const std::string& line = lines[n - c.ranges.size() + i];
            EXPECT_NE(line.find(std::string(" ") + c.ranges[i] + " "), std::string::npos) << line;
        }
    }
}

// The package's URL redirects to a CDN host that hangs up after each piece:
// every continuation asks the CDN host for its own path, on a connection of
// its own, whether WinHTTP followed the redirect (302) or left it to us
// (308 under Wine).
TEST_F(HttpDownload, RedirectToAnotherHostIsContinuedWhereItLed)
{
    for (const char* code : {"302", "308"}) {
        SCOPED_TRACE(code);
        const std::string piece = std::string(code) == "302" ? "700000" : "800000";
        DeleteFileW(file_.c_str());
        Reports r;
        EXPECT_TRUE(download(r, odd(std::string("to-cdn/") + code + "/cut/" + piece), 3000000, "pkgmd5"));
        expectEnd(r, 3000000, 3000000);
        EXPECT_TRUE(readFile(file_) == payload_);
        std::vector<std::string> origin, cdn;
        for (const std::string& line : logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_))
            if (line.find("/cut/" + piece + "?") != std::string::npos || line.find("/" + std::string(code) + "/") != std::string::npos)
                (line.find(" @127.0.0.2") != std::string::npos ? cdn : origin).push_back(line);
        ASSERT_EQ(origin.size(), 1u);
        EXPECT_NE(origin[0].find("/to-cdn/"), std::string::npos) << origin[0];
        const long long step = std::atoll(piece.c_str());
        ASSERT_EQ(cdn.size(), static_cast<size_t>((3000000 + step - 1) / step));
        for (size_t i = 0; i < cdn.size(); ++i) {
            const std::string range = i == 0 ? " - " : " bytes=" + std::to_string(step * static_cast<long long>(i)) + "- ";
            EXPECT_NE(cdn[i].find("/cut/" + piece + "?"), std::string::npos) << cdn[i];
            EXPECT_NE(cdn[i].find(range), std::string::npos) << cdn[i];
        }
    }
}

// The HTTP server shows that it holds another size than the update server
// announced (or, fresh, answers with another length): the part can never
// become the package, so it goes with its sidecar and the next run starts
// afresh instead of asking for the same thing for ever.
TEST_F(HttpDownload, SizeOtherThanAnnouncedDiscardsTheFile)
{
    const struct {
        const char* what;
        std::wstring url;
        size_t partial;     // bytes already in the file
        long long announced;
        std::vector<const char*> answers; // nginx's log lines of the case
    } cases[] = {
        {"416 to a resume", nginx("package.bin"), 3000000, 3000001, {" 416 bytes=3000000-"}},
        {"Content-Length past the size", nginx("package.bin"), 0, 2999999, {" 200 -"}},
        {"Content-Length short of the size", nginx("package.bin"), 0, 3000001, {" 200 -"}},
        {"Content-Range of another size", nginx("package.bin"), 1000, 2999999, {" 206 bytes=1000-"}},
        {"body without length past the size", odd("nolength"), 0, 2999999, {}},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWithPart(c.partial, c.announced);
        Reports r;
        EXPECT_TRUE(download(r, c.url, c.announced, "pkgmd5"));
        expectEnd(r, 0, c.announced);
        EXPECT_EQ(fileSize(file_), -1);
        EXPECT_EQ(fileSize(file_ + L".info"), -1);
        n += c.answers.size();
        const auto lines = nginxLog(n);
        ASSERT_EQ(lines.size(), n);
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const std::string& line = lines[n - c.answers.size() + i];
            EXPECT_NE(line.find(c.answers[i]), std::string::npos) << line;
        }
    }
}

// A 206 goes where its Content-Range puts it, and every piece short of the
// package is followed by a request for the rest; one whose range cannot be
// placed is never appended: the whole package is asked for, and what the
// file holds is kept and skipped in it.
TEST_F(HttpDownload, PartialAnswersArePlacedByTheirContentRange)
{
    const struct {
        const char* what;
        const char* path;
        size_t partial; // bytes of the package already in the file
        std::vector<const char*> ranges; // asked for, in order
    } cases[] = {
        {"ranges in pieces", "pieces/700000", 0,
         {"-", "bytes=700000-", "bytes=1400000-", "bytes=2100000-", "bytes=2800000-"}},
        {"206 from before the offset", "before/700000/1000", 0, {"-", "bytes=700000-"}},
        {"206 from the file's start", "before/700000/900000", 0, {"-", "bytes=700000-"}},
        {"206 without Content-Range", "odd206/none", 1000, {"bytes=1000-", "-"}},
        {"206 with an unreadable range", "odd206/garbage", 1000, {"bytes=1000-", "-"}},
        {"206 past the file's end", "odd206/gap", 1000, {"bytes=1000-", "-"}},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWithPart(c.partial);
        Reports r;
        EXPECT_TRUE(download(r, odd(c.path), 3000000, "pkgmd5"));
        expectEnd(r, 3000000, 3000000);
        EXPECT_TRUE(readFile(file_) == payload_);
        n += c.ranges.size();
        const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, n);
        ASSERT_EQ(lines.size(), n);
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            const std::string& line = lines[n - c.ranges.size() + i];
            EXPECT_NE(line.find(std::string(" ") + c.ranges[i]), std::string::npos) << line;
        }
    }
}

// The server resets the connection after each 700000 bytes it sends: each
// reset is continued with a range from the file's end after a pause, and the
// package arrives whole in one run. (Wine's WinHTTP drops the read that the
// reset interrupts, so the offsets vary.)
TEST_F(HttpDownload, ResetConnectionIsContinuedInTheSameRun)
{
    Reports r;
    EXPECT_TRUE(download(r, odd("reset/700000"), 3000000, "pkgmd5"));
    expectEnd(r, 3000000, 3000000);
    EXPECT_TRUE(readFile(file_) == payload_);
    const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, 5);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find(" -"), std::string::npos) << lines[0];
    long long last = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t at = lines[i].find(" bytes=");
        ASSERT_NE(at, std::string::npos) << lines[i];
        const long long offset = std::atoll(lines[i].c_str() + at + 7);
        EXPECT_GT(offset, last) << lines[i];
        EXPECT_LE(offset, 700000LL * static_cast<long long>(i)) << lines[i];
        last = offset;
    }
}

// The owner goes while the download waits out a busy server's pause. The
// end is reported once, the part stays, and the next request never comes.
TEST_F(HttpDownload, DeletingDuringThePauseEndsItOnce)
{
    startWithPart(1000);
    Reports r;
    {
        AsyncWinHttp dl;
        ASSERT_TRUE(dl.init(&Reports::callback, &r));
        ASSERT_TRUE(dl.startDownload(odd("busy/503/9/ignore-range").c_str(), file_.c_str(), 3000000, "pkgmd5"));
        ASSERT_EQ(logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, 1).size(), 1u);
        pumpFor(500); // the answer has been read: the pause of 2 s runs
        EXPECT_EQ(r.closedCount(), 0);
    }
    EXPECT_EQ(r.closedCount(), 1);
    // Longer than the pause: a continuation that was due would have asked by now.
    pumpFor(3000);
    std::lock_guard<std::mutex> lock(r.m);
    EXPECT_EQ(r.closed, 1);
    EXPECT_EQ(r.progress, 0);
    EXPECT_EQ(r.done, 1000);
    EXPECT_EQ(fileSize(file_), 1000);
    const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" bytes=1000-"), std::string::npos) << lines[0];
}

// The owner goes while the server drips its answer, one byte every 2 s:
// WinHTTP may be stuck in a read on one of its threads, yet the destructor
// returns at once (within 2 s) and reports the end once.
TEST_F(HttpDownload, DeletingDuringADripReturnsAtOnce)
{
    for (const char* path : {"drip/2", "drip-headers/2"}) {
        SCOPED_TRACE(path);
        startWithPart(0);
        const size_t before = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_).size();
        Reports r;
        auto* dl = new AsyncWinHttp;
        ASSERT_TRUE(dl->init(&Reports::callback, &r));
        ASSERT_TRUE(dl->startDownload(odd(path).c_str(), file_.c_str(), 3000000, "pkgmd5"));
        ASSERT_EQ(logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, before + 1).size(), before + 1);
        pumpFor(5000); // some bytes have dripped in
        HANDLE gone = CreateThread(
            nullptr, 0, [](LPVOID p) -> DWORD {
                delete static_cast<AsyncWinHttp*>(p);
                return 0;
            },
            dl, 0, nullptr);
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(WaitForSingleObject(gone, 2000), WAIT_OBJECT_0) << "the destructor waited";
        CloseHandle(gone);
        EXPECT_EQ(r.closedCount(), 1);
        // Closed: if anything of it stays, it opens without sharing.
        if (fileSize(file_) >= 0) {
            HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(h, INVALID_HANDLE_VALUE);
            CloseHandle(h);
        }
    }
}

// A request that fails before any answer: the kept part is reported as what
// it is, never as a complete download.
TEST_F(HttpDownload, FailedRequestOfResumeIsNotComplete)
{
    const struct {
        const char* what;
        std::wstring url;
    } cases[] = {
        {"URL that cannot be split", L"not a url"},
        {"unsupported scheme", L"ftp://127.0.0.1/package.bin"},
        {"connection refused", L"http://127.0.0.1:1/package.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file_, payload_.substr(0, 1000));
        writeFile(file_ + L".info", sidecar());
        Reports r;
        download(r, c.url, 3000000, "pkgmd5");
        expectEnd(r, 1000, 3000000);
        EXPECT_EQ(fileSize(file_), 1000);
    }
}

// Offsets and sizes beyond 32 bits: a package of 4 GiB + 64 KiB (sparse on
// the server) whose first 4 GiB are already here.
TEST_F(HttpDownload, ResumesBeyondFourGigabytes)
{
    const long long size = (4LL << 30) + 65536;
    ASSERT_EQ(fileSize(fixtures_ + L"\\big.bin"), size);
    {
        HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LARGE_INTEGER at;
        at.QuadPart = 4LL << 30;
        EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h));
        CloseHandle(h);
    }
    writeFile(file_ + L".info", std::to_string(size) + "big");
    Reports r;
    EXPECT_TRUE(download(r, nginx("big.bin"), size, "big"));
    expectEnd(r, size, size);
    EXPECT_GT(r.firstDone, 4LL << 30);
    expectOneNginxRequest(" 206 bytes=4294967296-");

    std::string tail = readFile(fixtures_ + L"\\big.tail");
    ASSERT_EQ(tail.size(), 65536u);
    std::ifstream in(file_.c_str(), std::ios::binary);
    in.seekg(4LL << 30);
    std::string got(65536, '\0');
    in.read(&got[0], 65536);
    EXPECT_TRUE(in && got == tail);
    in.close();
    DeleteFileW(file_.c_str());
}

// The owner goes while a WinHTTP thread is busy with the transfer: the end is
// reported once, by the destructor, the file is closed, and nothing follows.
TEST_F(HttpDownload, DeletingDuringTransferEndsItOnce)
{
    for (int after : {1, 3, 8}) {
        SCOPED_TRACE(after);
        DeleteFileW(file_.c_str());
        Reports r;
        {
            AsyncWinHttp dl;
            ASSERT_TRUE(dl.init(&Reports::callback, &r));
            ASSERT_TRUE(dl.startDownload(odd("slow").c_str(), file_.c_str(), 3000000, "pkgmd5"));
            ASSERT_TRUE(pumpUntil([&] { return r.progressCount() >= after; }, 30000));
            // On a slow line progress comes in small pieces, not a full
            // buffer at a time.
            std::lock_guard<std::mutex> lock(r.m);
            EXPECT_LE(r.firstDone, 16 * 1024);
        }
        EXPECT_EQ(r.closedCount(), 1);
        pumpFor(300);
        std::lock_guard<std::mutex> lock(r.m);
        EXPECT_EQ(r.closed, 1);
        EXPECT_FALSE(r.progressAfterClose);
        EXPECT_EQ(r.total, 3000000);
        EXPECT_GE(r.done, after * 4096LL);
        EXPECT_LT(r.done, 3000000);
        // Closed: it opens without sharing and holds what was reported.
        HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        EXPECT_EQ(fileSize(file_), r.done);
    }
}

// Run by http.sh under a file-size limit (a full disk): the write fails, the
// download ends instead of looping, says why, and leaves nothing of what this
// run wrote.
TEST_F(HttpDownload, DiskFullEndsDownloadLeavingNothing)
{
    const long long limit = std::atoll(env("ONDREL_DISK_LIMIT").c_str());
    if (limit <= 0)
        GTEST_SKIP() << "needs the file-size limit of http.sh";
    for (size_t partial : {size_t{0}, size_t{1000}}) {
        SCOPED_TRACE(partial);
        startWithPart(partial);
        Reports r;
        AsyncWinHttp dl;
        ASSERT_TRUE(dl.init(&Reports::callback, &r));
        EXPECT_TRUE(dl.startDownload(nginx("package.bin").c_str(), file_.c_str(), 3000000, "pkgmd5"));
        ASSERT_TRUE(pumpUntil([&] { return r.closedCount() > 0; }, 60000));
        expectEnd(r, static_cast<long long>(partial), 3000000);
        EXPECT_TRUE(dl.endReason() == DownloadEnd::NoRoom || dl.endReason() == DownloadEnd::CannotWrite);
        EXPECT_EQ(fileSize(file_), partial ? static_cast<long long>(partial) : -1);
        EXPECT_EQ(readFile(file_ + L".info"), partial ? sidecar() : "");
    }
}

// A line that turns slow after a fast start, and one that is slow from the
// start (512 bytes every 4.5 s, so that no read of a fixed size would fill
// within the watchdog's 30 s): each read takes what has come, and both
// finish in one request.
TEST_F(HttpDownload, SlowLinesFinishInOneRun)
{
    struct Row {
        std::string path;
        long long size;
        Reports r;
        std::wstring file;
        AsyncWinHttp dl;
    };
    Row rows[2];
    rows[0].path = "fast-slow/2700000/8192/1";
    rows[0].size = 3000000;
    rows[1].path = "steady/4096/512/4.5";
    rows[1].size = 4096;
    for (Row& row : rows) {
        row.file = dir_ + L"\\" + ansiToWide(row.path.substr(0, row.path.find('/')).c_str()) + L".exe";
        DeleteFileW(row.file.c_str());
        DeleteFileW((row.file + L".info").c_str());
        ASSERT_TRUE(row.dl.init(&Reports::callback, &row.r));
        ASSERT_TRUE(row.dl.startDownload(odd(row.path).c_str(), row.file.c_str(), row.size, "pkgmd5"));
    }
    EXPECT_TRUE(pumpUntil([&] { return rows[0].r.closedCount() > 0 && rows[1].r.closedCount() > 0; }, 120000));
    for (Row& row : rows) {
        SCOPED_TRACE(row.path);
        expectEnd(row.r, row.size, row.size);
        EXPECT_TRUE(readFile(row.file) == payload_.substr(0, static_cast<size_t>(row.size)));
        const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "/" + row.path + "?t=" + tag_);
        EXPECT_EQ(lines.size(), 1u);
    }
}

// Every redirect is the download's own: relative, scheme-relative and UTF-8
// Locations resolve against where the answer came from, and a URL's
// characters outside ASCII go out percent-encoded as UTF-8.
TEST_F(HttpDownload, RedirectsAndUrlsReachThePackage)
{
    const std::wstring cdn = L"@127.0.0.2";
    const struct {
        const char* what;
        std::wstring url;
        std::vector<std::string> asked; // the paths asked for, in order
        bool toCdn;                     // the last one on the CDN host
    } cases[] = {
        {"relative 302", odd("loc/302/rel"), {"/loc/302/rel?", "/loc/302/sub/pkg?"}, false},
        {"relative 301", odd("loc/301/rel"), {"/loc/301/rel?", "/loc/301/sub/pkg?"}, false},
        {"scheme-relative 302", odd("loc/302/net"), {"/loc/302/net?", "/pkg?"}, true},
        {"scheme-relative 307", odd("loc/307/net"), {"/loc/307/net?", "/pkg?"}, true},
        // Raw UTF-8 whose bytes are also text of code page 936, in which Wine
        // hands header bytes over ("包" is not: Wine loses one of its bytes).
        {"UTF-8 Location of a 303", odd("loc/303/utf8"), {"/loc/303/utf8?", "/%C3%A9/pkg?"}, false},
        {"Chinese path", L"http://127.0.0.1:" + wenv("ONDREL_ODD_PORT") + L"/\u5305/pkg?t=" + ansiToWide(tag_.c_str()),
         {"/%E5%8C%85/pkg?"}, false},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(file_.c_str());
        DeleteFileW((file_ + L".info").c_str());
        Reports r;
        EXPECT_TRUE(download(r, c.url, 3000000, "pkgmd5"));
        expectEnd(r, 3000000, 3000000);
        EXPECT_TRUE(readFile(file_) == payload_);
        n += c.asked.size();
        const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, n);
        ASSERT_EQ(lines.size(), n);
        for (size_t i = 0; i < c.asked.size(); ++i) {
            const std::string& line = lines[n - c.asked.size() + i];
            EXPECT_EQ(line.find(c.asked[i] + "t="), 0u) << line;
        }
        EXPECT_EQ(lines.back().find(" @127.0.0.2") != std::string::npos, c.toCdn) << lines.back();
    }
}

// A redirect to itself: ten are followed, the eleventh answer ends the
// download at once, and nothing asks again.
TEST_F(HttpDownload, RedirectLoopEndsTheRunAtOnce)
{
    Reports r;
    EXPECT_TRUE(download(r, odd("loop/302"), 3000000, "pkgmd5"));
    expectEnd(r, 0, 3000000);
    EXPECT_EQ(logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, 11).size(), 11u);
    pumpFor(3000);
    EXPECT_EQ(logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_).size(), 11u);
    EXPECT_EQ(fileSize(file_), -1);
}

// The same MD5 announced in upper case names the same package: the sound
// part is resumed, and the sidecar keeps the digest in lower case.
TEST_F(HttpDownload, UpperCaseMD5ResumesTheSamePart)
{
    const char* lower = "0123456789abcdef0123456789abcdef";
    writeFile(file_, payload_.substr(0, 1000));
    writeFile(file_ + L".info", std::string("3000000") + lower);
    Reports r;
    EXPECT_TRUE(download(r, nginx("package.bin"), 3000000, "0123456789ABCDEF0123456789ABCDEF"));
    expectEnd(r, 3000000, 3000000);
    EXPECT_TRUE(readFile(file_) == payload_);
    EXPECT_EQ(readFile(file_ + L".info"), std::string("3000000") + lower);
    expectOneNginxRequest(" 206 bytes=1000-");
}

// Each transfer is dropped after 700000 bytes, short of its Content-Length:
// a break, continued after the pause of about a second each time, not at
// once (the log's times are the server's).
TEST_F(HttpDownload, BodyShortOfItsLengthPausesBeforeTheRest)
{
    Reports r;
    EXPECT_TRUE(download(r, odd("cut/700000"), 3000000, "pkgmd5"));
    expectEnd(r, 3000000, 3000000);
    const auto lines = logLines(wenv("ONDREL_ODD_LOG"), "t=" + tag_, 5);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 1; i < lines.size(); ++i) {
        const double before = std::atof(lines[i - 1].c_str() + lines[i - 1].rfind(' ') + 1);
        const double at = std::atof(lines[i].c_str() + lines[i].rfind(' ') + 1);
        EXPECT_GE(at - before, 0.9) << lines[i - 1] << " / " << lines[i];
    }
}

// A chunked page (no length) that breaks off with a reset leaves nothing of
// itself: fresh, no file stays; after a part, the part stays as it was.
TEST_F(HttpDownload, BodyWithoutLengthThatBreaksOffLeavesNothing)
{
    for (size_t partial : {size_t{0}, size_t{1000}}) {
        SCOPED_TRACE(partial);
        startWithPart(partial);
        Reports r;
        EXPECT_TRUE(download(r, odd("chunked-reset/24576"), 3000000, "pkgmd5"));
        expectEnd(r, static_cast<long long>(partial), 3000000);
        EXPECT_EQ(fileSize(file_), partial ? static_cast<long long>(partial) : -1);
        EXPECT_TRUE(readFile(file_) == payload_.substr(0, partial));
        EXPECT_EQ(readFile(file_ + L".info"), partial ? sidecar() : "");
    }
}

} // namespace
