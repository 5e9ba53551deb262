// Measuring tool for bench/download.sh, run under Wine:
//   async URL FILE SIZE  our download, the UI thread pumping messages
//   sync URL FILE        a plain synchronous WinHTTP read loop (the ceiling)
//   md5 FILE             CMD5Checksum::getFileMD5
//   idle SECONDS         the UI loop of async with no download (baseline)
// Each prints one line of key=value results.
#include "installer/download/AsyncWinHttp.h"
#include "installer/download/MD5Checksum.h"

#include <windows.h>
#include <psapi.h>
#include <winhttp.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

// Seconds on the performance counter; only differences between two calls mean anything.
double now()
{
    // The counter's frequency is fixed while the system runs, so it is queried once.
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// User and kernel time of this process so far, in seconds.
double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) {
        // FILETIME counts 100 ns units, 1e7 to the second; the two halves are joined as integers
        // before the conversion.
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

unsigned long long peakKb()
{
    // Zeroed first, so a failed query reports 0 KB. The peak covers the whole life of the process,
    // not just the measured part.
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakWorkingSetSize / 1024;
}

const UINT kFinished = WM_APP + 1;

struct AsyncRun {
    DWORD thread;
    long long done = 0, total = 0;
};

// Acts only on the closing report. The totals are stored before the message is posted, so the
// loop's thread finds them set when kFinished arrives.
void onReport(void* context, AsyncWinHttp*, int code, std::int64_t done, std::int64_t total)
{
    if (code != DOWNLOAD_CLOSED)
        return;
    auto* run = static_cast<AsyncRun*>(context);
    run->done = done;
    run->total = total;
    PostThreadMessageA(run->thread, kFinished, 0, 0);
}

// Runs the thread's message loop until the download's end (or for the given
// seconds); a 10 ms timer shows the longest the UI thread waited for a turn.
double pumpUntilFinished(double seconds)
{
    const double start = now();
    // With no window, the ticks land in the thread's own queue and the loop below handles them
    // without dispatching.
    SetTimer(nullptr, 0, 10, nullptr);
    double last = now(), longest = 0;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) {
            double t = now();
            // Pending timer ticks do not pile up, so a blocked thread shows as one long gap
            // between two of them. The 10 ms period is part of the figure, which is why the idle
            // mode serves as a baseline.
            if (t - last > longest)
                longest = t - last;
            last = t;
            // The limit is checked only on a tick, so the run ends slightly late. With seconds at
            // 0 only kFinished ends the wait.
            if (seconds > 0 && t - start >= seconds)
                break;
        }
        if (msg.message == kFinished)
            break;
    }
    return longest;
}

int runIdle(double seconds)
{
    std::printf("longest_ui_wait_ms=%.0f\n", pumpUntilFinished(seconds) * 1000);
    return 0;
}

int runAsync(const wchar_t* url, const wchar_t* file, long long size)
{
    // Removes the target and its .info companion from an earlier run, so that the measurement
    // starts without them.
    DeleteFileW(file);
    DeleteFileW((std::wstring(file) + L".info").c_str());
    AsyncRun run;
    run.thread = GetCurrentThreadId();
    MSG msg;
    // Posting to a thread that has no queue fails; a lost kFinished would leave
    // pumpUntilFinished(0) waiting.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists first
    AsyncWinHttp dl;
    dl.init(&onReport, &run);
    const double start = now();
    const double cpuStart = cpuSeconds();
    dl.startDownload(url, file, size, "bench");
    const double longest = pumpUntilFinished(0);
    const double seconds = now() - start;
    const double cpu = cpuSeconds() - cpuStart;
    // CPU time adds up all threads of the process, so the percentage can pass 100 on several
    // cores. Done and total both start at 0, hence the extra test that total is not 0 before a run
    // counts as complete.
    std::printf("seconds=%.3f bytes=%lld complete=%d peak_kb=%llu longest_ui_wait_ms=%.0f cpu_percent=%.1f\n",
                seconds, run.done, run.done == run.total && run.total != 0, peakKb(),
                longest * 1000, seconds > 0 ? 100 * cpu / seconds : 0);
    return run.done == run.total && run.total != 0 ? 0 : 1;
}

int runSync(const wchar_t* url, const wchar_t* file)
{
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A non-zero length with a null pointer asks WinHttpCrackUrl for pointers into url instead of
    // copies. The host is therefore not terminated and is copied by length, while the path runs to
    // the end of url, query included.
    parts.dwHostNameLength = parts.dwUrlPathLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url, 0, 0, &parts))
        return 2;
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // Started before the session is opened, so connecting and waiting for the response count, as
    // do the file writes.
    const double start = now();
    HINTERNET s = WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET c = WinHttpConnect(s, host.c_str(), parts.nPort, 0);
    HINTERNET r = WinHttpOpenRequest(c, L"GET", parts.lpszUrlPath, nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    if (!r || !WinHttpSendRequest(r, nullptr, 0, nullptr, 0, 0, 0) ||
        !WinHttpReceiveResponse(r, nullptr))
        return 2;
    std::vector<char> buffer(64 * 1024);
    long long bytes = 0;
    for (;;) {
        DWORD n = 0;
        // A successful read of 0 bytes marks the end of the response body.
        if (!WinHttpReadData(r, buffer.data(), static_cast<DWORD>(buffer.size()), &n) || n == 0)
            break;
        DWORD w;
        WriteFile(out, buffer.data(), n, &w, nullptr);
        bytes += n;
    }
    // Taken before the handles are closed, to leave the teardown out of the time.
    const double seconds = now() - start;
    WinHttpCloseHandle(r);
    WinHttpCloseHandle(c);
    WinHttpCloseHandle(s);
    CloseHandle(out);
    std::printf("seconds=%.3f bytes=%lld peak_kb=%llu\n", seconds, bytes, peakKb());
    return 0;
}

int runMd5(const wchar_t* file)
{
    // The time covers reading the file as well as hashing it.
    const double start = now();
    std::string digest = CMD5Checksum::getFileMD5(file);
    std::printf("seconds=%.3f md5=%s peak_kb=%llu\n", now() - start, digest.c_str(), peakKb());
    return 0;
}

} // namespace

// Each mode requires its exact argument count; anything else prints the usage and returns 2. An
// async download that did not complete returns 1, so a script can tell the two apart.
int wmain(int argc, wchar_t** argv)
{
    if (argc == 5 && !wcscmp(argv[1], L"async"))
        return runAsync(argv[2], argv[3], std::wcstoll(argv[4], nullptr, 10));
    if (argc == 4 && !wcscmp(argv[1], L"sync"))
        return runSync(argv[2], argv[3]);
    if (argc == 3 && !wcscmp(argv[1], L"md5"))
        return runMd5(argv[2]);
    if (argc == 3 && !wcscmp(argv[1], L"idle"))
        return runIdle(std::wcstod(argv[2], nullptr));
    std::fprintf(stderr, "usage: async URL FILE SIZE | sync URL FILE | md5 FILE | idle SECONDS\n");
    return 2;
}
