/*
 * Shows one frame of a picture strip for a numeric state and turns mouse events into state changes
 * and a listener call. Mouse input runs from onMouse through setState, which rebuilds the draw
 * list and asks for a repaint, and a release of a pressed button goes on to click. Two timers
 * report to the same Impl::onEvent: one ends the lock that follows a click, the other swaps the
 * flash frames. Both share the state and the lockHoldsState flag with setState, so the order of
 * steps inside click matters.
 */
#include "toolkit/TaviButton.h"

#include "toolkit/Event.h"
#include "toolkit/TaviGUIServiceProvider.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Timer.h"

#include <cstring>

namespace {

constexpr unsigned kFlashPeriodMs = 600;

} // namespace

class TaviButton::Impl : public EventListener {
public:
    Impl(TaviButton* o, const char* pic, int frames)
        : owner(o), picture(pic ? pic : ""), frameCount(frames), minClickTimer("minClickTimer"),
          flashTimer("flashTimer")
    {
    }

    void onEvent(const char* sourceName, const char* eventName, intptr_t, intptr_t) override
    {
        if (std::strcmp(eventName, "timeout") != 0)
            return;
        // Both timers deliver here and only their names tell them apart, so these strings must
        // match the ones given in the constructor.
        if (std::strcmp(sourceName, "minClickTimer") == 0) {
            // Stopped on its first timeout, so each click locks once.
            minClickTimer.stop();
            // Only the lock's own disable is undone: a caller that disabled
            // or re-enabled the button meanwhile keeps its say.
            if (lockHoldsState) {
                lockHoldsState = false;
                owner->setState(ButtonNormal);
            }
        } else if (std::strcmp(sourceName, "flashTimer") == 0) {
            flashStep();
        }
    }

    // With 3 frames, state 2 gives frame 2 but state 3 gives frame 0.
    int frameFor(ButtonState s) const { return s >= 0 && s < frameCount ? s : 0; }

    void drawFrame(int frame)
    {
        TaviWidget::Impl& w = owner->impl();
        const int width = owner->width(), height = owner->height();
        // The source offset is counted in button widths: frame 2 of a button 80 wide starts at
        // column 160.
        w.addPictureRect(picture.c_str(), 0, 0, width, height, frame * width, 0, width, height);
    }

    // Swaps the draw list without touching the state, so hit tests still read the state's own
    // frame. A state change during a flash shows until the next step.
    void flashStep()
    {
        owner->impl().clearDrawList();
        int frame;
        if (flashPhase == 0) {
            flashPhase = 1;
            frame = flashFrameA;
        } else {
            flashPhase = 0;
            frame = flashFrameB;
        }
        drawFrame(frame);
        owner->impl().invalidate();
    }

    // Sets the state directly because setState returns early when it is already normal, which
    // would leave the last flash frame showing.
    void stopFlashing()
    {
        flashTimer.stop();
        flashing = false;
        state = ButtonNormal;
        lockHoldsState = false;
        owner->refresh();
        owner->impl().invalidate();
    }

    TaviButton* owner;
    std::string picture;
    int frameCount;
    ButtonState state = ButtonNormal;
    TaviActionListener* listener = nullptr;
    std::string command;
    bool pixelHitTest = true;
    int minClickInterval = 0;
    Timer minClickTimer;
    int flashPhase = 0;
    int flashFrameA = 0, flashFrameB = 0;
    bool stopFlashOnClick = false;
    bool flashing = false;
    Timer flashTimer;
    // True while the state 3 shown is the one the click lock set.
    bool lockHoldsState = false;
    bool clickBeforeHover = false;
};

TaviButton::TaviButton(const char* name, const char* picture, int x, int y, int w, int h, int frameCount)
    : TaviWidget(name), impl_(std::make_unique<Impl>(this, picture, frameCount))
{
    setGeometry(x, y, w, h);
    // A virtual call in a constructor reaches only this class's refresh, so a derived class has to
    // draw its own additions later.
    refresh();
}

TaviButton::~TaviButton() = default;

void TaviButton::refresh()
{
    impl().clearDrawList();
    if (!impl_->picture.empty())
        impl_->drawFrame(impl_->frameFor(impl_->state));
}

bool TaviButton::onMouse(MouseEventType type, int x, int y, unsigned keys)
{
    TaviWidget::onMouse(type, x, y, keys);
    const ButtonState s = impl_->state;
    switch (type) {
    case MouseLeave:
        if (s != ButtonDisabled)
            setState(ButtonNormal);
        break;
    case MouseMove:
        // A pressed button ignores moves, so it stays pressed until the release or until the mouse
        // leaves.
        if (s != ButtonPressed && s != ButtonDisabled)
            setState(hitTest(x, y) ? ButtonHover : ButtonNormal);
        break;
    case MouseLeftDown:
    case MouseLeftDoubleClick:
        if (s != ButtonDisabled && hitTest(x, y))
            setState(ButtonPressed);
        break;
    case MouseLeftUp:
        if (s != ButtonPressed)
            break;
        // In this order the button is used again after the listener returns, so the listener must
        // not end it. The state is read afresh because click may have locked the button.
        if (impl_->clickBeforeHover) {
            click();
            if (impl_->state != ButtonDisabled)
                setState(ButtonHover);
        } else {
            // The listener may end this button: nothing of it is touched afterwards.
            setState(ButtonHover);
            click();
        }
        break;
    default:
        break;
    }
    return true;
}

bool TaviButton::hitTest(int x, int y) const
{
    const int w = width(), h = height();
    if (x < 0 || x >= w || y < 0 || y >= h)
        return false;
    if (!impl_->pixelHitTest)
        return true;
    TaviGUIServiceProvider* host = const_cast<TaviButton*>(this)->root()->provider();
    if (!host || impl_->picture.empty())
        return true;
    // With w 80 and state 1, x 5 reads strip column 85; the top byte of the pixel is its alpha.
    const int frame = impl_->frameFor(impl_->state);
    // A missing picture or an unreadable pixel reads as opaque.
    return (host->picturePixel(impl_->picture.c_str(), frame * w + x, y) >> 24) != 0;
}

void TaviButton::setActionCommand(const char* command, TaviActionListener* listener)
{
    impl_->command = command ? command : "";
    impl_->listener = listener;
}

void TaviButton::setState(ButtonState state)
{
    // Cleared before the early return: a caller that sets 3 during a lock changes nothing visible,
    // yet takes the state over from the timer.
    impl_->lockHoldsState = false;
    if (state == impl_->state)
        return;
    impl_->state = state;
    refresh();
    impl().invalidate();
}

// Does not look at the state first, so a call from code reaches the listener even while the button
// is disabled.
void TaviButton::click()
{
    Impl& r = *impl_;
    // A flash that stops on click is stopped before the lock disables the
    // button, so that stopping it does not undo the lock.
    if (r.flashing && r.stopFlashOnClick)
        r.stopFlashing();
    if (r.minClickInterval > 0) {
        r.minClickTimer.events().subscribe(&r);
        r.minClickTimer.start(static_cast<unsigned>(r.minClickInterval));
        // A button someone had disabled before the click stays theirs.
        const bool disabledBefore = r.state == ButtonDisabled && !r.lockHoldsState;
        setState(ButtonDisabled);
        // Set after setState, which clears it. From normal with an interval of 500, the state
        // becomes 3 and the flag true, and the timeout brings back 0.
        r.lockHoldsState = !disabledBefore;
    }
    if (r.listener)
        r.listener->actionPerformed(r.command.c_str());
}

void TaviButton::setPixelHitTest(bool on)
{
    impl_->pixelHitTest = on;
}

void TaviButton::setMinClickInterval(int ms)
{
    impl_->minClickInterval = ms > 0 ? ms : 0;
}

// Draws nothing itself: the first timeout shows frameA and the next frameB. The frames bypass
// frameFor, so they must exist in the strip.
void TaviButton::startFlash(int frameA, int frameB, bool stopOnClick)
{
    Impl& r = *impl_;
    r.flashFrameA = frameA;
    r.flashFrameB = frameB;
    r.stopFlashOnClick = stopOnClick;
    r.flashPhase = 0;
    r.flashing = true;
    r.flashTimer.events().subscribe(&r);
    r.flashTimer.start(kFlashPeriodMs);
}

void TaviButton::stopFlash()
{
    impl_->stopFlashing();
}

void TaviButton::setText(const char*) {}

std::string TaviButton::text()
{
    return "";
}

ButtonState TaviButton::state() const { return impl_->state; }
bool TaviButton::isFlashing() const { return impl_->flashing; }
const std::string& TaviButton::picture() const { return impl_->picture; }
int TaviButton::frameCount() const { return impl_->frameCount; }

void TaviButton::setClickBeforeHover(bool on)
{
    impl_->clickBeforeHover = on;
}
