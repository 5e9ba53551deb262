// The attempt's steps: what each completion leads to, under the download's
// lock. The rules themselves are DownloadDecision's and ReadSize's.
#include "installer/download/AsyncWinHttpImpl.h"

#include "installer/download/RedirectTarget.h"

namespace {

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
    case ERROR_WINHTTP_REDIRECT_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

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
    if (!file.cutBack(size))
        return false;
    downloaded = size;
    return true;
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
    // The file is closed before the end is reported: the owner may use it.
    const bool complete = expected >= 0 && downloaded == static_cast<std::uint64_t>(expected);
    // Nothing worth keeping: an empty part is no part.
    if (discard || (!complete && downloaded == 0)) {
        file.remove();
        downloaded = 0;
        discard = false;
    } else {
        file.close();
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
    if (failed)
        dropUnannouncedBody(a);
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

// A body of unknown length that breaks off may be anything (a login page
// cut by a reset among them): nothing of it stays.
void AsyncWinHttp::Impl::dropUnannouncedBody(Attempt* a)
{
    if (a->inBody && !a->lengthKnown && a->received > 0)
        cutBack(a->startSize);
    a->inBody = false;
}

Call AsyncWinHttp::Impl::readNext(Attempt* a, unsigned available)
{
    if (!a->pace.ask)
        a->readStarted = GetTickCount64();
    a->asked = readSizeFor(a->pace, available);
    return {CallKind::Read, a, a->asked};
}

// After bytes were written: ask what is available, or read on at once.
Call AsyncWinHttp::Impl::afterBytes(Attempt* a)
{
    if (a->pace.ask) {
        a->readStarted = GetTickCount64();
        return {CallKind::QueryData, a};
    }
    return readNext(a, 0);
}

Call AsyncWinHttp::Impl::onAnswer(Attempt* a, Completion& c, Closing& closing)
{
    // Continuations go where the redirects led, on a connection of their own.
    url = a->url;
    const AnswerPlan plan = planAnswer(c.answer, downloaded, expected);
    if (plan.use != AnswerUse::Redirect)
        redirects = 0;
    switch (plan.use) {
    case AnswerUse::Write:
        a->bodyAt = plan.start;
        a->received = 0;
        a->startSize = downloaded;
        a->lengthKnown = c.answer.status == 206 || c.answer.hasLength;
        a->bodyEnd = c.answer.hasLength ? plan.start + c.answer.length : 0;
        a->inBody = true;
        return afterBytes(a);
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
        // A loop ends the download at once: asking again brings the same.
        if (redirects >= kMaxRedirects || !redirectTarget(a->url, c.location, &next))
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
// than announced is not the package, and nothing of it stays. Wine reports
// a body that ends short of its Content-Length as a clean end: that is an
// attempt that broke off (but for Wine's own cut at 2^31 - 1 bytes).
Call AsyncWinHttp::Impl::onBodyEnd(Attempt* a, Closing& closing)
{
    if (!a->lengthKnown && judgeUnannouncedEnd(a->bodyAt, a->received, expected) == BodyEnd::NotPackage) {
        cutBack(a->startSize);
        finish(closing);
        return {};
    }
    a->inBody = false;
    const bool short_ = a->bodyEnd != 0 && a->bodyAt < a->bodyEnd && a->received != kWineBodyCut;
    return endAttempt(a, short_, 0, closing);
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
        DWORD error = 0;
        const bool ok = file.append(a->buffer.data() + skip, length - skip, &error);
        downloaded = file.size();
        if (!ok) {
            // A full drive or one that refuses: the drive gets back what this
            // run took, and the owner says which.
            end = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? DownloadEnd::NoRoom
                                                                              : DownloadEnd::CannotWrite;
            cutBack(runStart);
            finish(closing);
            return {};
        }
    }
    afterRead(a->pace, a->asked, length, GetTickCount64() - a->readStarted);
    if (callback)
        callback(context, owner, DOWNLOAD_PROGRESS, static_cast<std::int64_t>(downloaded), expected);
    return afterBytes(a);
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
        // Bytes have come: a step, even before a read takes them.
        a->lastStep = now;
        return readNext(a, c.value);
    case Event::Read:
        // A read of nothing ends the body.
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
