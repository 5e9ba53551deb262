// Where standard frames go on the screen and which zone of a frame a point
// lies in, free of windows.h for native tests.
#pragma once

constexpr int kFrameWidth = 660;
constexpr int kFrameHeight = 480;

// The process-wide cascade state: the size of the last placed frame and the
// offset of the next one from the centre.
struct FrameCascade {
    int lastW = 0, lastH = 0;
    int dx = 0, dy = 0;
};

struct FramePosition {
    int x, y;
};

// Centred on a screen of screenW x screenH, each further frame 28 right and
// 25 down; a frame that would reach the right or bottom edge goes to
// (28, 25) and the cascade goes on from there. Updates the state.
FramePosition placeFrame(int screenW, int screenH, FrameCascade& cascade);

// -1 left or top, 0 middle, 1 right or bottom.
struct FrameZone {
    int column = 0, row = 0;
    bool middle() const { return column == 0 && row == 0; }
};

// The 4-pixel band along each edge of the rectangle (0, 0, w, h); right and
// bottom win over left and top. A point outside, or any point of a
// maximised frame, is in the middle.
FrameZone frameHitZone(int x, int y, int w, int h, bool maximized);
