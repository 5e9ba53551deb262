// The WinHTTP calls of an attempt and their completions: each call is made
// outside the download's lock, and what completes (inside the call or later
// on WinHTTP's threads) is handed to the attempt's steps under it.
#include "installer/download/AsyncWinHttpImpl.h"

#include "installer/download/UrlText.h"

#include <cstdio>
#include <utility>

namespace {

// The completions the transfer runs on, plus the handle's closing, after
// which WinHTTP no longer uses our record.
const DWORD kNotifications = WINHTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE |
                             WINHTTP_CALLBACK_FLAG_HEADERS_AVAILABLE |
                             WINHTTP_CALLBACK_FLAG_DATA_AVAILABLE |
                             WINHTTP_CALLBACK_FLAG_READ_COMPLETE |
                             WINHTTP_CALLBACK_FLAG_WRITE_COMPLETE |
                             WINHTTP_CALLBACK_FLAG_REQUEST_ERROR |
                             WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING;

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

// A Location as it came on the wire. WinHTTP hands header bytes over
// decoded in the system's code page: they are taken back to bytes, and
// bytes outside ASCII (UTF-8 as sent) are percent-encoded.
std::wstring locationUrl(const std::wstring& text)
{
    bool ascii = true;
    for (wchar_t c : text)
        ascii = ascii && c < 0x80;
    if (ascii)
        return text;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0)
        return encodeUrl(text);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return encodeUrlBytes(bytes);
}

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

VOID CALLBACK closeWork(PTP_CALLBACK_INSTANCE, PVOID context)
{
    Closing* c = static_cast<Closing*>(context);
    closeNow(c);
    delete c;
}

} // namespace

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
    // Every redirect is ours: Wine's own following builds wrong URLs from
    // relative Locations, and its failures would not count as final.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(a->request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(a->request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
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
            answer.hasLength = parseContentLength(asciiOnly(text), &answer.length);
        if (queryHeader(request, WINHTTP_QUERY_CONTENT_RANGE, &text)) {
            answer.hasRange = true;
            answer.range = asciiOnly(text);
        }
        if (queryHeader(request, WINHTTP_QUERY_LOCATION, &text)) {
            result.location = locationUrl(text);
            answer.hasLocation = !result.location.empty();
        }
        if (queryHeader(request, WINHTTP_QUERY_RETRY_AFTER, &text))
            answer.retryAfterSeconds = parseRetryAfter(asciiOnly(text));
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
