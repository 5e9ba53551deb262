#include "toolkit/Timer.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TimeoutCounter : EventListener {
    // Counts before running the action, so the action can test count. The action comes last
    // because it may destroy the timer that is calling.
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override
    {
        sources.push_back(source);
        EXPECT_STREQ(event, "timeout");
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
        ++count;
        if (action)
            action();
    }
    int count = 0;
    std::vector<std::string> sources;
    std::function<void()> action;
};

TEST(Timer, ActiveOnlyWhileStarted)
{
    Timer t("t");
    EXPECT_FALSE(t.isActive());
    t.start(1000);
    EXPECT_TRUE(t.isActive());
    t.stop();
    EXPECT_FALSE(t.isActive());
    t.stop(); // harmless
}

TEST(Timer, RestartKeepsOneRegistrationAndTakesTheNewPeriod)
{
    // Periods far apart, so that the count within the wait tells them apart.
    struct Case {
        unsigned first, second;
        unsigned waitMs;
        bool firesWithin;
    } cases[] = {
        {1000, 10, 900, true},
        {10, 1000, 300, false},
    };
    for (const Case& k : cases) {
        const std::size_t before = TimerRegistry::size();
        Timer t("timer");
        TimeoutCounter c;
        t.events().subscribe(&c);
        t.start(k.first);
        t.start(k.second);
        EXPECT_EQ(TimerRegistry::size(), before + 1);
        EXPECT_EQ(pumpUntil([&] { return c.count >= 3; }, k.waitMs), k.firesWithin)
            << k.first << " then " << k.second << " ms: " << c.count << " expiries";
        if (!c.sources.empty()) {
            EXPECT_EQ(c.sources[0], "timer");
        }
        t.stop();
        EXPECT_EQ(TimerRegistry::size(), before);
    }
}

// Takes the next expiry of a running timer of the registry off the queue
// without dispatching it. Wine's KillTimer drops expiries still pending, so
// a queued one is reached only this way.
MSG fetchExpiry()
{
    MSG msg = {};
    const ULONGLONG deadline = GetTickCount64() + 3000;
    while (GetTickCount64() < deadline) {
        // Expiries that fail the id check belong to timers no longer running; PM_REMOVE discards
        // them here as well.
        if (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) && TimerRegistry::contains(msg.wParam))
            return msg;
        Sleep(1);
    }
    ADD_FAILURE() << "no expiry came";
    return {};
}

TEST(Timer, AnExpiryQueuedBeforeTheTimerStoppedOrDiedIsIgnored)
{
    enum End { StoppedInItsHandler, Destroyed };
    for (End end : {StoppedInItsHandler, Destroyed}) {
        TimeoutCounter c;
        auto t = std::make_unique<Timer>("queued");
        t->events().subscribe(&c);
        MSG queued = {};
        if (end == StoppedInItsHandler) {
            c.action = [&] {
                // Runs while the first expiry is being delivered. The next one is already off the
                // queue when the timer stops, so stop() cannot discard it.
                queued = fetchExpiry();
                t->stop();
            };
            t->start(5);
            ASSERT_TRUE(pumpUntil([&] { return c.count >= 1; }));
            EXPECT_FALSE(t->isActive());
        } else {
            t->start(5);
            // Delivering one fetched expiry first proves that this route works; otherwise the
            // silence after the reset would prove nothing.
            MSG live = fetchExpiry();
            DispatchMessageA(&live);
            ASSERT_EQ(c.count, 1) << "a fetched expiry of a running timer reaches it";
            queued = fetchExpiry();
            t.reset();
        }
        ASSERT_EQ(queued.message, static_cast<UINT>(WM_TIMER));
        EXPECT_FALSE(TimerRegistry::contains(queued.wParam));
        DispatchMessageA(&queued);
        pumpFor(50);
        EXPECT_EQ(c.count, 1) << (end == Destroyed ? "destroyed" : "stopped");
    }
}

TEST(Timer, DestroyedInsideItsOwnHandler)
{
    TimeoutCounter c, after;
    auto t = std::make_unique<Timer>("t");
    t->events().subscribe(&c);
    // With a second listener, the deletion can fall in the middle of a delivery, which then has to
    // end without touching the freed timer.
    t->events().subscribe(&after);
    c.action = [&] { t.reset(); };
    t->start(5);
    ASSERT_TRUE(pumpUntil([&] { return !t; }));
    pumpFor(50);
    EXPECT_EQ(c.count, 1);
    EXPECT_LE(after.count, 1); // called only if it came before the destroyer
}

TEST(Timer, SameNamedTimersAreToldApartBySubscription)
{
    Timer a("timer"), b("timer");
    TimeoutCounter ca, cb;
    a.events().subscribe(&ca);
    b.events().subscribe(&cb);
    a.start(5);
    ASSERT_TRUE(pumpUntil([&] { return ca.count >= 1; }));
    a.stop();
    // Listeners receive only the name, which is the same for both. Since b is never started, a
    // call here would mean a's expiry went to the wrong subscriber.
    EXPECT_EQ(cb.count, 0);
    EXPECT_EQ(ca.sources[0], "timer");
}

TEST(Timer, FiresInsideAModalMessageLoop)
{
    // A nested loop of the thread (as in a message box) still delivers.
    Timer t("modal");
    TimeoutCounter c;
    t.events().subscribe(&c);
    c.action = [&] {
        // WM_QUIT is retrieved ahead of timer messages, so the loop ends after exactly two
        // expiries; GetMessageA then returns 0 and wParam holds the 7.
        if (c.count == 2)
            PostQuitMessage(7);
    };
    t.start(5);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(c.count, 2);
}

} // namespace
