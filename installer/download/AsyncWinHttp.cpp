#include "installer/download/AsyncWinHttp.h"

#include "handles/KernelHandle.h"
#include "handles/WinHttpHandle.h"
#include "installer/download/DownloadDecision.h"
#include "installer/download/DownloadSidecar.h"
#include "installer/download/RedirectTarget.h"

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The completions the transfer runs on, plus the redirect notification and
// the handle's closing, after which WinHTTP no longer uses our record.
const DWORD kNotifications = WINHTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE |
                             WINHTTP_CALLBACK_FLAG_HEADERS_AVAILABLE |
                             WINHTTP_CALLBACK_FLAG_DATA_AVAILABLE |
                             WINHTTP_CALLBACK_FLAG_READ_COMPLETE |
                             WINHTTP_CALLBACK_FLAG_WRITE_COMPLETE |
                             WINHTTP_CALLBACK_FLAG_REQUEST_ERROR | WINHTTP_CALLBACK_FLAG_REDIRECT |
                             WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING;

// Wine's WinHTTP completes an asynchronous read only when its buffer is full
// (or the body ends), so the read size follows the line: large reads for
// speed on a fast one, small ones on a slow one, so that progress still
// comes several times a second. Each attempt's buffer has the largest size.
const DWORD kMinRead = 8 * 1024;
const DWORD kMaxRead = 256 * 1024;
const ULONGLONG kQuickReadMs = 50;
const ULONGLONG kSlowReadMs = 200;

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

bool writeAll(HANDLE file, const void* data, DWORD length, DWORD* written)
{
    *written = 0;
    while (*written < length) {
        DWORD n = 0;
        if (!WriteFile(file, static_cast<const char*>(data) + *written, length - *written, &n,
                       nullptr) ||
            n == 0)
            return false;
        *written += n;
    }
    return true;
}

// A Content-Length value: decimal digits only, within 63 bits.
bool parseLength(const wchar_t* text, std::uint64_t* value)
{
    while (*text == L' ')
        ++text;
    if (*text < L'0' || *text > L'9')
        return false;
    std::uint64_t v = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        unsigned digit = static_cast<unsigned>(*text - L'0');
        if (v > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    while (*text == L' ')
        ++text;
    if (*text)
        return false;
    *value = v;
    return true;
}

// Failures that the next attempt would meet the same way: a certificate or
// secure channel that fails (Wine reports an untrusted certificate as a
// channel error), and a URL that cannot be asked for.
bool failsAgain(DWORD error)
{
    switch (error) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
        return true;
    default:
        return false;
    }
}

// A header value for the pure rules, which read ASCII only.
std::string asciiOnly(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring upToNul(std::wstring text)
{
    const std::size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.erase(nul);
    return text;
}

// A header's value as text, of any length; false when the answer has none.
bool queryHeader(HINTERNET request, DWORD which, std::wstring* value)
{
    DWORD bytes = 0;
    if (WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                            &bytes, WINHTTP_NO_HEADER_INDEX) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0)
        return false;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, &text[0], &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return false;
    text.resize(bytes / sizeof(wchar_t));
    *value = upToNul(text);
    return true;
}

// The URL that answered: where WinHTTP's redirects have led.
std::wstring requestUrl(HINTERNET request)
{
    DWORD bytes = 0;
    if (WinHttpQueryOption(request, WINHTTP_OPTION_URL, nullptr, &bytes) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0)
        return std::wstring();
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_URL, &text[0], &bytes))
        return std::wstring();
    return upToNul(text);
}

struct UrlParts {
    std::wstring host;
    std::wstring path; // with the query
    INTERNET_PORT port = 0;
    bool secure = false;
};

bool splitUrl(const std::wstring& url, UrlParts* parts)
{
    URL_COMPONENTS c{};
    c.dwStructSize = sizeof c;
    c.dwHostNameLength = static_cast<DWORD>(-1);
    c.dwUrlPathLength = static_cast<DWORD>(-1);
    c.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (url.empty() || !WinHttpCrackUrl(url.c_str(), 0, 0, &c) || !c.lpszHostName ||
        !c.dwHostNameLength || (c.nScheme != INTERNET_SCHEME_HTTP && c.nScheme != INTERNET_SCHEME_HTTPS))
        return false;
    parts->host.assign(c.lpszHostName, c.dwHostNameLength);
    // The path runs to the end of the URL, so the query goes with it.
    parts->path = c.lpszUrlPath && c.dwUrlPathLength ? c.lpszUrlPath
                  : c.lpszExtraInfo                  ? c.lpszExtraInfo
                                                     : L"/";
    if (parts->path.empty() || parts->path[0] != L'/')
        parts->path = L"/" + parts->path;
    parts->port = c.nPort;
    parts->secure = c.nScheme == INTERNET_SCHEME_HTTPS;
    return true;
}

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
    std::wstring url;      // that answered
    std::wstring location; // Location, as sent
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
    std::wstring ledTo;          // where WinHTTP's redirects led, as they came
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
    ULONGLONG readStarted = 0;
    std::uint64_t bodyAt = 0;    // where in the whole file the next body byte belongs
    std::uint64_t received = 0;  // body bytes this answer brought
    std::uint64_t startSize = 0; // what the file held when the body began
    bool lengthKnown = true;
};

// WinHTTP handles closed on a pool thread: in Wine a close may wait for a
// call in progress, and neither the owner nor our lock may wait for that.
struct Closing {
    std::vector<WinHttpHandle> requests;
    std::vector<WinHttpHandle> others;
    std::vector<Attempt*> orphans; // never WinHTTP's: freed after their handles

    bool empty() const { return requests.empty() && others.empty() && orphans.empty(); }
};

void closeNow(Closing* c);

VOID CALLBACK closeWork(PTP_CALLBACK_INSTANCE, PVOID context)
{
    Closing* c = static_cast<Closing*>(context);
    closeNow(c);
    delete c;
}

void closeElsewhere(Closing& closing)
{
    if (closing.empty())
        return;
    Closing* c = new Closing(std::move(closing));
    closing = Closing();
    if (!TrySubmitThreadpoolCallback(&closeWork, c, nullptr)) {
        closeNow(c);
        delete c;
    }
}

} // namespace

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
    int redirects = 0; // followed in a row, WinHTTP's and ours
    Attempt* current = nullptr;
    ULONGLONG resumeAt = 0; // the end of a pause, 0 for none
    DWORD readSize = kMinRead;
    PTP_TIMER tick = nullptr;
    DownloadCallback callback = nullptr;
    void* context = nullptr;
    KernelHandle file;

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
    Call readNext(Attempt* a);
    Attempt* newAttempt();
    void detach(Attempt* a, Closing& closing);
    void take(Attempt* a, Closing& closing);
    void adaptReadSize(Attempt* a, DWORD length);
    bool cutBack(std::uint64_t size);
    void finish(Closing& closing);
    bool prepareFiles(std::int64_t size, const char* md5);
    bool restartFile();
    bool roomFor(std::uint64_t missing) const;
};

namespace {

void closeNow(Closing* c)
{
    // Requests before their connections and the session.
    c->requests.clear();
    c->others.clear();
    for (Attempt* a : c->orphans) {
        AsyncWinHttp::Impl* d = a->d;
        delete a;
        d->release();
    }
    c->orphans.clear();
}

struct DriveWork {
    AsyncWinHttp::Impl* d;
    Call call;
};

} // namespace

// ---- Under the lock -------------------------------------------------------

Attempt* AsyncWinHttp::Impl::newAttempt()
{
    Attempt* a = new Attempt;
    a->d = this;
    addRef();
    a->url = url;
    a->rangeFrom = askWhole ? 0 : downloaded;
    askWhole = false;
    a->lastStep = GetTickCount64();
    current = a;
    return a;
}

void AsyncWinHttp::Impl::take(Attempt* a, Closing& closing)
{
    if (a->request)
        closing.requests.push_back(std::move(a->request));
    if (a->connection)
        closing.others.push_back(std::move(a->connection));
    if (!a->owned && a->calls == 0) {
        a->owned = true; // handed over: nobody else frees it
        closing.orphans.push_back(a);
    }
}

// The attempt is no longer the download's; its handles close once no call
// of ours is in progress on them (a read that Wine blocks keeps them).
void AsyncWinHttp::Impl::detach(Attempt* a, Closing& closing)
{
    a->current = false;
    if (current == a)
        current = nullptr;
    if (a->calls == 0)
        take(a, closing);
}

bool AsyncWinHttp::Impl::cutBack(std::uint64_t size)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!file || !SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()))
        return false;
    downloaded = size;
    return true;
}

bool AsyncWinHttp::Impl::restartFile()
{
    return cutBack(0);
}

void AsyncWinHttp::Impl::finish(Closing& closing)
{
    if (closed)
        return;
    closed = true;
    if (current)
        detach(current, closing);
    resumeAt = 0;
    if (tick)
        SetThreadpoolTimer(tick, nullptr, 0, 0);
    // The file is closed before the end is reported: the owner may delete it.
    file.reset();
    const bool complete = expected >= 0 && downloaded == static_cast<std::uint64_t>(expected);
    // Nothing worth keeping: an empty part is no part.
    if (discard || (!complete && downloaded == 0)) {
        DeleteFileW(filePath.c_str());
        DeleteFileW(sidecarPath.c_str());
        downloaded = 0;
        discard = false;
    }
    if (complete)
        end = DownloadEnd::Complete;
    if (callback) {
        DownloadCallback cb = callback;
        callback = nullptr;
        cb(context, owner, DOWNLOAD_CLOSED, static_cast<std::int64_t>(downloaded), expected);
    }
}

// The attempt is over: its body ended, or its connection failed or stalled,
// or the server was busy. Short of the package's size, the rest is asked for
// with a new request from the file's end, as the next run would, for as
// long as attempts bring bytes.
Call AsyncWinHttp::Impl::endAttempt(Attempt* a, bool failed, unsigned atLeastMs, Closing& closing)
{
    detach(a, closing);
    const AttemptPlan plan = afterAttempt(attempts, downloaded, expected, failed, atLeastMs);
    if (plan.next != AttemptNext::Continue || (plan.pauseMs && !tick)) {
        finish(closing);
        return {};
    }
    if (plan.pauseMs) {
        resumeAt = GetTickCount64() + plan.pauseMs; // the watchdog's tick starts it
        return {};
    }
    return {CallKind::Send, newAttempt()};
}

Call AsyncWinHttp::Impl::readNext(Attempt* a)
{
    a->readStarted = GetTickCount64();
    return {CallKind::Read, a, readSize};
}

void AsyncWinHttp::Impl::adaptReadSize(Attempt* a, DWORD length)
{
    const ULONGLONG took = GetTickCount64() - a->readStarted;
    if (length == readSize && took < kQuickReadMs && readSize < kMaxRead)
        readSize *= 2;
    else if (took > kSlowReadMs && readSize > kMinRead)
        readSize /= 2;
}

Call AsyncWinHttp::Impl::onAnswer(Attempt* a, Completion& c, Closing& closing)
{
    // Continuations go where the redirects led, on a connection of their own.
    if (!a->ledTo.empty())
        c.url = a->ledTo;
    if (!c.url.empty())
        url = c.url;
    const AnswerPlan plan = planAnswer(c.answer, downloaded, expected);
    if (plan.use != AnswerUse::Redirect)
        redirects = 0;
    switch (plan.use) {
    case AnswerUse::Write:
        a->bodyAt = plan.start;
        a->received = 0;
        a->startSize = downloaded;
        a->lengthKnown = c.answer.status == 206 || c.answer.hasLength;
        return {CallKind::QueryData, a};
    case AnswerUse::AskWhole:
        askWhole = true;
        return endAttempt(a, false, 0, closing);
    case AnswerUse::Discard:
        discard = true;
        finish(closing);
        return {};
    case AnswerUse::Retry:
        return endAttempt(a, true, plan.waitMs, closing);
    case AnswerUse::Redirect: {
        std::wstring next;
        if (redirects >= kMaxRedirects || !redirectTarget(c.url.empty() ? a->url : c.url, c.location, &next))
            break;
        ++redirects;
        url = next;
        detach(a, closing);
        return {CallKind::Send, newAttempt()};
    }
    case AnswerUse::NotPackage:
        break;
    }
    finish(closing);
    return {};
}

// A body that came without its length is judged when it ends: another size
// than announced is not the package, and nothing of it stays.
Call AsyncWinHttp::Impl::onBodyEnd(Attempt* a, Closing& closing)
{
    if (!a->lengthKnown && judgeUnannouncedEnd(a->bodyAt, a->received, expected) == BodyEnd::NotPackage) {
        cutBack(a->startSize);
        finish(closing);
        return {};
    }
    return endAttempt(a, false, 0, closing);
}

// The bytes before the file's end are skipped, the rest appended.
Call AsyncWinHttp::Impl::onRead(Attempt* a, DWORD length, Closing& closing)
{
    const std::uint64_t at = a->bodyAt;
    a->bodyAt += length;
    a->received += length;
    // More than announced (only a body without length can bring it), or a
    // body that does not join the file: not the package.
    if (expected < 0 || a->bodyAt > static_cast<std::uint64_t>(expected) || at > downloaded) {
        cutBack(a->startSize);
        finish(closing);
        return {};
    }
    if (a->bodyAt > downloaded) {
        const DWORD skip = static_cast<DWORD>(downloaded - at);
        DWORD written = 0;
        const bool ok = writeAll(file.get(), a->buffer.data() + skip, length - skip, &written);
        downloaded += written;
        if (!ok) {
            // A full drive or one that refuses: the drive gets back what this
            // run took, and the owner says which.
            const DWORD error = GetLastError();
            end = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? DownloadEnd::NoRoom
                                                                              : DownloadEnd::CannotWrite;
            cutBack(runStart);
            finish(closing);
            return {};
        }
    }
    adaptReadSize(a, length);
    if (callback)
        callback(context, owner, DOWNLOAD_PROGRESS, static_cast<std::int64_t>(downloaded), expected);
    return readNext(a);
}

// A completion of the attempt's last call: the next call, if any.
Call AsyncWinHttp::Impl::step(Attempt* a, Completion& c, Closing& closing)
{
    if (!a->current || closed) {
        if (a->calls == 0)
            take(a, closing);
        return {};
    }
    const ULONGLONG now = GetTickCount64();
    switch (c.event) {
    case Event::Sent:
        a->lastStep = now;
        return {CallKind::Receive, a};
    case Event::Headers:
        a->lastStep = now;
        return {CallKind::ReadHeaders, a};
    case Event::HeadersRead:
        return onAnswer(a, c, closing);
    case Event::Data:
        // Zero bytes: the body has ended (or the server went away).
        if (c.value == 0)
            return onBodyEnd(a, closing);
        a->lastStep = now;
        return readNext(a);
    case Event::Read:
        // A read of nothing ends the body. Otherwise the next read follows at
        // once: a data-available query in between costs Wine's WinHTTP a
        // quarter of its speed and tells nothing the read does not.
        if (c.value == 0)
            return onBodyEnd(a, closing);
        a->lastStep = now;
        return onRead(a, c.value, closing);
    case Event::Failed:
        if (failsAgain(c.value)) {
            finish(closing);
            return {};
        }
        // A reset, a failed read or a time-out is continued.
        return endAttempt(a, true, 0, closing);
    }
    return {};
}

// ---- Outside the lock -----------------------------------------------------

// One request for what the file does not hold yet, on a new connection to
// the attempt's URL: a connection that followed a redirect to another host
// would send a later request there with the first URL's path.
bool AsyncWinHttp::Impl::send(Attempt* a)
{
    {
        Lock guard(lock);
        if (!a->current || closed) {
            SetLastError(ERROR_WINHTTP_OPERATION_CANCELLED);
            return false;
        }
    }
    UrlParts parts;
    if (!splitUrl(a->url, &parts)) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return false;
    }
    a->buffer.resize(kMaxRead);
    a->connection.reset(WinHttpConnect(session.get(), parts.host.c_str(), parts.port, 0));
    if (!a->connection)
        return false;
    a->request.reset(WinHttpOpenRequest(a->connection.get(), L"GET", parts.path.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!a->request)
        return false;

    // No connection is kept for a later request: Wine's WinHTTP ends a body
    // of 2^31 bytes or more at 2^31 - 1 and would hand the unread rest of it
    // to the continuation on the same connection as the start of its answer.
    WinHttpAddRequestHeaders(a->request.get(), L"Connection: close\r\n", static_cast<DWORD>(-1),
                             WINHTTP_ADDREQ_FLAG_ADD);
    DWORD responseTimeout = kTimeoutMs;
    WinHttpSetOption(a->request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                     sizeof responseTimeout);
    if (a->rangeFrom != 0) {
        wchar_t range[64];
        std::swprintf(range, 64, L"Range: bytes=%llu-\r\n", static_cast<unsigned long long>(a->rangeFrom));
        WinHttpAddRequestHeaders(a->request.get(), range, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
    }

    // The context is set before the callback, so that even the closing of a
    // request that was never sent finds its attempt.
    DWORD_PTR self = reinterpret_cast<DWORD_PTR>(a);
    if (!WinHttpSetOption(a->request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &self, sizeof self))
        return false;
    if (WinHttpSetStatusCallback(a->request.get(), &Impl::statusCallback, kNotifications, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
        return false;
    a->owned = true; // freed at the request's HANDLE_CLOSING
    return WinHttpSendRequest(a->request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                              0, self) != FALSE;
}

bool AsyncWinHttp::Impl::issue(const Call& call, Completion& result)
{
    Attempt* a = call.attempt;
    bool ok = false;
    switch (call.kind) {
    case CallKind::None:
        return true;
    case CallKind::Send:
        ok = send(a);
        break;
    case CallKind::Receive:
        ok = WinHttpReceiveResponse(a->request.get(), nullptr) != FALSE;
        break;
    case CallKind::QueryData:
        ok = WinHttpQueryDataAvailable(a->request.get(), nullptr) != FALSE;
        break;
    case CallKind::Read:
        ok = WinHttpReadData(a->request.get(), a->buffer.data(), call.readSize, nullptr) != FALSE;
        break;
    case CallKind::ReadHeaders: {
        HINTERNET request = a->request.get();
        DWORD status = 0;
        DWORD bytes = sizeof status;
        ok = WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &bytes, WINHTTP_NO_HEADER_INDEX) != FALSE;
        if (!ok)
            break;
        result.event = Event::HeadersRead;
        HttpAnswer& answer = result.answer;
        answer.status = static_cast<int>(status);
        std::wstring text;
        // A length that is no number counts as none: the body runs to its end.
        if (queryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH, &text))
            answer.hasLength = parseLength(text.c_str(), &answer.length);
        if (queryHeader(request, WINHTTP_QUERY_CONTENT_RANGE, &text)) {
            answer.hasRange = true;
            answer.range = asciiOnly(text);
        }
        if (queryHeader(request, WINHTTP_QUERY_LOCATION, &result.location))
            answer.hasLocation = !result.location.empty();
        if (queryHeader(request, WINHTTP_QUERY_RETRY_AFTER, &text))
            answer.retryAfterSeconds = parseRetryAfter(asciiOnly(text));
        result.url = requestUrl(request);
        return true;
    }
    }
    if (!ok) {
        result.event = Event::Failed;
        result.value = GetLastError();
    }
    return ok;
}

// Makes the call and every one that follows from what completes inside it
// (a read that WinHTTP completes before it returns is taken here, not in a
// callback nested in the call, so the chain never grows deeper).
void AsyncWinHttp::Impl::drive(Call call)
{
    while (call.kind != CallKind::None) {
        Completion result;
        const bool ok = issue(call, result);
        Closing closing;
        {
            Lock guard(lock);
            Attempt* a = call.attempt;
            --a->calls;
            call = {};
            if (!ok || result.event == Event::HeadersRead) {
                call = step(a, result, closing);
            } else if (a->hasPending) {
                Completion c = std::move(a->pending);
                a->hasPending = false;
                call = step(a, c, closing);
            } else if (!a->current && a->calls == 0) {
                take(a, closing);
            }
            if (call.kind != CallKind::None)
                ++call.attempt->calls;
        }
        closeElsewhere(closing);
    }
}

VOID CALLBACK AsyncWinHttp::Impl::driveWork(PTP_CALLBACK_INSTANCE, PVOID context)
{
    DriveWork* work = static_cast<DriveWork*>(context);
    Impl* d = work->d;
    d->drive(work->call);
    delete work;
    d->release();
}

// For calls that the owner's thread or the watchdog's must not make.
void AsyncWinHttp::Impl::driveElsewhere(const Call& call)
{
    if (call.kind == CallKind::None)
        return;
    addRef();
    DriveWork* work = new DriveWork{this, call};
    if (!TrySubmitThreadpoolCallback(&Impl::driveWork, work, nullptr))
        driveWork(nullptr, work);
}

void CALLBACK AsyncWinHttp::Impl::statusCallback(HINTERNET, DWORD_PTR context, DWORD status,
                                                 LPVOID information, DWORD length)
{
    Attempt* a = reinterpret_cast<Attempt*>(context);
    if (!a)
        return;
    Impl* d = a->d;
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        delete a; // nothing more comes for this request
        d->release();
        return;
    }
    Completion c;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        c.event = Event::Sent;
        break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        c.event = Event::Headers;
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        c.event = Event::Data;
        c.value = information ? *static_cast<DWORD*>(information) : 0;
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        c.event = Event::Read;
        c.value = length;
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        c.event = Event::Failed;
        c.value = information ? static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError : 0;
        break;
    case WINHTTP_CALLBACK_STATUS_REDIRECT: {
        // Wine's request keeps its first URL as WINHTTP_OPTION_URL: the
        // redirect's own says where the answer comes from.
        Lock guard(d->lock);
        ++d->redirects;
        std::wstring to;
        if (information && length &&
            redirectTarget(a->ledTo.empty() ? a->url : a->ledTo,
                           upToNul(std::wstring(static_cast<const wchar_t*>(information), length)), &to))
            a->ledTo = to;
        return;
    }
    default:
        return;
    }
    Call call;
    Closing closing;
    {
        Lock guard(d->lock);
        // A call of ours is still in progress on this request (this may be
        // inside it): the caller takes the completion when the call returns.
        if (a->calls > 0) {
            a->pending = std::move(c);
            a->hasPending = true;
            return;
        }
        call = d->step(a, c, closing);
        if (call.kind != CallKind::None)
            ++call.attempt->calls;
    }
    closeElsewhere(closing);
    d->drive(call);
}

// The watchdog: ends an attempt that has made no step for kStallMs, and
// starts the next attempt when a pause is over. It makes no WinHTTP call,
// so that the owner's destructor, which waits for it, never waits for one.
void CALLBACK AsyncWinHttp::Impl::onTick(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER)
{
    Impl* d = static_cast<Impl*>(context);
    Call call;
    Closing closing;
    {
        Lock guard(d->lock);
        if (d->closed)
            return;
        const ULONGLONG now = GetTickCount64();
        if (d->current && now - d->current->lastStep >= kStallMs) {
            call = d->endAttempt(d->current, true, 0, closing);
        } else if (!d->current && d->resumeAt && now >= d->resumeAt) {
            d->resumeAt = 0;
            call = {CallKind::Send, d->newAttempt()};
        }
        if (call.kind != CallKind::None)
            ++call.attempt->calls;
    }
    closeElsewhere(closing);
    d->driveElsewhere(call);
}

// Keeps a partial file only when its sidecar names the same package, then
// opens (or creates) the file at its end. False when the file cannot be
// opened: nothing would be written, so the download ends at once.
bool AsyncWinHttp::Impl::prepareFiles(std::int64_t size, const char* md5)
{
    const std::string sidecar = sidecarText(size, md5);
    const bool keep = sidecarFileNames(sidecarPath, sidecar);
    // A partial file of another package that cannot be deleted must not get
    // this package's sidecar, or the next run would resume it.
    if (!keep && !DeleteFileW(filePath.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        DeleteFileW(sidecarPath.c_str());
        return false;
    }
    writeSidecarFile(sidecarPath, sidecar);

    downloaded = 0;
    if (keep) {
        file.reset(CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) {
            LARGE_INTEGER length{};
            LARGE_INTEGER end{};
            if (!GetFileSizeEx(file.get(), &length) ||
                !SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END))
                return false;
            downloaded = static_cast<std::uint64_t>(length.QuadPart);
            // Longer than the package: no range of it can be resumed.
            if (length.QuadPart > size && !restartFile())
                return false;
            return true;
        }
    }
    file.reset(CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

// Whether the drive of the file has room for what is missing; a drive that
// does not say counts as having it (a write that fails still ends the run).
bool AsyncWinHttp::Impl::roomFor(std::uint64_t missing) const
{
    const std::size_t slash = filePath.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : filePath.substr(0, slash + 1);
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.empty() ? nullptr : folder.c_str(), &available, nullptr, nullptr))
        return true;
    return available.QuadPart >= missing;
}

AsyncWinHttp::AsyncWinHttp() : impl_(new Impl)
{
    impl_->owner = this;
}

AsyncWinHttp::~AsyncWinHttp()
{
    PTP_TIMER timer;
    {
        Closing closing;
        {
            Lock guard(impl_->lock);
            impl_->finish(closing);
            impl_->owner = nullptr;
            timer = impl_->tick;
            impl_->tick = nullptr;
        }
        closeElsewhere(closing);
    }
    // The watchdog takes only our lock, which no WinHTTP call holds.
    if (timer) {
        SetThreadpoolTimer(timer, nullptr, 0, 0);
        WaitForThreadpoolTimerCallbacks(timer, TRUE);
        CloseThreadpoolTimer(timer);
    }
    impl_->release();
}

bool AsyncWinHttp::init(DownloadCallback callback, void* context)
{
    {
        Lock guard(impl_->lock);
        impl_->callback = callback;
        impl_->context = context;
        if (impl_->session || impl_->started)
            return impl_->session.valid();
    }
    // The session is set on the owner's thread before any attempt uses it.
    WinHttpHandle session(WinHttpOpen(L"Asynchronous WinHTTP/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session)
        return false;
    WinHttpSetTimeouts(session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
    Lock guard(impl_->lock);
    impl_->session = std::move(session);
    return true;
}

bool AsyncWinHttp::startDownload(const wchar_t* url, const wchar_t* filePath, std::int64_t size,
                                 const char* md5)
{
    Impl& d = *impl_;
    Call call;
    Closing closing;
    {
        Lock guard(d.lock);
        if (d.started)
            return false;
        d.started = true;
        d.filePath = filePath ? filePath : L"";
        d.sidecarPath = sidecarPathFor(d.filePath);
        d.expected = size;
        d.url = url ? url : L"";
        d.closed = false;

        const bool prepared = d.prepareFiles(size, md5);
        d.runStart = d.downloaded;
        d.attempts = AttemptState(d.downloaded);
        UrlParts parts;
        if (!prepared)
            d.end = DownloadEnd::CannotWrite;
        else if (size >= 0 && d.downloaded < static_cast<std::uint64_t>(size) &&
                 !d.roomFor(static_cast<std::uint64_t>(size) - d.downloaded))
            d.end = DownloadEnd::NoRoom;
        if (!prepared || d.end == DownloadEnd::NoRoom ||
            (size >= 0 && d.downloaded == static_cast<std::uint64_t>(size)) || !d.session ||
            !splitUrl(d.url, &parts)) {
            // Ended before any request: failed, or the file already holds
            // the whole package.
            d.finish(closing);
            return false;
        }
        d.tick = CreateThreadpoolTimer(&Impl::onTick, &d, nullptr);
        if (d.tick) {
            FILETIME due{};
            ULARGE_INTEGER at;
            at.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(kTickMs) * 10000); // relative, 100 ns
            due.dwLowDateTime = at.LowPart;
            due.dwHighDateTime = at.HighPart;
            SetThreadpoolTimer(d.tick, &due, kTickMs, 0);
        }
        call = {CallKind::Send, d.newAttempt()};
        ++call.attempt->calls;
    }
    // The first request goes from here; whatever completes inside it is
    // taken on a pool thread, never on the owner's.
    Completion result;
    const bool ok = d.issue(call, result);
    Call next;
    bool ended;
    {
        Lock guard(d.lock);
        Attempt* a = call.attempt;
        --a->calls;
        if (!ok) {
            next = d.step(a, result, closing);
        } else if (a->hasPending) {
            Completion c = std::move(a->pending);
            a->hasPending = false;
            next = d.step(a, c, closing);
        } else if (!a->current && a->calls == 0) {
            d.take(a, closing);
        }
        if (next.kind != CallKind::None)
            ++next.attempt->calls;
        ended = d.closed;
    }
    closeElsewhere(closing);
    d.driveElsewhere(next);
    return !ended;
}

void AsyncWinHttp::close()
{
    Closing closing;
    {
        Lock guard(impl_->lock);
        impl_->finish(closing);
    }
    closeElsewhere(closing);
}

DownloadEnd AsyncWinHttp::endReason() const
{
    Lock guard(impl_->lock);
    return impl_->end;
}

const std::wstring& AsyncWinHttp::filePath() const
{
    return impl_->filePath;
}

const std::wstring& AsyncWinHttp::sidecarPath() const
{
    return impl_->sidecarPath;
}
