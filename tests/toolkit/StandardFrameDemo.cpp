// A standard frame with every stock widget, run the way the installer runs
// its main window (registered popup, message loop, popups deleted after the
// loop), for the screenshot test. It appends to the file named first:
// "ready X Y" once shown, "pos X Y" when the window moves, "text T" when the
// text box's text changes, "focus edit" when its edit control gets the
// keyboard, "hover frame" when the pointer rests on no widget, "action C"
// for the button, "exit N" at the end.
// It also stops when the file named second appears (or after 90 s).
#include "DemoSupport.h"
#include "WidgetTestSupport.h"

#include "platform/TextConversion.h"
#include "toolkit/Event.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Panel.h"
#include "toolkit/PopUpRegistry.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/StandardWidget.h"
#include "toolkit/StepsPanel.h"
#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviCheckBox.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviHyperlink.h"
#include "toolkit/TaviTextBox.h"
#include "toolkit/TaviTextButton.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Timer.h"
#include "toolkit/Window.h"

#include <windows.h>

#include <string>

namespace {

using demo::logLine;

class DemoFrame : public StandardWidget, public TaviActionListener {
public:
    DemoFrame() : StandardWidget("Ondrel 安装")
    {
        const std::string steps[3] = {"欢迎", "下载安装", "完成"};
        appendChild(this, new StepsPanel(steps, 660));
        auto* page = appendChild(this, new Panel(0, 660, 480));
        box = new TaviTextBox(page, L"");
        auto* next = appendChild(
            page, new TaviTextButton(285, 240, 89, 30, "res/btn.png", "下一步", RGB(51, 51, 51), 12, "微软雅黑"));
        next->setActionCommand("btnNext", this);
        auto* bar = appendChild(page, new ProgressBar(300));
        bar->setProgress(100, 60);
        appendChild(page, new TaviCheckBox(40, 411, "userLicense", "我已阅读并同意"));
        appendChild(page, new TaviHyperlink("用户许可协议"));
        createWindow();
    }
    void actionPerformed(const char* command) override { logLine(std::string("action ") + command); }

    TaviTextBox* box;
};

// Reports moves and typed text, and ends the run when told to.
class Watch : public EventListener {
public:
    Watch(DemoFrame* frame, const char* stopPath)
        : frame_(frame), window_(frame->hostWindow()->handle()), stop_(stopPath, 90000)
    {
        timer_.events().subscribe(this);
        timer_.start(100);
    }
    void onEvent(const char*, const char*, intptr_t, intptr_t) override
    {
        if (stop_.due()) {
            timer_.stop();
            PostQuitMessage(3);
            return;
        }
        if (!IsWindow(window_))
            return; // closed: the frame waits for its deletion
        RECT rc = {};
        GetWindowRect(window_, &rc);
        if (rc.left != x_ || rc.top != y_) {
            x_ = rc.left;
            y_ = rc.top;
            logLine("pos " + std::to_string(x_) + " " + std::to_string(y_));
        }
        const bool focused = GetFocus() && GetFocus() == frame_->box->editWindow();
        if (focused != focused_) {
            focused_ = focused;
            logLine(focused ? "focus edit" : "focus other");
        }
        const bool onFrame = TaviWidget::hoverWidget() == frame_;
        if (onFrame != onFrame_) {
            onFrame_ = onFrame;
            logLine(onFrame ? "hover frame" : "hover widget");
        }
        const std::string text = wideToAnsi(frame_->box->text().c_str());
        if (text != text_) {
            text_ = text;
            logLine("text " + text_);
        }
    }

private:
    DemoFrame* frame_;
    HWND window_;
    demo::StopCheck stop_;
    Timer timer_{"watchTimer"};
    int x_ = -100000, y_ = -100000;
    std::string text_;
    bool focused_ = false;
    bool onFrame_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    demo::logPath = argv[1];
    registerWindowClass(GetModuleHandleA(nullptr));
    auto* frame = new DemoFrame;
    PopUpRegistry& registry = PopUpRegistry::instance();
    frame->show();
    registry.popUps(0).insert(frame);
    RECT rc = {};
    GetWindowRect(frame->hostWindow()->handle(), &rc);
    int code;
    {
        Watch watch(frame, argv[2]);
        logLine("ready " + std::to_string(rc.left) + " " + std::to_string(rc.top));
        code = runMessageLoop();
    }
    registry.deletePending(registry.pendingPopUps());
    registry.deleteAllRegistered();
    logLine("exit " + std::to_string(code));
    return code;
}
