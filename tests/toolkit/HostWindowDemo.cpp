// A small widget tree in a real host window over a green backdrop window,
// for the screenshot test: it logs the clicks that reach the backdrop and the
// button to the file named first, and ends when the file named second
// appears (or after a minute).
#include "DemoSupport.h"

#include "toolkit/Event.h"
#include "toolkit/GdiHolders.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Timer.h"
#include "toolkit/Window.h"

#include <windows.h>
#include <windowsx.h>

#include <string>

namespace {

using demo::logLine;

class Backdrop : public simpleGUI::Window {
public:
    Backdrop()
    {
        // Never activated: a click on it must not raise it over the host window.
        CreateWindowExA(WS_EX_NOACTIVATE, kWindowClassName, "backdrop", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr,
                        simpleGUI::moduleInstance, static_cast<simpleGUI::Window*>(this));
    }
    LRESULT windowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_ERASEBKGND) {
            RECT rc;
            GetClientRect(hwnd_, &rc);
            simpleGUI::GdiObject green(CreateSolidBrush(RGB(0, 128, 0)));
            FillRect(reinterpret_cast<HDC>(w), &rc, static_cast<HBRUSH>(green.get()));
            return 1;
        }
        if (msg == WM_LBUTTONDOWN)
            logLine("backdrop:down " + std::to_string(GET_X_LPARAM(l)) + " " + std::to_string(GET_Y_LPARAM(l)));
        if (msg == WM_DESTROY)
            return 0; // the host window's end quits the loop
        return Window::windowProc(msg, w, l);
    }
};

class Button : public TaviWidget {
public:
    Button() : TaviWidget("btn")
    {
        setGeometry(20, 100, 80, 40);
        impl().addFillRect(RGB(200, 0, 0), 0, 0, 80, 40);
    }
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override
    {
        TaviWidget::onMouse(type, x, y, keys);
        if (type == MouseLeftDown || type == MouseLeftUp)
            logLine("btn:" + std::to_string(type) + " " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
};

class Root : public TaviWidget {
public:
    Root() : TaviWidget("demo")
    {
        setGeometry(100, 100, 240, 160);
    }
    void refresh() override
    {
        impl().clearDrawList();
        impl().addFillRect(RGB(255, 255, 255), 0, 0, width(), height());
        impl().addFillRect(RGB(255, 0, 255), 20, 20, 60, 40); // see-through hole
        impl().addPicture("PHOTO.JPG", 120, 20);
    }
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override
    {
        TaviWidget::onMouse(type, x, y, keys);
        if (type == MouseLeftDown)
            logLine("root:" + std::to_string(type) + " " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    void onDestroy() override {}
};

class StopWatch : public EventListener {
public:
    explicit StopWatch(const char* stopPath) : stop_(stopPath, 60000)
    {
        timer_.events().subscribe(this);
        timer_.start(100);
    }
    void onEvent(const char*, const char*, intptr_t, intptr_t) override
    {
        if (stop_.due()) {
            timer_.stop();
            PostQuitMessage(0);
        }
    }

private:
    demo::StopCheck stop_;
    Timer timer_{"stopTimer"};
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    demo::logPath = argv[1];
    registerWindowClass(GetModuleHandleA(nullptr));
    Backdrop backdrop;
    Root root;
    root.impl().addChild(new Button, 0);
    // Owned by the backdrop, so that it stays above it.
    TaviGUISPWnd host(backdrop.handle(), &root, false, false, false, true);
    StopWatch stop(argv[2]);
    logLine("ready");
    runMessageLoop();
    return 0;
}
