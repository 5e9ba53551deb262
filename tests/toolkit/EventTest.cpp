#include "toolkit/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs as "name:source/event/a/b". The log is held by reference and has to outlive the recorder.
struct Recorder : EventListener {
    Recorder(std::string n, Log& l) : name(std::move(n)), log(l) {}
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override
    {
        log.push_back(name + ":" + source + "/" + event + "/" + std::to_string(a) + "/" + std::to_string(b));
        // Runs after the entry is written, since the action may delete this recorder; no member is
        // touched once it returns.
        if (action)
            action();
    }
    // Called when a source lets the listener go, by unsubscribe, by removeAllListeners or by its
    // own destruction. A listener that is itself destroyed gets no such call.
    void onUnsubscribed() override
    {
        log.push_back(name + ":unsubscribed");
        if (unsubscribedAction)
            unsubscribedAction();
    }
    std::string name;
    Log& log;
    std::function<void()> action;
    std::function<void()> unsubscribedAction;
};

// Counts every allocation of the program, so that a test can tell whether a
// stretch of code allocated.
int allocations = 0;

} // namespace

// The replacements only count: the memory comes from the library's aligned
// operator new and goes back through its aligned operator delete, a pair of
// its own, so that no delete frees what another allocator gave.
namespace {
constexpr std::align_val_t kAlignment{__STDCPP_DEFAULT_NEW_ALIGNMENT__};
}
void* operator new(std::size_t n)
{
    ++allocations;
    return ::operator new(n, kAlignment);
}
void operator delete(void* p) noexcept { ::operator delete(p, kAlignment); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p, kAlignment); }

namespace {

// Two listeners allocated together, named so that "low" has the lower address.
struct Pair {
    explicit Pair(Log& log)
    {
        auto a = std::make_unique<Recorder>("?", log);
        auto b = std::make_unique<Recorder>("?", log);
        // The heap gives no promise about address order, so the two are swapped if needed before
        // they get their names. Without this the expected call orders would hold only by chance.
        if (a.get() > b.get())
            std::swap(a, b);
        low = std::move(a);
        high = std::move(b);
        low->name = "low";
        high->name = "high";
    }
    void subscribeTo(EventSource& src)
    {
        src.subscribe(low.get());
        src.subscribe(high.get());
    }
    std::unique_ptr<Recorder> low, high;
};

TEST(Events, FireWithoutListenersCallsNothing)
{
    EventSource src(nullptr, "s");
    src.fire("e", 1, 2);
    EXPECT_FALSE(src.isDispatching());
}

TEST(Events, DoubleSubscribeCallsOnceAndPassesArguments)
{
    Log log;
    Recorder r("r", log);
    EventSource src(nullptr, "src");
    src.subscribe(&r);
    src.subscribe(&r);
    int payload = 0;
    // The first argument carries a pointer and the second a negative number, so a cut to 32 bits
    // or a lost sign would show.
    src.fire("EVENT_X", reinterpret_cast<intptr_t>(&payload), -7);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "r:src/EVENT_X/" + std::to_string(reinterpret_cast<intptr_t>(&payload)) + "/-7");
}

// What a listener does to the other one inside its handler, and who is
// called in that fire and the next one.
struct RemovalCase {
    // Printed when a case fails; the generated test names are only case0, case1 and so on.
    const char* what;
    bool actorIsLow;       // the listener that acts
    const char* action;    // "unsubscribe", "destroy", "subscribeNew", "destroySelf"
    Log firstFire;
    Log secondFire;
};

class EventRemoval : public testing::TestWithParam<RemovalCase> {};

// Fires twice: the first fire shows the effect of the action while the source is dispatching, the
// second what remains of it afterwards.
TEST_P(EventRemoval, ListenerChangesDuringFire)
{
    const RemovalCase& c = GetParam();
    Log log;
    Pair p(log);
    std::unique_ptr<Recorder> late;
    // Declared after the log and the listeners, so its destructor can still notify the remaining
    // ones.
    EventSource src(nullptr, "s");
    p.subscribeTo(src);
    // References to the pair's own pointers, so that a reset inside the action leaves them empty
    // and nothing is deleted twice.
    std::unique_ptr<Recorder>& actor = c.actorIsLow ? p.low : p.high;
    std::unique_ptr<Recorder>& other = c.actorIsLow ? p.high : p.low;
    std::string action = c.action;
    bool done = false;
    actor->action = [&] {
        if (done)
            return;
        // Limits the action to the first fire; otherwise "subscribeNew" would replace the late
        // listener in the second one.
        done = true;
        if (action == "unsubscribe")
            src.unsubscribe(other.get(), false);
        else if (action == "destroy")
            other.reset();
        else if (action == "destroySelf")
            actor.reset();
        else if (action == "subscribeNew") {
            late = std::make_unique<Recorder>("late", log);
            src.subscribe(late.get());
        }
    };
    src.fire("e", 0, 0);
    Log first(log.begin(), log.end());
    log.clear();
    src.fire("e", 0, 0);
    EXPECT_EQ(first, c.firstFire) << c.what;
    // Where a new listener takes its turn depends on its address.
    Log expected = c.secondFire;
    // Both sides are sorted because the late listener may lie below, between or above the other
    // two. The first fire is compared unsorted, since the order of low and high is fixed.
    std::sort(expected.begin(), expected.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventRemoval,
    testing::Values(
        RemovalCase{"high unsubscribes low after low ran", false, "unsubscribe",
                    {"low:s/e/0/0", "high:s/e/0/0", "low:unsubscribed"}, {"high:s/e/0/0"}},
        RemovalCase{"low unsubscribes high before its turn", true, "unsubscribe",
                    {"low:s/e/0/0", "high:unsubscribed"}, {"low:s/e/0/0"}},
        RemovalCase{"low destroys high before its turn", true, "destroy", {"low:s/e/0/0"}, {"low:s/e/0/0"}},
        RemovalCase{"low destroys itself", true, "destroySelf", {"low:s/e/0/0", "high:s/e/0/0"},
                    {"high:s/e/0/0"}},
        RemovalCase{"a listener subscribed during a fire waits for the next", true, "subscribeNew",
                    {"low:s/e/0/0", "high:s/e/0/0"}, {"late:s/e/0/0", "low:s/e/0/0", "high:s/e/0/0"}}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return "case" + std::to_string(info.index); });

TEST(Events, ResubscribedDuringFireStaysSkippedUntilItEnds)
{
    Log log;
    Pair p(log);
    EventSource src(nullptr, "s");
    p.subscribeTo(src);
    p.low->action = [&] {
        // Subscribing again puts high back in the list, but the running fire still counts it as
        // removed: the first log has its "unsubscribed" entry and no event.
        src.unsubscribe(p.high.get(), false);
        src.subscribe(p.high.get());
        p.low->action = nullptr;
    };
    src.fire("e", 0, 0);
    EXPECT_EQ(log, (Log{"low:s/e/0/0", "high:unsubscribed"}));
    log.clear();
    src.fire("e", 0, 0);
    EXPECT_EQ(log, (Log{"low:s/e/0/0", "high:s/e/0/0"}));
}

TEST(Events, DestroyingSourceNotifiesEachListenerOnce)
{
    Log log;
    auto a = std::make_unique<Recorder>("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    auto c = std::make_unique<Recorder>("c", log);
    {
        EventSource src(nullptr, "s");
        src.subscribe(a.get());
        src.subscribe(b.get());
        src.subscribe(c.get());
    }
    // Only the counts are checked, as the three listeners are not sorted by address.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:unsubscribed"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:unsubscribed"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:unsubscribed"), 1);
    EXPECT_EQ(log.size(), 3u);
    b.reset(); // must not touch the destroyed source
    log.clear();
    a.reset();
    EXPECT_TRUE(log.empty());
}

TEST(Events, DestroyingListenerLeavesEverySourceWithoutCallingIt)
{
    Log log;
    EventSource s1(nullptr, "one"), s2(nullptr, "two");
    auto r = std::make_unique<Recorder>("r", log);
    Recorder keep("keep", log);
    s1.subscribe(r.get());
    s2.subscribe(r.get());
    s2.subscribe(&keep);
    // The listener has to withdraw from both sources by itself, or the fires below would call a
    // deleted object.
    r.reset();
    s1.fire("e", 0, 0);
    s2.fire("e", 0, 0);
    EXPECT_EQ(log, (Log{"keep:two/e/0/0"}));
}

TEST(Events, SourceDestroyedByItsOwnListenerStopsTheFire)
{
    Log log;
    Pair p(log);
    auto src = std::make_unique<EventSource>(nullptr, "s");
    p.subscribeTo(*src);
    // The source dies while its own fire is still on the stack. That fire must return without
    // touching the source, and high gets its farewell but never the event.
    p.low->action = [&] { src.reset(); };
    src->fire("e", 0, 0);
    EXPECT_EQ(log, (Log{"low:s/e/0/0", "low:unsubscribed", "high:unsubscribed"}));
}

TEST(Events, NestedFireIsSafeWhenAListenerDiesInside)
{
    Log log;
    Pair p(log);
    EventSource src(nullptr, "s");
    p.subscribeTo(src);
    int depth = 0;
    p.low->action = [&] {
        if (depth++ == 0) {
            // The inner fire finds depth at 1, so low only logs and high is called normally. Only
            // then is high destroyed, and the outer fire, which has yet to reach it, has to skip
            // it.
            src.fire("inner", 0, 0); // low runs again, then high
            p.high.reset();          // the outer fire must not call it
        }
    };
    src.fire("outer", 0, 0);
    EXPECT_EQ(log, (Log{"low:s/outer/0/0", "low:s/inner/0/0", "high:s/inner/0/0"}));
}

TEST(Events, NestedFireSurvivesSourceDestroyedInInnerFire)
{
    Log log;
    Pair p(log);
    auto src = std::make_unique<EventSource>(nullptr, "s");
    p.subscribeTo(*src);
    int depth = 0;
    p.low->action = [&] {
        if (depth++ == 0)
            src->fire("inner", 0, 0);
        else
            src.reset();
    };
    // The outer fire calls low, low starts the inner fire, and low's second call destroys the
    // source. Both fires have to notice this as they unwind, so high sees neither event.
    src->fire("outer", 0, 0);
    EXPECT_EQ(log, (Log{"low:s/outer/0/0", "low:s/inner/0/0", "low:unsubscribed", "high:unsubscribed"}));
}

TEST(Events, FireAllocatesNothingWhileTheListenersStayTheSame)
{
    struct Counter : EventListener {
        void onEvent(const char*, const char*, intptr_t, intptr_t) override { ++calls; }
        int calls = 0;
    } a, b;
    // A long name: a copy of it would not fit a string's inline buffer.
    EventSource src(nullptr, "installCheckTimer");
    src.subscribe(&a);
    src.subscribe(&b);
    src.fire("timeout", 0, 0); // builds the snapshot
    // Taken after the first fire, whose snapshot may allocate. Three fires to two listeners then
    // make the 6 calls checked below.
    const int before = allocations;
    src.fire("timeout", 0, 0);
    src.fire("timeout", 0, 0);
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(a.calls + b.calls, 6);
}

TEST(Events, RemovingAllWhileOneListenerDestroysAnother)
{
    struct Case {
        const char* what;
        bool lowDestroysHigh;
        Log expected;
    } cases[] = {
        {"low destroys high before its turn", true, {"low:unsubscribed"}},
        {"high destroys low after its turn", false, {"low:unsubscribed", "high:unsubscribed"}},
    };
    for (const Case& c : cases) {
        Log log;
        Pair p(log);
        EventSource src(nullptr, "s");
        p.subscribeTo(src);
        if (c.lowDestroysHigh)
            p.low->unsubscribedAction = [&] { p.high.reset(); };
        else
            p.high->unsubscribedAction = [&] { p.low.reset(); };
        // If low destroys high first, high is gone before its turn and gets no farewell. In the
        // other case low has already had its own when high destroys it, so both entries appear.
        src.removeAllListeners();
        EXPECT_EQ(log, c.expected) << c.what;
        src.fire("e", 0, 0);
        EXPECT_EQ(log, c.expected) << c.what << ": nobody is left to call";
    }
}

} // namespace
