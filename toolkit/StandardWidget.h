// The installer's skinned top-level frame: a borderless 660 x 480 layered
// window with a background picture, a thin border, minimise and close
// buttons in the top right corner, a 140-pixel caption band to drag it by,
// an exit confirmation on the close button and cascade placement. It is a
// popup: the PopUpRegistry owns it. Subclasses add their children after
// the frame's own (minimise, close, border) and then call createWindow.
// UI thread only.
#pragma once

#include "toolkit/TaviPopUp.h"

#include <memory>
#include <string>

class TaviActionListener;
class TaviButton;
class TaviGUISPWnd;

class StandardWidget : public TaviPopUp {
public:
    // Placed on the screen (centred, then cascaded), with its buttons and
    // border laid out; no window yet.
    explicit StandardWidget(const char* title);
    // Closes the window without calling back, resets the cascade offset and
    // logs "StandardWidget <name> dectructed.".
    ~StandardWidget() override;

    void refresh() override;
    // The set-cursor query in the 4-pixel border band is answered here, so
    // that no widget sets a cursor there.
    bool dispatchMouse(MouseEventType type, int x, int y, unsigned keys) override;
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override;
    // HTCAPTION over empty background in the top 140 pixels, else HTCLIENT.
    int ncHitTest(int x, int y) override;
    // False while the close button is disabled; otherwise hides the frame.
    bool canClose() override;
    // Sets the minimum tracking size; never marks a message handled.
    LRESULT onWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void show() override;

    // Asks "真的要退出安装吗？" and closes on OK; with the close button
    // disabled it closes nothing.
    virtual void requestClose();
    virtual bool isMaximized() const;
    virtual bool isMinimized() const;
    // Refills the frame's draw list with "res/bg.jpg" and the colour under
    // it; nothing without a window.
    virtual void paintBackground();

    // Creates the host window (replacing an earlier one) with rounded
    // corners and a minimise box.
    void createWindow();
    std::string title() const;
    // A disabled close button refuses every close, from the button or the system.
    void setCloseEnabled(bool enabled);
    // Null before createWindow.
    TaviGUISPWnd* hostWindow() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A button showing a horizontal three-frame strip (normal, hover, pressed)
// at (x, 0), a third of the picture wide, reporting command to listener.
TaviButton* makeStripButton(const char* name, const char* picture, int x, const char* command,
                            TaviActionListener* listener);
