#include "installer/download/AsyncWinHttp.h"

#include "handles/KernelHandle.h"
#include "handles/WinHttpHandle.h"
#include "installer/download/DownloadDecision.h"
#include "installer/download/DownloadSidecar.h"

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdio>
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
// comes several times a second. The one buffer has the largest size, so
// memory stays flat.
const DWORD kMinRead = 8 * 1024;
const DWORD kMaxRead = 256 * 1024;
const ULONGLONG kQuickReadMs = 50;
const ULONGLONG kSlowReadMs = 200;

// Name resolution, connection, sending and every wait for a byte of the
// answer: 30 s without progress ends an attempt, which is then continued
// like a broken one, so that a server that accepts and never answers ends
// the download within two minutes. Wine applies no time-out of its own.
const int kTimeoutMs = 30000;

class Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

// WinHTTP handles taken out of the record under the lock and closed after it
// is released, so that no WinHTTP thread ever waits for our lock while
// WinHTTP waits for that thread.
struct PendingClose {
    WinHttpHandle ended; // a request whose body ended and is continued by another
    WinHttpHandle request;
    WinHttpHandle connection;
    // The requests before their connection.
    ~PendingClose()
    {
        ended.reset();
        request.reset();
        connection.reset();
    }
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

// A server whose certificate or secure channel fails will fail the same
// way on the next attempt (Wine reports an untrusted certificate as a
// channel error).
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

} // namespace

// Shared by the owner and WinHTTP's threads: the owner's object may go while
// WinHTTP still holds the request, so the record lives until both let go.
struct AsyncWinHttp::Impl {
    CRITICAL_SECTION lock;
    std::atomic<long> refs{1}; // the owner, and WinHTTP while the request exists

    AsyncWinHttp* owner = nullptr; // null once the owner is gone
    std::wstring filePath;
    std::wstring sidecarPath;
    // Handed to a PendingClose to be closed, never closed under the lock.
    WinHttpHandle session;
    WinHttpHandle connection;
    WinHttpHandle request;
    DWORD chunkSize = 0;
    DWORD readSize = kMinRead;
    ULONGLONG readStarted = 0;
    std::uint64_t downloaded = 0; // bytes the file holds
    std::uint64_t writeAt = 0;    // where the next byte of the body goes
    std::int64_t expected = 0;    // the package size the caller named
    bool discard = false;         // the file is of no use: deleted at the close
    bool started = false;
    bool closed = false;
    AttemptState attempts;
    // Fires the continuation after a pause, off WinHTTP's threads and the
    // owner's; made on the first pause, ended by the owner's destructor.
    PTP_TIMER pauseTimer = nullptr;
    std::wstring path; // of the URL, with its query
    bool secure = false;
    DownloadCallback callback = nullptr;
    void* context = nullptr;
    KernelHandle file;
    std::vector<std::uint8_t> buffer;

    Impl() { InitializeCriticalSection(&lock); }
    ~Impl() { DeleteCriticalSection(&lock); }

    void addRef() { ++refs; }
    void release()
    {
        if (--refs == 0)
            delete this;
    }

    static void CALLBACK statusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                        LPVOID information, DWORD length);
    void onStatus(DWORD status, LPVOID information, DWORD length, PendingClose& pending);
    bool onHeaders(PendingClose& pending);
    bool queryHeader(DWORD which, std::wstring* value);
    bool queryDataAvailable();
    bool readData();
    void adaptReadSize(DWORD length);
    bool writeData(const void* data, DWORD length);
    bool restartFile();
    bool placeBody(std::uint64_t start);
    void endAttempt(bool failed, PendingClose& pending);
    bool pauseThenContinue(unsigned ms);
    static void CALLBACK onPauseEnd(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER);
    void report(int code, std::uint64_t done, std::int64_t total);
    void closeLocked(PendingClose& pending);
    bool prepareFiles(std::int64_t size, const char* md5);
    bool connect(const wchar_t* url);
    bool sendRequest();
};

void AsyncWinHttp::Impl::report(int code, std::uint64_t done, std::int64_t totalValue)
{
    if (callback)
        callback(context, owner, code, static_cast<std::int64_t>(done), totalValue);
}

void AsyncWinHttp::Impl::closeLocked(PendingClose& pending)
{
    closed = true;
    if (pauseTimer)
        SetThreadpoolTimer(pauseTimer, nullptr, 0, 0);
    pending.request = std::move(request);
    pending.connection = std::move(connection);
    // The file is closed before the end is reported: the owner may delete it.
    file.reset();
    if (discard) {
        DeleteFileW(filePath.c_str());
        DeleteFileW(sidecarPath.c_str());
        downloaded = 0;
        discard = false;
    }
    if (callback) {
        DownloadCallback cb = callback;
        callback = nullptr;
        cb(context, owner, DOWNLOAD_CLOSED, static_cast<std::int64_t>(downloaded), expected);
    }
}

bool AsyncWinHttp::Impl::queryDataAvailable()
{
    return WinHttpQueryDataAvailable(request.get(), nullptr) != FALSE;
}

bool AsyncWinHttp::Impl::readData()
{
    buffer.resize(kMaxRead);
    readStarted = GetTickCount64();
    return WinHttpReadData(request.get(), buffer.data(), readSize, nullptr) != FALSE;
}

void AsyncWinHttp::Impl::adaptReadSize(DWORD length)
{
    const ULONGLONG took = GetTickCount64() - readStarted;
    if (length == readSize && took < kQuickReadMs && readSize < kMaxRead)
        readSize *= 2;
    else if (took > kSlowReadMs && readSize > kMinRead)
        readSize /= 2;
}

bool AsyncWinHttp::Impl::writeData(const void* data, DWORD length)
{
    chunkSize = length;
    // More than the update server announced: another package stands at this
    // address, and keeping it would only fetch it again on every run.
    if (expected < 0 || writeAt + length > static_cast<std::uint64_t>(expected)) {
        discard = true;
        return false;
    }
    DWORD written = 0;
    bool ok = writeAll(file.get(), data, length, &written);
    writeAt += written;
    if (writeAt > downloaded)
        downloaded = writeAt;
    return ok;
}

// A header's value as text; false when the answer has none. Values are
// ASCII; anything else makes them unusable, which the callers treat alike.
bool AsyncWinHttp::Impl::queryHeader(DWORD which, std::wstring* value)
{
    wchar_t text[128];
    DWORD bytes = sizeof text;
    if (!WinHttpQueryHeaders(request.get(), which, WINHTTP_HEADER_NAME_BY_INDEX, text, &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return false;
    value->assign(text, bytes / sizeof(wchar_t));
    return true;
}

// The part on disk cannot be continued: the file starts over.
bool AsyncWinHttp::Impl::restartFile()
{
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file.get(), zero, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()))
        return false;
    downloaded = 0;
    writeAt = 0;
    return true;
}

// The body goes where the answer says it starts, over bytes the file holds
// already when that is before its end.
bool AsyncWinHttp::Impl::placeBody(std::uint64_t start)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(start);
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN))
        return false;
    writeAt = start;
    return true;
}

bool AsyncWinHttp::Impl::onHeaders(PendingClose& pending)
{
    DWORD status = 0;
    DWORD bytes = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return false;
    HttpAnswer answer;
    answer.status = static_cast<int>(status);
    std::wstring text;
    if (queryHeader(WINHTTP_QUERY_CONTENT_LENGTH, &text)) {
        // A length that is no number counts as none: the body runs to its end.
        answer.hasLength = parseLength(text.c_str(), &answer.length);
    }
    if (queryHeader(WINHTTP_QUERY_CONTENT_RANGE, &text)) {
        answer.hasRange = true;
        answer.range = asciiOnly(text);
    }
    const AnswerPlan plan = planAnswer(answer, downloaded, expected);
    switch (plan.use) {
    case AnswerUse::Write:
        if (!placeBody(plan.start))
            return false;
        chunkSize = 0;
        return queryDataAvailable();
    case AnswerUse::StartOver:
        if (!restartFile())
            return false;
        endAttempt(false, pending);
        return true;
    case AnswerUse::Discard:
        discard = true;
        return false;
    case AnswerUse::End:
        return false;
    }
    return false;
}

// The attempt is over: its body ended, or its connection failed. Short of
// the package's size, the rest is asked for with a new request from the
// file's end, as the next run would, for as long as attempts bring bytes.
void AsyncWinHttp::Impl::endAttempt(bool failed, PendingClose& pending)
{
    const AttemptPlan plan = afterAttempt(attempts, downloaded, expected, failed);
    if (plan.next != AttemptNext::Continue) {
        closeLocked(pending);
        return;
    }
    pending.ended = std::move(request); // closed once the lock is released
    if (!(plan.pauseMs ? pauseThenContinue(plan.pauseMs) : sendRequest()))
        closeLocked(pending);
}

// The pause runs on a thread-pool timer: neither a WinHTTP thread nor the
// owner's waits for it.
bool AsyncWinHttp::Impl::pauseThenContinue(unsigned ms)
{
    if (!pauseTimer)
        pauseTimer = CreateThreadpoolTimer(&Impl::onPauseEnd, this, nullptr);
    if (!pauseTimer)
        return false;
    ULARGE_INTEGER due;
    due.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(ms) * 10000); // relative, in 100 ns
    FILETIME when;
    when.dwLowDateTime = due.LowPart;
    when.dwHighDateTime = due.HighPart;
    SetThreadpoolTimer(pauseTimer, &when, 0, 0);
    return true;
}

// The owner's destructor waits for this callback before the record can go.
void CALLBACK AsyncWinHttp::Impl::onPauseEnd(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER)
{
    Impl* d = static_cast<Impl*>(context);
    PendingClose pending;
    Lock lock(d->lock);
    if (d->closed || d->request.valid())
        return;
    if (!d->sendRequest())
        d->closeLocked(pending);
}

void AsyncWinHttp::Impl::onStatus(DWORD status, LPVOID information, DWORD length,
                                  PendingClose& pending)
{
    bool ok = true;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        if (!WinHttpReceiveResponse(request.get(), nullptr))
            endAttempt(true, pending);
        break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        ok = onHeaders(pending);
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        chunkSize = *static_cast<DWORD*>(information);
        // Zero bytes: the body has ended (or the server went away).
        if (chunkSize == 0)
            endAttempt(false, pending);
        else if (!readData())
            endAttempt(true, pending);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        // A read of nothing ends the body. Otherwise the next read follows at
        // once: a data-available query in between costs Wine's WinHTTP a
        // quarter of its speed and tells nothing the read does not.
        if (length == 0) {
            endAttempt(false, pending);
            break;
        }
        ok = writeData(information, length);
        if (ok) {
            adaptReadSize(length);
            report(DOWNLOAD_PROGRESS, downloaded, expected);
            if (!readData())
                endAttempt(true, pending);
        }
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        // A reset, a failed read or a time-out is continued.
        if (failsAgain(static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError))
            ok = false;
        else
            endAttempt(true, pending);
        break;
    default:
        break; // redirects are followed by WinHTTP's default policy
    }
    if (!ok)
        closeLocked(pending);
}

void CALLBACK AsyncWinHttp::Impl::statusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                                 LPVOID information, DWORD length)
{
    Impl* d = reinterpret_cast<Impl*>(context);
    if (!d)
        return;
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        d->release(); // WinHTTP's reference: nothing more comes for this request
        return;
    }
    d->addRef();
    {
        PendingClose pending;
        {
            Lock lock(d->lock);
            // After close the request is gone: late completions are dropped.
            if (d->request.valid() && handle == d->request.get())
                d->onStatus(status, information, length, pending);
        }
    }
    d->release();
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

    downloaded = writeAt = 0;
    if (keep) {
        file.reset(CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) {
            LARGE_INTEGER length{};
            LARGE_INTEGER end{};
            if (!GetFileSizeEx(file.get(), &length) ||
                !SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END))
                return false;
            downloaded = writeAt = static_cast<std::uint64_t>(length.QuadPart);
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

bool AsyncWinHttp::Impl::connect(const wchar_t* url)
{
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!url || !WinHttpCrackUrl(url, 0, 0, &parts) || !parts.lpszHostName)
        return false;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The path runs to the end of the URL, so the query goes with it.
    path = parts.lpszUrlPath && parts.dwUrlPathLength ? parts.lpszUrlPath
           : parts.lpszExtraInfo                     ? parts.lpszExtraInfo
                                                     : L"/";
    secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    if (!session)
        return false;
    connection.reset(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    return connection.valid();
}

// One request for what the file does not hold yet.
bool AsyncWinHttp::Impl::sendRequest()
{
    request.reset(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return false;

    // No connection is kept for a later request: Wine's WinHTTP ends a body
    // of 2^31 bytes or more at 2^31 - 1 and would hand the unread rest of it
    // to the continuation on the same connection as the start of its answer.
    WinHttpAddRequestHeaders(request.get(), L"Connection: close\r\n", static_cast<DWORD>(-1),
                             WINHTTP_ADDREQ_FLAG_ADD);
    // Each attempt may wait 30 s for the answer's start; Windows would wait
    // 90 s and Wine for ever. Wine may not know the option: the other
    // time-outs still bound the wait there.
    DWORD responseTimeout = kTimeoutMs;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                     sizeof responseTimeout);
    if (downloaded != 0) {
        wchar_t range[64];
        std::swprintf(range, 64, L"Range: bytes=%llu-\r\n",
                      static_cast<unsigned long long>(downloaded));
        WinHttpAddRequestHeaders(request.get(), range, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
    }

    // The context is set before the callback, so that even the closing of a
    // request that was never sent finds this record.
    DWORD_PTR self = reinterpret_cast<DWORD_PTR>(this);
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &self, sizeof self))
        return false;
    if (WinHttpSetStatusCallback(request.get(), &Impl::statusCallback, kNotifications, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
        return false;
    addRef(); // released by the request's HANDLE_CLOSING
    return WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                              0, 0, self) != FALSE;
}

AsyncWinHttp::AsyncWinHttp() : impl_(new Impl)
{
    impl_->owner = this;
}

AsyncWinHttp::~AsyncWinHttp()
{
    WinHttpHandle session;
    PTP_TIMER timer;
    {
        PendingClose pending;
        {
            Lock lock(impl_->lock);
            impl_->closeLocked(pending);
            impl_->owner = nullptr;
            session = std::move(impl_->session);
            timer = impl_->pauseTimer;
        }
    }
    // A continuation that was due sees the download closed and does nothing.
    if (timer) {
        WaitForThreadpoolTimerCallbacks(timer, TRUE);
        CloseThreadpoolTimer(timer);
    }
    session.reset();
    impl_->release();
}

bool AsyncWinHttp::init(DownloadCallback callback, void* context)
{
    Lock lock(impl_->lock);
    impl_->callback = callback;
    impl_->context = context;
    if (!impl_->session)
        impl_->session.reset(WinHttpOpen(L"Asynchronous WinHTTP/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                         WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                         WINHTTP_FLAG_ASYNC));
    if (!impl_->session)
        return false;
    WinHttpSetTimeouts(impl_->session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
    return true;
}

bool AsyncWinHttp::startDownload(const wchar_t* url, const wchar_t* filePath, std::int64_t size,
                                 const char* md5)
{
    PendingClose pending;
    Lock lock(impl_->lock);
    Impl& d = *impl_;
    if (d.started)
        return false;
    d.started = true;
    d.filePath = filePath ? filePath : L"";
    d.sidecarPath = sidecarPathFor(d.filePath);
    d.expected = size;
    d.closed = false;

    const bool prepared = d.prepareFiles(size, md5);
    d.attempts = AttemptState(d.downloaded);
    if (!prepared) {
        d.closeLocked(pending);
        return false;
    }
    if (size >= 0 && d.downloaded == static_cast<std::uint64_t>(size)) {
        d.closeLocked(pending); // the file already holds the whole package
        return false;
    }
    if (!d.connect(url) || !d.sendRequest()) {
        d.closeLocked(pending);
        return false;
    }
    return true;
}

void AsyncWinHttp::close()
{
    PendingClose pending;
    Lock lock(impl_->lock);
    impl_->closeLocked(pending);
}

const std::wstring& AsyncWinHttp::filePath() const
{
    return impl_->filePath;
}

const std::wstring& AsyncWinHttp::sidecarPath() const
{
    return impl_->sidecarPath;
}
