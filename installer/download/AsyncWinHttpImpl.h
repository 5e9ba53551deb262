// The download's private records, shared by its parts: the public class
// (AsyncWinHttp.cpp), the attempt's steps (DownloadAttemptSteps.cpp), the
// WinHTTP calls and their completions (WinHttpCalls.cpp) and the watchdog
// (DownloadWatchdog.cpp). The file and its sidecar are DownloadFile.
#pragma once

#include "handles/WinHttpHandle.h"
#include "installer/download/AsyncWinHttp.h"
#include "installer/download/DownloadDecision.h"
#include "installer/download/DownloadFile.h"
#include "installer/download/ReadSize.h"

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// WinHTTP's own time-outs, for Windows, which applies them (its receive-
// response default is 90 s). Wine applies none of them to an answer whose
// bytes drip in, and may block a read until its buffer is full: our own
// watchdog ends an attempt that has made no step for kStallMs.
const int kTimeoutMs = 30000;
const ULONGLONG kStallMs = 30000;
// How often the watchdog looks, and so how late a pause may end.
const DWORD kTickMs = 250;

class Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};


// What an attempt waits for or has got.
enum class Event {
    Sent,        // SENDREQUEST_COMPLETE
    Headers,     // HEADERS_AVAILABLE
    HeadersRead, // the headers, read by us
    Data,        // DATA_AVAILABLE: value bytes
    Read,        // READ_COMPLETE: value bytes into the attempt's buffer
    Failed,      // REQUEST_ERROR or a call that failed: value is the error
};

struct Completion {
    Event event = Event::Failed;
    DWORD value = 0;
    HttpAnswer answer;
    std::wstring location; // Location, percent-encoded
};

enum class CallKind { None, Send, Receive, ReadHeaders, QueryData, Read };

struct Attempt;

struct Call {
    CallKind kind = CallKind::None;
    Attempt* attempt = nullptr;
    DWORD readSize = 0;
};

// One request and its connection; WinHTTP's context for the request. Once
// its callback is set it is WinHTTP's, freed when the request's handle
// closes; its reads land in its own buffer, so that a read that an attempt
// left behind never writes into another's.
struct Attempt {
    AsyncWinHttp::Impl* d = nullptr;
    std::wstring url;
    std::uint64_t rangeFrom = 0; // the Range asked for; 0: none
    WinHttpHandle connection;
    WinHttpHandle request;
    bool owned = false; // WinHTTP holds it
    std::vector<std::uint8_t> buffer;
    // Guarded by the download's lock:
    bool current = true; // still the download's attempt
    int calls = 0;       // our WinHTTP calls on it in progress
    bool hasPending = false;
    Completion pending; // a completion that came while a call was in progress
    ULONGLONG lastStep = 0;
    ULONGLONG readStarted = 0; // of the read, or of the query before it
    ReadPace pace;
    unsigned asked = 0; // by the read in progress
    bool inBody = false;         // the answer's body is being written
    std::uint64_t bodyAt = 0;    // where in the whole file the next body byte belongs
    std::uint64_t received = 0;  // body bytes this answer brought
    std::uint64_t startSize = 0; // what the file held when the body began
    bool lengthKnown = true;
    std::uint64_t bodyEnd = 0; // where the body ends by its Content-Length, if it has one
};

// WinHTTP handles closed on a pool thread: in Wine a close may wait for a
// call in progress, and neither the owner nor our lock may wait for that.
struct Closing {
    std::vector<WinHttpHandle> requests;
    std::vector<WinHttpHandle> others;
    std::vector<Attempt*> orphans; // never WinHTTP's: freed after their handles

    bool empty() const { return requests.empty() && others.empty() && orphans.empty(); }
};

struct UrlParts {
    std::wstring host;
    std::wstring path; // with the query
    INTERNET_PORT port = 0;
    bool secure = false;
};

// An http or https URL's parts; false for anything else.
bool splitUrl(const std::wstring& url, UrlParts* parts);

// Closes the handles on a pool thread (or here when none can be had).
void closeElsewhere(Closing& closing);

// Shared by the owner, WinHTTP's threads and the pool's: the owner's object
// may go while WinHTTP still holds a request, so the record lives until all
// let go.
struct AsyncWinHttp::Impl {
    CRITICAL_SECTION lock;
    std::atomic<long> refs{1}; // the owner, each attempt, each pool work

    AsyncWinHttp* owner = nullptr; // null once the owner is gone
    std::wstring filePath;
    std::wstring sidecarPath;
    WinHttpHandle session; // set before the first attempt, closed with the record
    std::wstring url;      // where the next attempt asks
    std::int64_t expected = 0;
    std::uint64_t downloaded = 0; // bytes the file holds
    std::uint64_t runStart = 0;   // what it held when this run began
    bool started = false;
    bool closed = false;
    bool discard = false;  // the file is of no use: deleted at the end
    bool askWhole = false; // the next attempt sends no Range
    DownloadEnd end = DownloadEnd::Network;
    AttemptState attempts;
    int redirects = 0; // followed in a row
    Attempt* current = nullptr;
    ULONGLONG resumeAt = 0; // the end of a pause, 0 for none
    PTP_TIMER tick = nullptr;
    DownloadCallback callback = nullptr;
    void* context = nullptr;
    DownloadFile file;

    Impl() { InitializeCriticalSection(&lock); }
    ~Impl()
    {
        Closing closing;
        if (session)
            closing.others.push_back(std::move(session));
        closeElsewhere(closing);
        DeleteCriticalSection(&lock);
    }

    void addRef() { ++refs; }
    void release()
    {
        if (--refs == 0)
            delete this;
    }

    static void CALLBACK statusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                        LPVOID information, DWORD length);
    static void CALLBACK onTick(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER);
    static VOID CALLBACK driveWork(PTP_CALLBACK_INSTANCE, PVOID context);

    // Outside the lock.
    void drive(Call call);
    bool issue(const Call& call, Completion& result);
    bool send(Attempt* a);
    void driveElsewhere(const Call& call);

    // Under the lock.
    Call step(Attempt* a, Completion& c, Closing& closing);
    Call onAnswer(Attempt* a, Completion& c, Closing& closing);
    Call onBodyEnd(Attempt* a, Closing& closing);
    Call onRead(Attempt* a, DWORD length, Closing& closing);
    Call endAttempt(Attempt* a, bool failed, unsigned atLeastMs, Closing& closing);
    Call readNext(Attempt* a, unsigned available);
    Call afterBytes(Attempt* a);
    Attempt* newAttempt();
    void detach(Attempt* a, Closing& closing);
    void take(Attempt* a, Closing& closing);
    bool cutBack(std::uint64_t size);
    void dropUnannouncedBody(Attempt* a);
    void finish(Closing& closing);

    // The watchdog's timer (DownloadWatchdog.cpp).
    void startWatchdog();
    PTP_TIMER stopWatchdog();
};

struct DriveWork {
    AsyncWinHttp::Impl* d;
    Call call;
};
