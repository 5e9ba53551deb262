/*
 * Checks the layout, drawing and click behaviour of a check box without a real window. The fake
 * provider answers picture sizes from a table and text sizes by a fixed rule, so expected
 * positions are exact numbers. Boxes hang under a plain root widget and stay without size or
 * drawing until that root is attached to the provider. Mouse events are dispatched to the root,
 * and a listener writes down the box's state at the moment it is called.
 */
#include "FakeSkinProvider.h"
#include "WidgetTestSupport.h"

#include "toolkit/TaviCheckBox.h"
#include "toolkit/TaviWidgetImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The default strip is 39 wide: three frames of 13 pixels, for button states 0 to 2. The provider
// is declared before root, so root is destroyed first, while its provider still exists.
struct Tree {
    explicit Tree(int pictureHeight = 13)
    {
        host.sizes["res/check1.png"] = {39, pictureHeight};
        host.sizes["res/check2.png"] = {39, pictureHeight};
    }
    TaviCheckBox* add(TaviCheckBox* box) { return appendChild(&root, box); }
    FakeSkinProvider host;
    TaviWidget root{"root"};
};

// Needs its box set before the first click, because actionPerformed reads through the pointer
// without a check.
struct Listener : TaviActionListener {
    void actionPerformed(const char* command) override
    {
        log.push_back(std::string(command) + (box->isChecked() ? " checked" : " unchecked") + " state " +
                      std::to_string(box->state()));
    }
    TaviCheckBox* box = nullptr;
    std::vector<std::string> log;
};

TEST(CheckBox, LaysItselfOutFromItsLabel)
{
    // The label measures 6 pixels per byte by 12; the box is always 13 high.
    struct Case {
        int pictureHeight;
        int labelY; // (ph - 12) / 2, truncating toward zero
    };
    // A 20-high picture puts the label at (20 - 12) / 2 = 4; a 9-high one gives -3 / 2 = -1, so
    // the label starts above the box.
    for (const Case& c : {Case{13, 0}, Case{20, 4}, Case{9, -1}, Case{12, 0}}) {
        Tree t(c.pictureHeight);
        t.host.attach(&t.root);
        TaviCheckBox* box = t.add(new TaviCheckBox(30, 40, "userLicense", "abcdefg"));
        // The base class reports the type name; the box's own name() returns the one given to the
        // constructor.
        EXPECT_STREQ(box->TaviWidget::name(), "TaviCheckBox");
        EXPECT_EQ(box->name(), "userLicense");
        EXPECT_EQ(t.host.measured, std::vector<std::string>{"abcdefg"});
        EXPECT_EQ((std::vector<int>{box->x(), box->y(), box->width(), box->height()}),
                  (std::vector<int>{30, 40, 42 + 16, 13}));
        ASSERT_EQ(box->drawList().size(), 2u);
        const DrawItem& pic = box->drawList()[0];
        EXPECT_EQ(pic.text, "res/check1.png");
        EXPECT_EQ((std::vector<int>{pic.x, pic.y, pic.w, pic.h, pic.srcX, pic.srcY, pic.srcW, pic.srcH}),
                  (std::vector<int>{0, 0, 13, c.pictureHeight, 0, 0, 13, c.pictureHeight}));
        const DrawItem& text = box->drawList()[1];
        EXPECT_EQ(text.kind, DrawItem::Text);
        EXPECT_EQ(text.text, "abcdefg");
        EXPECT_EQ(text.font, "simsun");
        EXPECT_EQ(text.colour, 0x555555u);
        EXPECT_EQ((std::vector<int>{text.x, text.y, text.w, text.h, text.size, text.hAlign, text.vAlign}),
                  (std::vector<int>{16, c.labelY, 42, 12, 12, 0, 0}))
            << "picture height " << c.pictureHeight;
        EXPECT_FALSE(text.bold);
        EXPECT_FALSE(text.underline);
    }
}

TEST(CheckBox, WaitsForAProviderAndThenShowsItsCheckedState)
{
    Tree t;
    TaviCheckBox* box = t.add(new TaviCheckBox(5, 5, "opt", "label"));
    box->setChecked(true);
    EXPECT_EQ(box->width(), 0);
    EXPECT_TRUE(box->drawList().empty());
    t.host.attach(&t.root); // the tree gets its host: the box lays itself out
    EXPECT_EQ(box->width(), 30 + 16);
    ASSERT_EQ(box->drawList().size(), 2u);
    EXPECT_EQ(box->drawList()[0].text, "res/check2.png");
    // Laid out again: the same size.
    box->onProviderChanged(&t.host);
    EXPECT_EQ(box->width(), 46);
    EXPECT_EQ(box->height(), 13);
}

TEST(CheckBox, FramesFollowTheButtonStateAndAMissingPictureShowsNothing)
{
    Tree t;
    t.host.attach(&t.root);
    TaviCheckBox* box = t.add(new TaviCheckBox(0, 0, "opt", "x"));
    for (ButtonState s : {1, 2, 3, 0}) {
        box->setState(s);
        EXPECT_EQ(box->drawList()[0].srcX, s * 13) << "state " << s; // 3 lies past the strip: no box
    }
    // With only the checked picture gone, a checked box draws neither picture nor label; both
    // return once it is unchecked.
    t.host.sizes.erase("res/check2.png");
    box->setChecked(true);
    EXPECT_TRUE(box->drawList().empty());
    EXPECT_EQ(box->width(), 6 + 16); // keeps the size from its label
    box->setChecked(false);
    EXPECT_EQ(box->drawList().size(), 2u);
}

TEST(CheckBox, ReadsItsNewStateInsideItsListenerAndHoversAfterwards)
{
    Tree t;
    t.host.attach(&t.root);
    TaviCheckBox* box = t.add(new TaviCheckBox(0, 0, "opt", "label"));
    Listener l;
    l.box = box;
    box->setActionCommand("ckbUserLisence", &l);
    box->setChecked(true);
    t.root.dispatchMouse(MouseMove, 3, 3, 0);
    t.root.dispatchMouse(MouseLeftDown, 3, 3, 0);
    t.root.dispatchMouse(MouseLeftUp, 3, 3, 0);
    // The listener runs while the box still shows pressed; it shows hover afterwards.
    EXPECT_EQ(l.log, std::vector<std::string>{"ckbUserLisence unchecked state 2"});
    EXPECT_EQ(box->state(), ButtonHover);
    EXPECT_EQ(box->drawList()[0].text, "res/check1.png");
    // click() toggles without a press, so the listener sees hover (1) here instead of pressed (2).
    box->click();
    EXPECT_EQ(l.log.back(), "ckbUserLisence checked state 1");

    // Locked: stays disabled after the release.
    box->setMinClickInterval(1000);
    // This click still goes through and unchecks the box; the lock starts with it.
    t.root.dispatchMouse(MouseLeftDown, 3, 3, 0);
    t.root.dispatchMouse(MouseLeftUp, 3, 3, 0);
    EXPECT_EQ(box->state(), ButtonDisabled);
    EXPECT_FALSE(box->isChecked());
}

} // namespace
