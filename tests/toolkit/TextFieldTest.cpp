/*
 * Checks a text field's rectangle, draw item and highlight against a fake provider that measures a
 * fixed width per byte, so the expected sizes can be worked out by hand. A field sizes itself only
 * while its tree is attached to the provider, so it matters when a test attaches. The host is
 * declared before the root because it has to outlive it.
 */
#include "FakeSkinProvider.h"

#include "toolkit/TaviTextField.h"
#include "toolkit/TaviWidgetImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> geometry(const TaviWidget& w)
{
    return {w.x(), w.y(), w.width(), w.height()};
}

std::vector<int> textRect(const TaviWidget& w)
{
    // A missing item is recorded as a failure and then gives an empty vector, so the caller's
    // comparison fails instead of indexing an empty list.
    EXPECT_EQ(w.drawList().size(), 1u);
    if (w.drawList().empty())
        return {};
    const DrawItem& i = w.drawList()[0];
    return {i.x, i.y, i.w, i.h};
}

TaviTextField* field(const char* text)
{
    return new TaviTextField(text, 10, 20, 200, 30, 14, 0x123456, 2, 1, "simsun");
}

TEST(TextField, KeepsItsRectangleOrSizesItselfInsideAProviderTree)
{
    FakeSkinProvider host;
    TaviWidget root("root");
    TaviTextField* f = field("abc");
    root.impl().addChild(f, 0);
    EXPECT_STREQ(f->name(), "abc");
    const DrawItem& i = f->drawList()[0];
    EXPECT_EQ(i.text, "abc");
    EXPECT_EQ(i.font, "simsun");
    EXPECT_EQ(i.size, 14);
    EXPECT_EQ(i.colour, 0x123456u);
    EXPECT_EQ(i.hAlign, 2);
    EXPECT_EQ(i.vAlign, 1);
    EXPECT_FALSE(i.underline);

    // Asked to size itself without a provider: the construction size.
    f->setText("abcdef", true, true);
    EXPECT_EQ(geometry(*f), (std::vector<int>{10, 20, 200, 30}));
    EXPECT_TRUE(host.measured.empty());

    // Inside a provider tree the auto-sizing that was asked for takes effect.
    host.attach(&root);
    // Both flags given before attaching were remembered: six bytes at 6 pixels make 36, and one
    // line is 12 high.
    EXPECT_EQ(geometry(*f), (std::vector<int>{10, 20, 36, 12}));
    EXPECT_EQ(textRect(*f), (std::vector<int>{0, 0, 36, 12}));

    struct Case {
        const char* text;
        bool autoWidth, autoHeight;
        int w, h;
    };
    // The fake measures 6 pixels a byte, wrapping at a narrower bound.
    const std::string longText(40, 'x');
    // The cases run in order on one field: the first goes from 36 by 12 back to the construction
    // size. Forty bytes need 240 pixels, more than 200, so the third wraps to two lines of 12.
    // Auto width alone also fits the height, and a null text counts as empty.
    for (const Case& c : {Case{"abcdef", false, false, 200, 30}, Case{"abcdef", true, false, 36, 12},
                          Case{longText.c_str(), false, true, 200, 24},
                          Case{nullptr, false, false, 200, 30}}) {
        f->setText(c.text, c.autoWidth, c.autoHeight);
        EXPECT_EQ(geometry(*f), (std::vector<int>{10, 20, c.w, c.h}));
        EXPECT_EQ(textRect(*f), (std::vector<int>{0, 0, c.w, c.h}));
    }
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(f->drawList()[0].text, "");
}

TEST(TextField, HighlightRedrawsBoldOnceInTheConstructionRectangle)
{
    FakeSkinProvider host;
    TaviWidget root("root");
    host.attach(&root);
    TaviTextField* f = field("step");
    root.impl().addChild(f, 0);
    f->setText("step", true, false);
    f->setHighlight(true);
    ASSERT_EQ(f->drawList().size(), 1u);
    const DrawItem bold = f->drawList()[0];
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ((std::vector<int>{bold.x, bold.y, bold.w, bold.h, bold.hAlign, bold.vAlign}),
              (std::vector<int>{0, 0, 200, 30, 0, 0}));
    f->setHighlight(true); // a second time changes nothing
    ASSERT_EQ(f->drawList().size(), 1u);
    EXPECT_TRUE(f->drawList()[0].bold);
    // A later text keeps the highlight and measures in bold.
    f->setText("step", true, false);
    EXPECT_TRUE(f->drawList()[0].bold);
    // Four bytes take 28 pixels in bold, where plain text at 6 a byte would take 24.
    EXPECT_EQ(f->width(), 28);
    f->setHighlight(false);
    EXPECT_FALSE(f->drawList()[0].bold);
    EXPECT_FALSE(f->isHighlighted());
}

TEST(TextField, SetTextAcceptsItsOwnText)
{
    TaviTextField f("same", 0, 0, 10, 10, 12, 0, 0, 0, nullptr);
    // The argument may be the field's own buffer, so setText has to finish reading it before it
    // overwrites the stored text.
    f.setText(f.text().c_str(), false, false);
    EXPECT_EQ(f.text(), "same");
}

} // namespace
