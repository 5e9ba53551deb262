/*
 * Checks what a text link and a picture button put in their draw lists, and how they answer the
 * mouse, against a fake provider. A test builds its own Tree, adds a widget under the root and
 * attaches the provider, before or after adding. It then changes state, text or geometry and
 * compares the resulting draw items by exact value. Cursor requests are read back from the
 * provider's recorded calls, so those are cleared before a step that compares them.
 */
#include "FakeSkinProvider.h"
#include "WidgetTestSupport.h"

#include "toolkit/TaviHyperlink.h"
#include "toolkit/TaviTextButton.h"
#include "toolkit/TaviWidgetImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The picture is 531 x 43, which is three frames of 177 side by side.
struct Tree {
    Tree() { host.sizes["res/btnOneKeyInstall.png"] = {531, 43}; }
    template <class W>
    W* add(W* widget)
    {
        return appendChild(&root, widget);
    }
    // Declared before the root so that it is destroyed after it: members go in reverse order, and
    // widgets attached to the provider never outlive it.
    FakeSkinProvider host;
    TaviWidget root{"root"};
};

std::vector<int> rect(const DrawItem& i)
{
    return {i.x, i.y, i.w, i.h};
}
std::vector<int> source(const DrawItem& i)
{
    return {i.srcX, i.srcY, i.srcW, i.srcH};
}

TEST(Hyperlink, ColourFollowsTheStateLighterOrDarkerByTheChannelSum)
{
    struct Case {
        COLORREF base;
        int state;
        COLORREF expected;
    };
    for (const Case& c : {
             // COLORREF keeps red in the low byte, so 0xB25C00 is red 0, green 92, blue 178. The
             // sum 270 is below 382, so hover scales by 0.8 and truncates: 92 gives 73, 178 gives
             // 142. Lighter means 1.2 instead, as 127 to 152. State 3 is the grey of the mean, 270
             // / 3 = 90, and the unknown state 7 keeps the base.
             Case{0xB25C00, 0, 0xB25C00},
             Case{0xB25C00, 1, RGB(0, 73, 142)},
             Case{0xB25C00, 2, RGB(0, 73, 142)},
             Case{0xB25C00, 3, RGB(90, 90, 90)},
             Case{0xB25C00, 7, 0xB25C00},
             Case{RGB(127, 127, 128), 1, RGB(152, 152, 153)}, // sum 382: lighter
             Case{RGB(127, 127, 127), 1, RGB(101, 101, 101)}, // sum 381: darker
             Case{RGB(250, 200, 10), 1, RGB(255, 240, 12)},   // capped at 255
             Case{RGB(255, 255, 255), 3, RGB(255, 255, 255)},
         })
        EXPECT_EQ(hyperlinkColour(c.base, c.state), c.expected) << std::hex << c.base << " state " << c.state;
}

TEST(Hyperlink, DrawsItsTextUnderlinedOnlyWhileHoveredOrPressed)
{
    Tree t;
    TaviHyperlink* link = t.add(new TaviHyperlink("licence"));
    // No provider yet: the initial rectangle.
    EXPECT_EQ((std::vector<int>{link->x(), link->y(), link->width(), link->height()}),
              (std::vector<int>{136, 409, 120, 30}));
    ASSERT_EQ(link->drawList().size(), 1u);
    EXPECT_EQ(rect(link->drawList()[0]), (std::vector<int>{0, 0, 120, 30}));

    t.host.attach(&t.root);
    // Laid out to its text (7 bytes of 6 x 12), one pixel higher; twice gives the same.
    EXPECT_EQ((std::vector<int>{link->x(), link->y(), link->width(), link->height()}),
              (std::vector<int>{136, 409, 42, 13}));
    // If the extra pixel were added to the current height instead of the text's, this second call
    // would give 14.
    link->onProviderChanged(&t.host);
    EXPECT_EQ(link->width(), 42);
    EXPECT_EQ(link->height(), 13);

    struct Case {
        int state;
        COLORREF colour;
        bool underline;
    };
    // State 0 comes last to show that the base colour returns and the underline goes after the
    // other states.
    for (const Case& c : {Case{1, RGB(0, 73, 142), true}, Case{2, RGB(0, 73, 142), true},
                          Case{3, RGB(90, 90, 90), false}, Case{0, 0xB25C00, false}}) {
        link->setState(c.state);
        ASSERT_EQ(link->drawList().size(), 1u);
        const DrawItem& i = link->drawList()[0];
        EXPECT_EQ(i.text, "licence");
        EXPECT_EQ(i.font, "宋体");
        EXPECT_EQ(i.size, 12);
        EXPECT_EQ(rect(i), (std::vector<int>{0, 0, 42, 13}));
        EXPECT_EQ(i.colour, c.colour) << "state " << c.state;
        EXPECT_EQ(i.underline, c.underline) << "state " << c.state;
        EXPECT_EQ(i.hAlign, 0);
        EXPECT_EQ(i.vAlign, 0);
    }
    link->setText("other"); // the link text is fixed
    EXPECT_EQ(link->text(), "");
    EXPECT_EQ(link->drawList()[0].text, "licence");
}

TEST(Hyperlink, ShowsTheHandUnlessDisabled)
{
    Tree t;
    t.host.attach(&t.root);
    TaviHyperlink* link = t.add(new TaviHyperlink("licence"));
    t.host.calls.clear();
    // The point is 4 right of and 3 below the link's corner, inside both its initial rectangle and
    // the one fitted to the text.
    t.root.dispatchMouse(MouseSetCursor, 140, 412, HTCLIENT);
    EXPECT_EQ(t.host.calls, std::vector<std::string>{"setCursor hand"});
    link->setState(ButtonDisabled);
    t.host.calls.clear();
    t.root.dispatchMouse(MouseSetCursor, 140, 412, HTCLIENT);
    EXPECT_TRUE(t.host.calls.empty()); // the widget's own cursor, which is none
    link->setCursor("arrow");
    t.root.dispatchMouse(MouseSetCursor, 140, 412, HTCLIENT);
    EXPECT_EQ(t.host.calls, std::vector<std::string>{"setCursor arrow"});
}

TEST(TextButton, StretchesTheFrameOfItsStateAsANineSlice)
{
    Tree t;
    t.host.attach(&t.root);
    auto* b = t.add(new TaviTextButton(10, 20, 177, 43, "res/btnOneKeyInstall.png", "一键安装", 0xFFFFFF, 28,
                                       "微软雅黑"));
    b->setTextColors(1, 2, 3, 4); // used from the next refresh
    b->refresh();
    struct Case {
        int state;
        int srcX;
        int textY;
        COLORREF colour;
    };
    // The source x is the state times 177, except that state 3 has no frame of its own and falls
    // back to frame 0, told apart by the fourth text colour. Only the pressed state moves the
    // caption down a pixel.
    for (const Case& c : {Case{0, 0, 0, 1}, Case{1, 177, 0, 2}, Case{2, 354, 1, 3}, Case{3, 0, 0, 4}}) {
        b->setState(c.state);
        const auto& items = b->drawList();
        // Nine slices in rows from the top left, then the caption, so 4 is the middle and 8 the
        // bottom right corner.
        ASSERT_EQ(items.size(), 10u);
        // Frames 177 wide, corners 59 x 14, the middle 59 x 15 stretched.
        EXPECT_EQ(source(items[0]), (std::vector<int>{c.srcX, 0, 59, 14})) << "state " << c.state;
        EXPECT_EQ(rect(items[0]), (std::vector<int>{0, 0, 59, 14}));
        EXPECT_EQ(source(items[4]), (std::vector<int>{c.srcX + 59, 14, 59, 15}));
        EXPECT_EQ(rect(items[4]), (std::vector<int>{59, 14, 59, 15}));
        // The last corner starts at 177 - 59 = 118 and 43 - 14 = 29.
        EXPECT_EQ(source(items[8]), (std::vector<int>{c.srcX + 118, 29, 59, 14}));
        const DrawItem& text = items[9];
        EXPECT_EQ(text.text, "一键安装");
        EXPECT_EQ(text.font, "微软雅黑");
        EXPECT_EQ(text.size, 28);
        EXPECT_FALSE(text.bold);
        EXPECT_EQ(text.colour, c.colour);
        // The caption's rectangle is one pixel higher than the 43-pixel button.
        EXPECT_EQ(rect(text), (std::vector<int>{0, c.textY, 177, 44}));
        EXPECT_EQ(text.hAlign, 1);
        EXPECT_EQ(text.vAlign, 1);
    }
    // Stretched wider: corners keep their size.
    b->setGeometry(10, 20, 300, 60);
    b->refresh();
    // The right corners start at 300 - 59 = 241, the bottom one at 60 - 14 = 46.
    EXPECT_EQ(rect(b->drawList()[2]), (std::vector<int>{241, 0, 59, 14}));
    EXPECT_EQ(rect(b->drawList()[8]), (std::vector<int>{241, 46, 59, 14}));
}

TEST(TextButton, ShowsOnlyItsCaptionWithoutPictureAndIsHitAnywhere)
{
    Tree t;
    auto* b = t.add(new TaviTextButton(0, 0, 89, 30, "res/btn.png", "浏览", 0x986800, 12, "simsun"));
    ASSERT_EQ(b->drawList().size(), 1u); // no provider yet
    t.host.attach(&t.root);
    ASSERT_EQ(b->drawList().size(), 1u); // the picture is missing
    EXPECT_EQ(b->drawList()[0].kind, DrawItem::Text);
    // With 0 returned for each pixel the button is still hit, so a click does not depend on the
    // picture's opacity.
    t.host.pixel = [](int, int) -> uint32_t { return 0; };
    EXPECT_TRUE(b->hitTest(3, 3));
    // Three frames of the button's own width, 3 x 89 = 267.
    t.host.sizes["res/btn.png"] = {267, 30};
    b->onProviderChanged(&t.host); // the frame shows from the next refresh with a provider
    EXPECT_EQ(b->drawList().size(), 10u);

    b->setText("下一步");
    EXPECT_EQ(b->text(), "下一步");
    // The caption is drawn over the frame and so stays last; setText updates it without a separate
    // refresh.
    EXPECT_EQ(b->drawList().back().text, "下一步");
}

} // namespace
