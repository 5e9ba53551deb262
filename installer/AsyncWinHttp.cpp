#include "installer/AsyncWinHttp.h"

#include "handles/KernelHandle.h"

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
    HINTERNET request = nullptr;
    HINTERNET connection = nullptr;
    ~PendingClose()
    {
        if (request)
            WinHttpCloseHandle(request);
        if (connection)
            WinHttpCloseHandle(connection);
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

} // namespace

// Shared by the owner and WinHTTP's threads: the owner's object may go while
// WinHTTP still holds the request, so the record lives until both let go.
struct AsyncWinHttp::Impl {
    CRITICAL_SECTION lock;
    std::atomic<long> refs{1}; // the owner, and WinHTTP while the request exists

    AsyncWinHttp* owner = nullptr; // null once the owner is gone
    std::wstring filePath;
    std::wstring sidecarPath;
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    DWORD chunkSize = 0;
    DWORD readSize = kMinRead;
    ULONGLONG readStarted = 0;
    std::uint64_t downloaded = 0; // bytes the file holds
    std::uint64_t total = 0;      // what it will hold when the body has arrived
    std::int64_t expected = 0;    // the package size the caller named
    bool resuming = false;        // a Range header was sent
    bool started = false;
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
    bool onHeaders();
    bool queryContentLength(std::uint64_t* length);
    bool queryDataAvailable();
    bool readData();
    void adaptReadSize(DWORD length);
    bool writeData(const void* data, DWORD length);
    bool restartFile();
    void report(int code, std::uint64_t done, std::int64_t total);
    void closeLocked(PendingClose& pending);
    bool prepareFiles(std::int64_t size, const char* md5);
    bool sendRequest(const wchar_t* url);
};

void AsyncWinHttp::Impl::report(int code, std::uint64_t done, std::int64_t totalValue)
{
    if (callback)
        callback(context, owner, code, static_cast<std::int64_t>(done), totalValue);
}

void AsyncWinHttp::Impl::closeLocked(PendingClose& pending)
{
    pending.request = request;
    request = nullptr;
    pending.connection = connection;
    connection = nullptr;
    // The file is closed before the end is reported: the owner may delete it.
    file.reset();
    if (callback) {
        DownloadCallback cb = callback;
        callback = nullptr;
        cb(context, owner, DOWNLOAD_CLOSED, static_cast<std::int64_t>(downloaded), expected);
    }
}

bool AsyncWinHttp::Impl::queryDataAvailable()
{
    return WinHttpQueryDataAvailable(request, nullptr) != FALSE;
}

bool AsyncWinHttp::Impl::readData()
{
    buffer.resize(kMaxRead);
    readStarted = GetTickCount64();
    return WinHttpReadData(request, buffer.data(), readSize, nullptr) != FALSE;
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
    DWORD written = 0;
    bool ok = writeAll(file.get(), data, length, &written);
    downloaded += written;
    return ok;
}

bool AsyncWinHttp::Impl::queryContentLength(std::uint64_t* length)
{
    wchar_t text[32];
    DWORD bytes = sizeof text;
    return WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                               text, &bytes, WINHTTP_NO_HEADER_INDEX) &&
           parseLength(text, length);
}

// The server ignored the range and sends the whole package: start the file
// over instead of appending a second copy.
bool AsyncWinHttp::Impl::restartFile()
{
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file.get(), zero, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()))
        return false;
    downloaded = 0;
    resuming = false;
    return true;
}

bool AsyncWinHttp::Impl::onHeaders()
{
    DWORD status = 0;
    DWORD bytes = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return false;
    if (resuming) {
        if (status == HTTP_STATUS_OK) {
            if (!restartFile())
                return false;
        } else if (status != HTTP_STATUS_PARTIAL_CONTENT) {
            return false;
        }
    } else if (status != HTTP_STATUS_OK) {
        return false;
    }
    std::uint64_t length = 0;
    if (queryContentLength(&length))
        total = downloaded + length;
    else
        total = expected > 0 ? static_cast<std::uint64_t>(expected) : downloaded;
    chunkSize = 0;
    return queryDataAvailable();
}

void AsyncWinHttp::Impl::onStatus(DWORD status, LPVOID information, DWORD length,
                                  PendingClose& pending)
{
    bool ok = true;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        ok = WinHttpReceiveResponse(request, nullptr) != FALSE;
        break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        ok = onHeaders();
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        chunkSize = *static_cast<DWORD*>(information);
        // Zero bytes: the body has ended (or the server went away).
        ok = chunkSize != 0 && readData();
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        // A read of nothing ends the body. Otherwise the next read follows at
        // once: a data-available query in between costs Wine's WinHTTP a
        // quarter of its speed and tells nothing the read does not.
        ok = length != 0 && writeData(information, length);
        if (ok) {
            adaptReadSize(length);
            report(DOWNLOAD_PROGRESS, downloaded, static_cast<std::int64_t>(total));
            ok = readData();
        }
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        ok = false;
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
            if (d->request && handle == d->request)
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
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(size));
    const std::string sidecar = std::string(number) + (md5 ? md5 : "");

    bool keep = false;
    {
        KernelHandle old(CreateFileW(sidecarPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (old.valid()) {
            // Compared up to the first NUL, so one byte past the text decides.
            std::vector<char> content(sidecar.size() + 1);
            DWORD got = 0;
            while (got < content.size()) {
                DWORD n = 0;
                if (!ReadFile(old.get(), content.data() + got,
                              static_cast<DWORD>(content.size() - got), &n, nullptr) ||
                    n == 0)
                    break;
                got += n;
            }
            std::string text(content.data(), got);
            keep = text.substr(0, text.find('\0')) == sidecar;
        }
    }
    // A partial file of another package that cannot be deleted must not get
    // this package's sidecar, or the next run would resume it.
    if (!keep && !DeleteFileW(filePath.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        DeleteFileW(sidecarPath.c_str());
        return false;
    }

    {
        KernelHandle out(CreateFileW(sidecarPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written;
        if (out.valid())
            writeAll(out.get(), sidecar.data(), static_cast<DWORD>(sidecar.size()), &written);
    }

    downloaded = total = 0;
    if (keep) {
        file.reset(CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) {
            LARGE_INTEGER length{};
            LARGE_INTEGER end{};
            if (!GetFileSizeEx(file.get(), &length) ||
                !SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END))
                return false;
            downloaded = total = static_cast<std::uint64_t>(length.QuadPart);
            // Longer than the package: no range of it can be resumed.
            if (length.QuadPart > size && !restartFile())
                return false;
            total = downloaded;
            return true;
        }
    }
    file.reset(CreateFileW(filePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

bool AsyncWinHttp::Impl::sendRequest(const wchar_t* url)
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
    const wchar_t* path = parts.lpszUrlPath && parts.dwUrlPathLength ? parts.lpszUrlPath
                          : parts.lpszExtraInfo                     ? parts.lpszExtraInfo
                                                                    : L"/";

    if (!session)
        return false;
    connection = WinHttpConnect(session, host.c_str(), parts.nPort, 0);
    if (!connection)
        return false;
    request = WinHttpOpenRequest(connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    if (!request)
        return false;

    resuming = downloaded != 0;
    if (resuming) {
        wchar_t range[64];
        std::swprintf(range, 64, L"Range: bytes=%llu-\r\n",
                      static_cast<unsigned long long>(downloaded));
        WinHttpAddRequestHeaders(request, range, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
    }

    // The context is set before the callback, so that even the closing of a
    // request that was never sent finds this record.
    DWORD_PTR self = reinterpret_cast<DWORD_PTR>(this);
    if (!WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &self, sizeof self))
        return false;
    if (WinHttpSetStatusCallback(request, &Impl::statusCallback, kNotifications, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
        return false;
    addRef(); // released by the request's HANDLE_CLOSING
    return WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                              0, 0, self) != FALSE;
}

AsyncWinHttp::AsyncWinHttp() : impl_(new Impl)
{
    impl_->owner = this;
}

AsyncWinHttp::~AsyncWinHttp()
{
    HINTERNET session;
    {
        PendingClose pending;
        {
            Lock lock(impl_->lock);
            impl_->closeLocked(pending);
            impl_->owner = nullptr;
            session = impl_->session;
            impl_->session = nullptr;
        }
    }
    if (session)
        WinHttpCloseHandle(session);
    impl_->release();
}

bool AsyncWinHttp::init(DownloadCallback callback, void* context)
{
    Lock lock(impl_->lock);
    impl_->callback = callback;
    impl_->context = context;
    if (!impl_->session)
        impl_->session = WinHttpOpen(L"Asynchronous WinHTTP/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                     WINHTTP_FLAG_ASYNC);
    return impl_->session != nullptr;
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
    d.sidecarPath = d.filePath + L".info";
    d.expected = size;

    if (!d.prepareFiles(size, md5)) {
        d.closeLocked(pending);
        return false;
    }
    if (size >= 0 && d.downloaded == static_cast<std::uint64_t>(size)) {
        d.closeLocked(pending); // the file already holds the whole package
        return false;
    }
    if (!d.sendRequest(url)) {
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
