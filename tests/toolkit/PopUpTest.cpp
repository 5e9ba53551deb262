// Popup lifetime against the real registry and its thread timer: release
// hides and unregisters at once, the timer deletes, a popup released from
// its own window message or event handler outlives the handler, and the end
// of the program deletes pending popups before registered ones.
#include "WindowTestSupport.h"
#include "support/MessagePump.h"

#include "toolkit/Event.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/PopUpRegistry.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviPopUp.h"
#include "toolkit/Timer.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class ProbePopUp : public TaviPopUp {
public:
    ProbePopUp(const char* name, Log& log) : TaviPopUp(name), log_(log) { setGeometry(200, 200, 120, 80); }
    ~ProbePopUp() override { log_.push_back(std::string("deleted ") + name()); }

    // A window of its own, as a frame has.
    void createWindow() { host_ = std::make_unique<TaviGUISPWnd>(nullptr, this, false, false, false, true); }
    HWND window() const { return host_ ? host_->handle() : nullptr; }

    void onDestroy() override
    {
        TaviPopUp::onDestroy();
        // Still here: read our own state after the release.
        log_.push_back(std::string("released ") + name() + (isVisible() ? " visible" : " hidden"));
    }

private:
    Log& log_;
    std::unique_ptr<TaviGUISPWnd> host_;
};

int count(const Log& log, const std::string& line)
{
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

bool contains(const PopUpRegistry::PopUpSet& set, TaviPopUp* p)
{
    return set.count(p) != 0;
}

// Each test leaves the registry as it found it: nothing pending, nothing registered.
class PopUps : public testing::Test {
protected:
    void TearDown() override
    {
        PopUpRegistry& r = PopUpRegistry::instance();
        r.deletePending(r.pendingPopUps());
        r.deleteAllRegistered();
        pumpFor(0);
    }
    PopUpRegistry& registry = PopUpRegistry::instance();
    Log log;
};

TEST_F(PopUps, ReleaseHidesUnregistersEverywhereAndTheTimerDeletesOnce)
{
    ASSERT_NE(registry.timerId(), 0u);
    auto* a = new ProbePopUp("a", log);
    auto* b = new ProbePopUp("b", log);
    registry.popUps(0).insert(a);
    registry.popUps(7).insert(a);
    registry.popUps(7).insert(b);
    EXPECT_TRUE(registry.popUps(3).empty()) << "a new key gives an empty set";

    a->release();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(contains(registry.popUps(0), a));
    EXPECT_FALSE(contains(registry.popUps(7), a));
    EXPECT_TRUE(contains(registry.popUps(7), b));
    EXPECT_TRUE(contains(registry.pendingPopUps(), a));
    a->release(); // twice before the timer: pending once
    EXPECT_EQ(registry.pendingPopUps().size(), 1u);
    EXPECT_EQ(count(log, "deleted a"), 0) << "nothing is deleted inside release";

    ASSERT_TRUE(pumpUntil([&] { return count(log, "deleted a") == 1; }, 3000));
    EXPECT_TRUE(registry.pendingPopUps().empty());
    // Emptied sets keep their keys, the new one among them.
    std::vector<uint32_t> keys;
    for (const auto& entry : registry.registered())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<uint32_t>{0, 3, 7}));

    // Further expiries with nothing pending leave the registered popup alone,
    // and the one deleted is never deleted again.
    pumpFor(1200);
    EXPECT_EQ(count(log, "deleted a"), 1);
    EXPECT_EQ(count(log, "deleted b"), 0);
    EXPECT_TRUE(contains(registry.popUps(7), b));
}

TEST_F(PopUps, ReleasedFromItsOwnWindowDestructionItOutlivesTheHandler)
{
    auto* popup = new ProbePopUp("main", log);
    popup->createWindow();
    ASSERT_TRUE(popup->window());
    registry.popUps(0).insert(popup);
    HWND window = popup->window();

    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(window); }));
    // The handler read the popup after its release: hidden, not yet deleted.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "released main hidden");
    EXPECT_FALSE(contains(registry.popUps(0), popup));

    ASSERT_TRUE(pumpUntil([&] { return count(log, "deleted main") == 1; }, 3000));
    pumpFor(600);
    EXPECT_EQ(count(log, "deleted main"), 1);
}

// A popup that releases itself when its timer fires, and then goes on
// using its own members.
class SelfReleasingPopUp : public TaviPopUp, public EventListener {
public:
    SelfReleasingPopUp(Log& log) : TaviPopUp("self"), log_(log)
    {
        timer_.events().subscribe(this);
        timer_.start(10);
    }
    ~SelfReleasingPopUp() override { log_.push_back("deleted self"); }
    void onEvent(const char*, const char*, intptr_t, intptr_t) override
    {
        timer_.stop();
        release();
        log_.push_back(std::string("after release ") + name() + (timer_.isActive() ? " ticking" : " stopped"));
    }

private:
    Log& log_;
    Timer timer_{"selfTimer"};
};

TEST_F(PopUps, ReleasedFromItsOwnEventHandlerItOutlivesTheHandler)
{
    new SelfReleasingPopUp(log);
    ASSERT_TRUE(pumpUntil([&] { return count(log, "deleted self") == 1; }, 3000));
    EXPECT_EQ(log, (Log{"after release self stopped", "deleted self"}));
}

// A popup whose window message handler releases it and then runs a modal
// loop, as a handler does that shows a message box after closing its window.
class ModalAfterReleasePopUp : public ProbePopUp {
public:
    using ProbePopUp::ProbePopUp;
    LRESULT onWindowMessage(UINT msg, WPARAM, LPARAM, bool* handled) override
    {
        if (msg != WM_APP)
            return 0;
        *handled = true;
        release();
        pumpFor(1200); // the registry's timer expires at least twice in here
        ranToTheEnd = name(); // its own members, after the modal loop
        return 0;
    }
    std::string ranToTheEnd;
};

TEST_F(PopUps, APopUpWhoseHandlerStillRunsOutlivesTheTimerUntilTheHandlerReturns)
{
    auto* popup = new ModalAfterReleasePopUp("modal", log);
    popup->createWindow();
    ASSERT_TRUE(popup->window());
    registry.popUps(0).insert(popup);
    SendMessageA(popup->window(), WM_APP, 0, 0);
    EXPECT_EQ(count(log, "deleted modal"), 0) << "deleted while its handler ran";
    EXPECT_EQ(popup->ranToTheEnd, "modal");
    ASSERT_TRUE(pumpUntil([&] { return count(log, "deleted modal") == 1; }, 3000))
        << "the next expiry after the handler deletes it";
}

TEST_F(PopUps, AfterTheLoopPendingPopUpsGoFirstThenRegisteredOnesInKeyOrder)
{
    pumpFor(0); // no stale quit message
    auto* main = new ProbePopUp("main", log);
    auto* late = new ProbePopUp("late", log);
    auto* early = new ProbePopUp("early", log);
    main->createWindow();
    registry.popUps(0).insert(main);
    registry.popUps(5).insert(late);
    registry.popUps(1).insert(early);

    // The main window closes: its destruction releases it and ends the loop with 0.
    PostMessageA(main->window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(runMessageLoop(), 0);
    registry.deletePending(registry.pendingPopUps());
    registry.deleteAllRegistered();

    EXPECT_EQ(log, (Log{"released main hidden", "deleted main", "deleted early", "deleted late"}));
    EXPECT_TRUE(registry.pendingPopUps().empty());
    EXPECT_TRUE(registry.registered().empty());
}

TEST_F(PopUps, NullEntriesAreSkippedAndAPopUpNeverRegisteredIsDeletedToo)
{
    registry.popUps(2).insert(nullptr);
    auto* loose = new ProbePopUp("loose", log);
    loose->release();
    registry.pendingPopUps().insert(nullptr);
    registry.deletePending(registry.pendingPopUps());
    registry.deleteAllRegistered();
    EXPECT_EQ(log, (Log{"deleted loose"}));
}

} // namespace
