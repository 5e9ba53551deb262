// The wizard's plain widgets on the real skin: the panel lets clicks through
// where it has no child, the progress bar cuts its fill by the numbers it is
// given, whatever they are, and the steps panel lays out its labels and
// moves the bold one without ever leaving its three steps.
#include "RecordingProvider.h"

#include "toolkit/Panel.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/StepsPanel.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/TaviWidgetImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Takes every mouse event by returning true, but logs only left presses, with the coordinates as
// they arrive, relative to the probe. The log is held by reference so that several probes write
// into one sequence; it must outlive them.
class Probe : public TaviWidget {
public:
    Probe(const char* name, Log& log, int x, int y, int w, int h) : TaviWidget(name), log_(log)
    {
        setGeometry(x, y, w, h);
    }
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override
    {
        TaviWidget::onMouse(type, x, y, keys);
        if (type == MouseLeftDown)
            log_.push_back(std::string(name()) + " " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }

private:
    Log& log_;
};

// Appends the child behind its existing siblings in the list and returns it with its own type, so
// that a test can go on calling members of the derived class.
template <typename W>
W* add(TaviWidget* parent, W* child)
{
    parent->impl().addChild(child, static_cast<int>(parent->children().size()));
    return child;
}

TEST(Panel, TakesThePointOnlyWhereAChildTakesIt)
{
    Log log;
    TaviWidget frame("frame");
    frame.setGeometry(0, 0, 660, 480);
    add(&frame, new Probe("behind", log, 0, 0, 660, 480));
    auto* panel = add(&frame, new Panel(100, 660, 300));
    EXPECT_EQ(panel->x(), 0);
    EXPECT_EQ(panel->y(), 100);
    EXPECT_STREQ(panel->name(), "Panel");
    add(panel, new Probe("button", log, 50, 20, 80, 30));
    auto* off = add(panel, new Probe("off", log, 300, 20, 80, 30));
    // The disabled and the hidden probe each cover one of the points tested below, (310, 25) and
    // (510, 25), so a hit there would mean the panel ignored the child's state.
    off->setEnabled(false);
    auto* hidden = add(panel, new Probe("hidden", log, 500, 20, 80, 30));
    hidden->setVisible(false);
    // A child outside the panel's rectangle still counts.
    add(panel, new Probe("below", log, 50, 320, 80, 30));

    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{60, 25, true},  {10, 10, false}, {310, 25, false}, {510, 25, false},
                 {60, 330, true}, {60, -5, false}};
    // Points are relative to the panel. (60, 330) lies below its height of 300 but inside the
    // child at y 320 to 349, so it hits; (60, -5) touches no child.
    for (const Case& c : cases)
        EXPECT_EQ(panel->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    panel->setEnabled(false);
    EXPECT_TRUE(panel->hitTest(60, 25)) << "the panel's own enabled flag is not read";
    panel->setEnabled(true);

    // Routed from the frame: empty panel area reaches the widget behind it.
    frame.dispatchMouse(MouseLeftDown, 20, 120, 0);
    // The press loses each parent's offset on its way down: (70, 130) in the frame is (70, 30) in
    // the panel at y 100, and (20, 10) in the button at (50, 20).
    frame.dispatchMouse(MouseLeftDown, 70, 130, 0);
    EXPECT_EQ(log, (Log{"behind 20 120", "button 20 10"}));
}

struct Fill {
    bool present;
    int width;
};

// Reads the fill back from the bar's draw list, where item 0 is the track and item 1, if there is
// one, the filled part. A list with fewer than two items counts as no fill with width 0. The
// checks inside are EXPECTs, so a mismatch is reported and the caller still gets the width.
Fill fillOf(const ProgressBar& bar)
{
    const std::vector<DrawItem>& items = bar.drawList();
    if (items.size() < 2)
        return {false, 0};
    const DrawItem& f = items[1];
    EXPECT_EQ(f.kind, DrawItem::PicturePart);
    EXPECT_EQ(f.text, "res/progress.png");
    // Cut, not stretched: the source is the destination.
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.srcX, 0);
    EXPECT_EQ(f.srcY, 0);
    EXPECT_EQ(f.srcW, f.w);
    EXPECT_EQ(f.srcH, f.h);
    EXPECT_EQ(f.h, bar.height());
    return {true, f.w};
}

TEST(ProgressBar, TakesTheTracksSizeAndStartsEmpty)
{
    ProgressBar bar(300);
    EXPECT_EQ(bar.x(), 39);
    EXPECT_EQ(bar.y(), 300);
    EXPECT_EQ(bar.width(), 577);
    EXPECT_EQ(bar.height(), 10);
    ASSERT_EQ(bar.drawList().size(), 1u);
    EXPECT_EQ(bar.drawList()[0].kind, DrawItem::Picture);
    EXPECT_EQ(bar.drawList()[0].text, "res/progressBg.png");
    EXPECT_EQ(bar.drawList()[0].x, 0);
    EXPECT_EQ(bar.drawList()[0].y, 0);
}

TEST(ProgressBar, FillFollowsTheNumbersAndBadOnesGiveNoneOrAll)
{
    // The fill is the track's width times done over total, rounded down: 577 * 500 / 1000 = 288.5
    // gives 288. A total of zero or less gives no fill, and so does a negative done; a done above
    // the total stops at 577.
    struct Case {
        int total, done;
        Fill fill;
    } cases[] = {
        {1000, 500, {true, 288}}, {1000, 0, {false, 0}},    {1000, 1000, {true, 577}},
        {0, 0, {false, 0}},       {0, 700, {false, 0}},     {-5, 3, {false, 0}},
        {100, -1, {false, 0}},    {100, 250, {true, 577}},  {1, 1, {true, 577}},
    };
    ProgressBar bar(300);
    for (const Case& c : cases) {
        bar.setProgress(c.total, c.done);
        const Fill f = fillOf(bar);
        EXPECT_EQ(f.present, c.fill.present) << c.total << " " << c.done;
        EXPECT_EQ(f.width, c.fill.width) << c.total << " " << c.done;
        EXPECT_EQ(bar.drawList()[0].text, "res/progressBg.png");
        // The getters return the numbers as given; only the drawn fill is limited, so 250 of 100
        // still reads back as 250.
        EXPECT_EQ(bar.total(), c.total);
        EXPECT_EQ(bar.done(), c.done);
    }
}

TEST(ProgressBar, SetProgressRepaintsTheBarsRectangle)
{
    RecordingProvider host;
    TaviWidget root("root");
    root.setGeometry(0, 0, 660, 480);
    host.attach(&root);
    auto* bar = add(&root, new ProgressBar(300));
    bar->setProgress(10, 5);
    // Attaching the root and adding the bar must not be recorded as repaints; the single rectangle
    // comes from setProgress.
    ASSERT_EQ(host.invalidated.size(), 1u);
    EXPECT_EQ(host.invalidated[0], (WidgetRect{39, 300, 577, 10}));
    EXPECT_EQ(fillOf(*bar).width, 288);
}

// Which labels are bold, in step order.
std::vector<bool> boldSteps(const StepsPanel& steps)
{
    std::vector<bool> bold;
    for (int i = 0; i < steps.stepCount(); ++i) {
        const TaviTextField* label = steps.stepLabel(i);
        bold.push_back(label->isHighlighted());
        // Compares the flag with the item really drawn, so a label whose flag changed without its
        // draw list being rebuilt fails here.
        EXPECT_EQ(label->drawList().size(), 1u);
        EXPECT_EQ(label->drawList()[0].bold, label->isHighlighted());
    }
    return bold;
}

TEST(StepsPanel, TheMainWindowsStepsLieWhereTheBreadcrumbExpectsThem)
{
    const std::string names[3] = {"欢迎", "下载安装", "完成"};
    StepsPanel steps(names, 660);
    EXPECT_EQ((std::vector<int>{steps.x(), steps.y(), steps.width(), steps.height()}),
              (std::vector<int>{0, 30, 660, 30}));
    // Each label starts 5 pixels after the end of the one before: 512 + 26 + 5 = 543, then 543 + 6
    // + 5 = 554. The ">" separators are children of their own, so three steps make five labels.
    struct Label {
        const char* text;
        int x, w;
    } expected[] = {{"欢迎", 512, 26}, {">", 543, 6}, {"下载安装", 554, 52}, {">", 611, 6}, {"完成", 622, 26}};
    ASSERT_EQ(steps.children().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TaviWidget* label = steps.children()[i];
        EXPECT_STREQ(label->name(), expected[i].text);
        EXPECT_EQ((std::vector<int>{label->x(), label->y(), label->width(), label->height()}),
                  (std::vector<int>{expected[i].x, 40, expected[i].w, 14}));
        ASSERT_EQ(label->drawList().size(), 1u);
        const DrawItem& item = label->drawList()[0];
        EXPECT_EQ(item.text, expected[i].text);
        EXPECT_EQ(item.font, "simsun");
        EXPECT_EQ(item.size, 12);
        EXPECT_EQ(item.colour, 0xB25C00u);
        EXPECT_EQ(item.hAlign, 0);
        EXPECT_EQ(item.vAlign, 0);
        EXPECT_EQ(item.bold, i == 0);
    }
    // Step numbers skip the separators: step 1 is child 2.
    EXPECT_EQ(steps.stepLabel(1), steps.children()[2]);

    const std::string five[3] = {"abcde", "a", ""};
    StepsPanel other(five, 400);
    // The widths fit 13 pixels for a Chinese character and half of that for an ASCII one, rounded
    // down over the whole text: 5 * 6.5 = 32.5 gives 32. An empty name gets width 0.
    EXPECT_EQ(other.stepLabel(0)->width(), 32);
    // The 11 is the separator's 6 pixels plus the 5-pixel gap after it.
    EXPECT_EQ(other.stepLabel(1)->x(), 512 + 32 + 5 + 11);
    EXPECT_EQ(other.stepLabel(2)->width(), 0);
}

TEST(StepsPanel, NextAndPreviousMoveTheBoldStepAndStopAtBothEnds)
{
    const std::string names[3] = {"欢迎", "下载安装", "完成"};
    StepsPanel steps(names, 660);
    // The moves run one after another on the same panel, so each row starts from the state the row
    // above left, and their order matters. Going on past the last step is tried twice: if the
    // extra calls were counted, the following previous() would not reach step 1 at once.
    struct Move {
        bool forward;
        int current;
        std::vector<bool> bold;
    } moves[] = {
        {false, 0, {true, false, false}}, // previous at the first step: nothing
        {true, 1, {false, true, false}},
        {true, 2, {false, false, true}},
        {true, 2, {false, false, true}},  // next past the last step: nothing
        {true, 2, {false, false, true}},
        {false, 1, {false, true, false}},
        {false, 0, {true, false, false}},
        {false, 0, {true, false, false}},
    };
    EXPECT_EQ(boldSteps(steps), (std::vector<bool>{true, false, false}));
    for (size_t i = 0; i < sizeof moves / sizeof moves[0]; ++i) {
        SCOPED_TRACE(i);
        if (moves[i].forward)
            steps.next();
        else
            steps.previous();
        EXPECT_EQ(steps.currentStep(), moves[i].current);
        EXPECT_EQ(boldSteps(steps), moves[i].bold);
    }
}

} // namespace
