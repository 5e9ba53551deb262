// A clickable picture: shows one frame of a horizontal strip for its state,
// is hit only where the frame is not fully transparent, and reports clicks
// as an action command. It can lock itself for a while after each click and
// flash between two frames. Frame i of the strip lies at columns i * w to
// (i + 1) * w - 1, w and h being the button's own size. UI thread only.
#pragma once

#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviWidget.h"

#include <memory>
#include <string>

// 0 normal, 1 hover, 2 pressed, 3 disabled. The frame shown is the state's
// number when the strip has that many frames, else frame 0.
using ButtonState = int;
enum : int {
    ButtonNormal = 0,
    ButtonHover = 1,
    ButtonPressed = 2,
    ButtonDisabled = 3,
};

class TaviButton : public TaviWidget {
public:
    // picture may be null (no picture); the geometry is relative to the parent.
    TaviButton(const char* name, const char* picture, int x, int y, int w, int h, int frameCount);
    ~TaviButton() override;

    void refresh() override;
    // Hover, press and release; a press that leaves the button clicks nothing.
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override;
    // Inside the rectangle and, with pixel hit testing, over a pixel of the
    // current frame that is not fully transparent. The enabled flag is not read.
    bool hitTest(int x, int y) const override;

    // listener is not owned; command must not be null.
    virtual void setActionCommand(const char* command, TaviActionListener* listener);
    // Redraws and repaints when the state changes. Callers disable with 3 and enable with 0.
    virtual void setState(ButtonState state);
    // Locks, stops a flash that stops on click, then tells the listener.
    virtual void click();
    virtual void setPixelHitTest(bool on);
    // After each click the button stays disabled for ms; 0 or less: no lock.
    virtual void setMinClickInterval(int ms);
    // Alternates the two frames every 600 ms, leaving the state alone.
    virtual void startFlash(int frameA, int frameB, bool stopOnClick);
    // Back to state 0, drawn and repainted.
    virtual void stopFlash();
    // Text of the text-showing kinds; nothing and "" here.
    virtual void setText(const char* text);
    virtual std::string text();

    ButtonState state() const;
    bool isFlashing() const;
    const std::string& picture() const;
    int frameCount() const;

protected:
    // The check box reports the click before it shows hover on release.
    void setClickBeforeHover(bool on);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
