/*
 * Runs a message loop on the calling thread: each turn empties the queue, tests the condition,
 * then sleeps until input arrives or a short wait ends.
 */
#include "support/MessagePump.h"

#include <windows.h>

namespace {

void dispatchPending()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace

bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        dispatchPending();
        if (done())
            return true;
        ULONGLONG now = GetTickCount64();
        // Leaving here keeps the unsigned subtraction below from wrapping. A timeout of 0 still
        // gets one dispatch and one test.
        if (now >= deadline)
            return false;
        // Wake now and then: a worker thread may change the condition
        // without posting anything.
        DWORD wait = static_cast<DWORD>(deadline - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait < 10 ? wait : 10, QS_ALLINPUT);
    }
}

void pumpFor(unsigned ms)
{
    pumpUntil([] { return false; }, ms);
}
