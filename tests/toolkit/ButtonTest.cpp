#include "FakeSkinProvider.h"
#include "WidgetTestSupport.h"
#include "support/MessagePump.h"

#include "toolkit/TaviButton.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A root at (0, 0) with a provider, holding buttons.
struct Tree {
    Tree()
    {
        host.sizes["strip"] = {100, 20};
        host.attach(&root);
    }
    template <class W>
    W* add(W* widget)
    {
        return appendChild(&root, widget);
    }
    FakeSkinProvider host;
    TaviWidget root{"root"};
};

struct Frame {
    int srcX, srcY, srcW, srcH;
    bool operator==(const Frame& o) const
    {
        return srcX == o.srcX && srcY == o.srcY && srcW == o.srcW && srcH == o.srcH;
    }
};

Frame shownFrame(const TaviWidget& w)
{
    EXPECT_EQ(w.drawList().size(), 1u);
    if (w.drawList().empty())
        return {-1, -1, -1, -1};
    const DrawItem& i = w.drawList()[0];
    EXPECT_EQ(i.kind, DrawItem::PicturePart);
    EXPECT_EQ(i.text, "strip");
    EXPECT_EQ((Frame{i.x, i.y, i.w, i.h}), (Frame{0, 0, w.width(), w.height()}));
    return {i.srcX, i.srcY, i.srcW, i.srcH};
}

TEST(Button, ShowsTheFrameOfItsStateOrFrameZero)
{
    struct Case {
        int frames;
        ButtonState state;
        int srcX;
    };
    // Frames are the button's width apart, not the picture's width divided.
    for (const Case& c : {Case{3, 0, 0}, Case{3, 1, 25}, Case{3, 2, 50}, Case{3, 3, 0}, Case{4, 3, 75},
                          Case{1, 2, 0}, Case{3, -1, 0}}) {
        TaviButton b("b", "strip", 5, 6, 25, 20, c.frames);
        b.setState(c.state);
        EXPECT_EQ(shownFrame(b), (Frame{c.srcX, 0, 25, 20})) << c.frames << " frames, state " << c.state;
    }
    TaviButton none("none", nullptr, 0, 0, 10, 10, 3);
    EXPECT_TRUE(none.drawList().empty());
    EXPECT_EQ(none.x(), 0);
    EXPECT_TRUE(none.hitTest(9, 9)); // no picture: the whole rectangle
}

TEST(Button, StateChangesRepaintOnlyWhenTheStateDiffers)
{
    Tree t;
    TaviButton* b = t.add(new TaviButton("b", "strip", 10, 10, 25, 20, 3));
    t.host.invalidated.clear();
    b->setState(ButtonHover);
    b->setState(ButtonHover);
    EXPECT_EQ(t.host.invalidated.size(), 1u);
}

TEST(Button, HitTestReadsTheAlphaOfTheCurrentFrame)
{
    Tree t;
    // Opaque everywhere except column 30 of the strip (x 5 of frame 1) and row 19.
    t.host.pixel = [](int x, int y) -> uint32_t { return x == 30 || y == 19 ? 0x00FFFFFF : 0xFF123456; };
    TaviButton* b = t.add(new TaviButton("b", "strip", 0, 0, 25, 20, 3));
    struct Case {
        ButtonState state;
        int x, y;
        bool hit;
    };
    for (const Case& c : {Case{0, 5, 5, true}, Case{1, 5, 5, false}, Case{0, 5, 19, false}, Case{0, -1, 5, false},
                          Case{0, 25, 5, false}, Case{0, 5, 20, false}, Case{0, 0, 0, true}, Case{3, 5, 5, true}}) {
        b->setState(c.state);
        EXPECT_EQ(b->hitTest(c.x, c.y), c.hit) << "state " << c.state << " at " << c.x << "," << c.y;
    }
    b->setState(ButtonHover);
    b->setPixelHitTest(false);
    EXPECT_TRUE(b->hitTest(5, 5));
    b->setEnabled(false); // the button does not consult the widget flag
    EXPECT_TRUE(b->hitTest(5, 5));
    // Missing picture and no provider both count as opaque.
    TaviButton* missing = t.add(new TaviButton("m", "gone", 0, 0, 25, 20, 3));
    EXPECT_TRUE(missing->hitTest(5, 19));
    TaviButton loose("loose", "strip", 0, 0, 25, 20, 3);
    EXPECT_TRUE(loose.hitTest(5, 19));
}

TEST(Button, MouseSequencesDriveTheStateAndTheClick)
{
    Tree t;
    t.host.pixel = [](int x, int) -> uint32_t { return x % 25 >= 20 ? 0 : 0xFF000000; }; // right edge clear
    Recorder rec;
    TaviButton* b = t.add(new TaviButton("b", "strip", 10, 10, 25, 20, 3));
    b->setActionCommand("go", &rec);
    auto mouse = [&](MouseEventType type, int x, int y) { t.root.dispatchMouse(type, x, y, 0); };

    mouse(MouseMove, 12, 12);
    EXPECT_EQ(b->state(), ButtonHover);
    mouse(MouseLeftDown, 12, 12);
    EXPECT_EQ(b->state(), ButtonPressed);
    mouse(MouseMove, 14, 14); // pressed stays pressed while inside
    EXPECT_EQ(b->state(), ButtonPressed);
    mouse(MouseLeftUp, 14, 14);
    EXPECT_EQ(rec.commands, std::vector<std::string>{"go"});
    EXPECT_EQ(b->state(), ButtonHover);

    // Press, leave, release outside, come back: no click.
    mouse(MouseLeftDown, 12, 12);
    mouse(MouseMove, 100, 100);
    EXPECT_EQ(b->state(), ButtonNormal);
    mouse(MouseLeftUp, 100, 100);
    mouse(MouseMove, 12, 12);
    mouse(MouseLeftUp, 12, 12);
    EXPECT_EQ(rec.commands.size(), 1u);
    EXPECT_EQ(b->state(), ButtonHover);

    // A clear pixel neither hovers nor presses.
    mouse(MouseMove, 32, 12);
    EXPECT_EQ(b->state(), ButtonNormal);
    mouse(MouseLeftDown, 32, 12);
    EXPECT_EQ(b->state(), ButtonNormal);
    mouse(MouseLeftUp, 32, 12);
    EXPECT_EQ(rec.commands.size(), 1u);

    // Disabled: presses, moves and leaves change nothing; a double click presses like a press.
    b->setState(ButtonDisabled);
    mouse(MouseMove, 12, 12);
    mouse(MouseLeftDown, 12, 12);
    mouse(MouseLeftUp, 12, 12);
    mouse(MouseLeave, 0, 0);
    EXPECT_EQ(b->state(), ButtonDisabled);
    EXPECT_EQ(rec.commands.size(), 1u);
    b->setState(ButtonNormal);
    mouse(MouseMove, 12, 12);
    mouse(MouseLeftDoubleClick, 12, 12);
    EXPECT_EQ(b->state(), ButtonPressed);
    mouse(MouseLeave, 0, 0);
    EXPECT_EQ(b->state(), ButtonNormal);
}

TEST(Button, APlainButtonShowsHoverBeforeItsListenerRuns)
{
    Tree t;
    Recorder rec;
    TaviButton* b = t.add(new TaviButton("b", "strip", 0, 0, 25, 20, 3));
    ButtonState seen = -1;
    rec.onAction = [&] { seen = b->state(); };
    b->setActionCommand("", &rec); // an empty command is still reported
    t.root.dispatchMouse(MouseLeftDown, 1, 1, 0);
    t.root.dispatchMouse(MouseLeftUp, 1, 1, 0);
    EXPECT_EQ(seen, ButtonHover);
    EXPECT_EQ(rec.commands, std::vector<std::string>{""});
    b->click(); // programmatic click, same report
    EXPECT_EQ(rec.commands.size(), 2u);
}

TEST(Button, ClickLockDisablesForTheIntervalThenRestoresOnlyItsOwnState)
{
    Tree t;
    Recorder rec;
    TaviButton* b = t.add(new TaviButton("b", "strip", 0, 0, 25, 20, 4));
    b->setActionCommand("go", &rec);
    b->setMinClickInterval(200);
    t.root.dispatchMouse(MouseLeftDown, 1, 1, 0);
    t.root.dispatchMouse(MouseLeftUp, 1, 1, 0);
    EXPECT_EQ(b->state(), ButtonDisabled);
    EXPECT_EQ(shownFrame(*b).srcX, 75); // a 4-frame strip has a disabled frame
    t.root.dispatchMouse(MouseLeftDown, 1, 1, 0);
    t.root.dispatchMouse(MouseLeftUp, 1, 1, 0);
    EXPECT_EQ(rec.commands.size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonNormal; }, 3000));
    EXPECT_EQ(shownFrame(*b).srcX, 0);

    // A caller that disables the button during the lock keeps it disabled.
    b->click();
    b->setState(ButtonDisabled);
    pumpFor(500);
    EXPECT_EQ(b->state(), ButtonDisabled);

    // So does one that disabled it before a programmatic click.
    b->click();
    pumpFor(500);
    EXPECT_EQ(b->state(), ButtonDisabled);

    // One that enables it and hovers it keeps the hover.
    b->setState(ButtonNormal);
    b->click();
    b->setState(ButtonNormal);
    t.root.dispatchMouse(MouseMove, 1, 1, 0);
    pumpFor(500);
    EXPECT_EQ(b->state(), ButtonHover);

    // Switched off: clicks no longer lock.
    b->setMinClickInterval(0);
    b->click();
    EXPECT_EQ(b->state(), ButtonHover);
}

TEST(Button, FlashAlternatesTwoFramesUntilAClickStopsIt)
{
    Tree t;
    Recorder rec;
    TaviButton* b = t.add(new TaviButton("b", "strip", 0, 0, 25, 20, 3));
    b->setActionCommand("flash", &rec);
    b->startFlash(1, 2, true);
    std::vector<int> seen;
    ASSERT_TRUE(pumpUntil(
        [&] {
            const int srcX = b->drawList().empty() ? -1 : b->drawList()[0].srcX;
            if (seen.empty() || seen.back() != srcX)
                seen.push_back(srcX);
            return seen.size() >= 4;
        },
        4000));
    EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 25}));
    EXPECT_EQ(b->state(), ButtonNormal); // flashing leaves the state alone
    b->click();
    EXPECT_FALSE(b->isFlashing());
    EXPECT_EQ(shownFrame(*b).srcX, 0);
    EXPECT_EQ(rec.commands, std::vector<std::string>{"flash"});
    pumpFor(700);
    EXPECT_EQ(shownFrame(*b).srcX, 0);

    // A flash that does not stop on click goes on after it.
    b->startFlash(1, 2, false);
    b->click();
    EXPECT_TRUE(b->isFlashing());
    b->stopFlash();
    EXPECT_FALSE(b->isFlashing());

    // With a lock too, the click stops the flash and the lock still holds.
    b->setMinClickInterval(300);
    b->startFlash(1, 2, true);
    b->click();
    EXPECT_FALSE(b->isFlashing());
    EXPECT_EQ(b->state(), ButtonDisabled);
    ASSERT_TRUE(pumpUntil([&] { return b->state() == ButtonNormal; }, 3000));
}

TEST(Button, AListenerMayDeleteItsButton)
{
    Tree t;
    Recorder rec;
    TaviButton* b = t.add(new TaviButton("b", "strip", 0, 0, 25, 20, 3));
    b->setActionCommand("close", &rec);
    b->setMinClickInterval(100);
    const std::size_t runningBefore = TimerRegistry::size();
    rec.onAction = [&] {
        EXPECT_EQ(TimerRegistry::size(), runningBefore + 1) << "the click lock runs";
        t.root.removeChild(b).reset();
    };
    t.root.dispatchMouse(MouseLeftDown, 1, 1, 0);
    t.root.dispatchMouse(MouseLeftUp, 1, 1, 0);
    EXPECT_TRUE(t.root.children().empty());
    EXPECT_EQ(TimerRegistry::size(), runningBefore) << "its lock timer died with it";
    pumpFor(300);
    EXPECT_EQ(rec.commands, std::vector<std::string>{"close"});
}

} // namespace
