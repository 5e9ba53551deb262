#include "installer/download/AsyncWinHttp.h"

#include "installer/download/AsyncWinHttpImpl.h"
#include "installer/download/DownloadSidecar.h"
#include "installer/download/UrlText.h"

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
            timer = impl_->stopWatchdog();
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
        d.url = encodeUrl(url ? url : L"");
        d.closed = false;

        const FileOpening opened = d.file.prepare(d.filePath, d.sidecarPath, size, md5);
        const bool prepared = opened == FileOpening::Ready;
        d.downloaded = d.file.size();
        d.runStart = d.downloaded;
        d.attempts = AttemptState(d.downloaded);
        UrlParts parts;
        if (!prepared)
            d.end = opened == FileOpening::Busy ? DownloadEnd::Busy : DownloadEnd::CannotWrite;
        else if (size >= 0 && d.downloaded < static_cast<std::uint64_t>(size) &&
                 !d.file.roomFor(static_cast<std::uint64_t>(size) - d.downloaded))
            d.end = DownloadEnd::NoRoom;
        if (!prepared || d.end == DownloadEnd::NoRoom ||
            (size >= 0 && d.downloaded == static_cast<std::uint64_t>(size)) || !d.session ||
            !splitUrl(d.url, &parts)) {
            // Ended before any request: failed, or the file already holds
            // the whole package.
            d.finish(closing);
            return false;
        }
        d.startWatchdog();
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
