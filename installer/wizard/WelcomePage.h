// The wizard's first page: the one-key install under the default path, the
// custom install that leads to the option page, the licence agreement (a
// check box and a link to the licence page), the character picture and the
// configured welcome text as a large title. The two install buttons report
// to the install listener; the check box and the link are the page's own.
// UI thread only.
#pragma once

#include "toolkit/Panel.h"

#include <memory>

namespace Gdiplus {
class GpBitmap;
} // namespace Gdiplus

class TaviActionListener;
class TaviButton;
class TaviCheckBox;

class WelcomePage : public Panel {
public:
    // Covers the main window from (0, 0). installListener (not owned) gets
    // "btnOneKeyInstall" and "btnCustomInstall".
    WelcomePage(int width, int height, TaviActionListener* installListener);
    ~WelcomePage() override;

    // Puts the licence box last among the children.
    void onParentChanged() override;
    // Draws the title; it is rendered at the first paint and kept.
    void onPaintEnd(HDC dc, int x, int y, int w, int h) override;

    // The main window's Enter key presses the one-key button only while it is enabled.
    TaviButton* oneKeyButton() const;
    TaviButton* customInstallButton() const;
    TaviCheckBox* licenceBox() const;
    // 32bppPARGB, 34 pixels per wide character of the welcome text (its
    // terminating zero counted) by 32; null before the first paint.
    Gdiplus::GpBitmap* titleBitmap() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
