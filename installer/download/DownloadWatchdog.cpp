// The watchdog: one pool timer per download that ends a stalled attempt and
// starts the next one when a pause is over.
#include "installer/download/AsyncWinHttpImpl.h"

void AsyncWinHttp::Impl::startWatchdog()
{
    tick = CreateThreadpoolTimer(&Impl::onTick, this, nullptr);
    if (!tick)
        return;
    FILETIME due{};
    ULARGE_INTEGER at;
    at.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(kTickMs) * 10000); // relative, 100 ns
    due.dwLowDateTime = at.LowPart;
    due.dwHighDateTime = at.HighPart;
    SetThreadpoolTimer(tick, &due, kTickMs, 0);
}

// Under the lock: the timer, for the caller to close outside it.
PTP_TIMER AsyncWinHttp::Impl::stopWatchdog()
{
    PTP_TIMER timer = tick;
    tick = nullptr;
    return timer;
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
