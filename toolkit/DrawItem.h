// One element of a widget's retained draw list, and the mouse and key event
// codes that the host hands to widgets.
#pragma once

#include <cstdint>
#include <string>

struct DrawItem {
    enum Kind : int32_t {
        Picture = 0,     // picture at natural size at (x, y)
        PicturePart = 1, // source part of a picture scaled into (x, y, w, h)
        FillRect = 3,
        Text = 4,
    };

    int32_t kind = FillRect;
    std::string text; // picture resource name (kinds 0, 1) or the text (kind 4)
    std::string font; // face name (kind 4)

    // Destination rectangle in the widget's coordinates; kind 0 reads x, y only.
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Pictures.
    int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int32_t flags = 0;
    // Text and rectangles.
    int32_t size = 0; // font height in pixels
    bool bold = false;
    uint32_t colour = 0; // COLORREF 0x00BBGGRR
    int32_t hAlign = 0;  // 0 left, 1 centre, 2 right
    int32_t vAlign = 0;  // 0 top with wrap, 1 centred single line, 2 bottom with wrap
    int32_t ellipsis = 0; // 0 end ellipsis
    bool underline = false;
};

// Coordinates travel in the receiving widget's own coordinates.
enum MouseEventType : int32_t {
    MouseEnter = 0,
    MouseLeave = 1,
    MouseMove = 2,
    MouseLeftDown = 3,
    MouseLeftUp = 4,
    MouseRightDown = 5,
    MouseRightUp = 6,
    MouseWheelTowardsUser = 7, // delta <= 0
    MouseWheelAway = 8,        // delta > 0
    MouseLeftDoubleClick = 9,
    MouseSetCursor = 10, // keys carry the hit-test code
};

enum KeyEventType : int32_t {
    KeyDown = 0, // WM_KEYDOWN
    KeyUp = 1,   // WM_KEYUP
    KeyChar = 2, // WM_CHAR
};
