// A standard frame in a program without the skin: nothing fails, the
// buttons are 0 wide and the missing background reads as opaque white.
#include "support/MessagePump.h"

#include "toolkit/GdiHolders.h"
#include "toolkit/StandardWidget.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Builds a frame, checks its draw list, then reads pixels back from the window's buffer to see
// that the list was really painted.
TEST(BareFrame, WithoutPicturesTheFrameIsWhiteAndItsButtonsHaveNoWidth)
{
    // The class must exist before createWindow can make a window of it.
    registerWindowClass(GetModuleHandleA(nullptr));
    auto frame = std::make_unique<StandardWidget>("bare");
    frame->createWindow();
    ASSERT_TRUE(frame->hostWindow() && frame->hostWindow()->handle());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frame->children()[i]->width(), 0);
        EXPECT_EQ(frame->children()[i]->height(), 0);
    }
    const std::vector<DrawItem>& bg = frame->drawList();
    // The fill starts where the picture ends: with none, at row 0 for all 480 rows.
    ASSERT_EQ(bg.size(), 3u);
    EXPECT_EQ(bg[1].kind, DrawItem::FillRect);
    EXPECT_EQ((std::vector<int>{bg[1].x, bg[1].y, bg[1].w, bg[1].h}), (std::vector<int>{0, 0, 660, 480}));
    EXPECT_EQ(bg[1].colour, 0xFFFFFFu);

    simpleGUI::MemoryDC dc(CreateCompatibleDC(nullptr));
    // The old object goes back before the frame is deleted, so the buffer bitmap is no longer
    // selected in this DC.
    HGDIOBJ old = SelectObject(dc.get(), frame->hostWindow()->backBuffer());
    EXPECT_EQ(GetPixel(dc.get(), 300, 200), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(255, 255, 255)) << "no border picture either";
    SelectObject(dc.get(), old);
    frame.reset();
    pumpFor(0);
}

} // namespace
