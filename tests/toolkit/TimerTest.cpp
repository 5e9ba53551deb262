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

TEST(Timer, RestartKeepsOneRegistration)
{
    const std::size_t before = TimerRegistry::size();
    Timer t("timer");
    TimeoutCounter c;
    t.events().subscribe(&c);
    t.start(500);
    t.start(10);
    EXPECT_EQ(TimerRegistry::size(), before + 1);
    ASSERT_TRUE(pumpUntil([&] { return c.count >= 2; }, 5000));
    EXPECT_EQ(c.sources[0], "timer");
    t.stop();
    EXPECT_EQ(TimerRegistry::size(), before);
}

TEST(Timer, StoppedInsideItsHandlerWithExpiryQueuedFiresNoMore)
{
    Timer t("selfStop");
    TimeoutCounter c;
    t.events().subscribe(&c);
    c.action = [&] {
        // Let the next expiry reach the queue before stopping.
        Sleep(30);
        t.stop();
    };
    t.start(5);
    ASSERT_TRUE(pumpUntil([&] { return c.count >= 1; }));
    pumpFor(100);
    EXPECT_EQ(c.count, 1);
    EXPECT_FALSE(t.isActive());
}

TEST(Timer, DestroyedTimersQueuedExpiryIsIgnored)
{
    TimeoutCounter c;
    auto t = std::make_unique<Timer>("gone");
    t->events().subscribe(&c);
    t->start(1);
    Sleep(20); // an expiry is due and will be queued
    t.reset();
    pumpFor(50);
    EXPECT_EQ(c.count, 0);
}

TEST(Timer, DestroyedInsideItsOwnHandler)
{
    TimeoutCounter c, after;
    auto t = std::make_unique<Timer>("t");
    t->events().subscribe(&c);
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
