#include "installer/wizard/FinishPage.h"

#include "handles/KernelHandle.h"
#include "installer/process/RunEnd.h"
#include "installer/setup/InstallManager.h"
#include "platform/TextConversion.h"
#include "toolkit/Event.h"

#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviTextButton.h"
#include "toolkit/TaviWidgetImpl.h"

#include <windows.h>

#include <cstring>

std::wstring gameProgramPath(const std::wstring& installPath)
{
    std::wstring path = installPath;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path + L"Trolen.exe";
}

class FinishPage::Impl : public TaviActionListener, public EventListener {
public:
    explicit Impl(FinishPage* p) : page(p) {}

    void initUI();
    void actionPerformed(const char* command) override;
    void startGame();

    FinishPage* page;
    TaviTextButton* finishButton = nullptr;
};

void FinishPage::Impl::initUI()
{
    page->impl().addPicture("res/bg2.jpg", 0, 0);
    finishButton = new TaviTextButton(241, 406, 177, 43, "res/btnOneKeyInstall.png", "完成安装", 0xFFFFFF, 28,
                                      "微软雅黑");
    finishButton->setActionCommand("btnFinishInstall", this);
    page->impl().addChild(finishButton, static_cast<int>(page->children().size()));
}

void FinishPage::Impl::startGame()
{
    const std::wstring folder = InstallManager::instance().getInstallPath();
    const std::wstring program = gameProgramPath(folder);
    // The program is named apart from the command line, so that a folder
    // with blanks can never start another program on the way.
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        KernelHandle process(info.hProcess);
        KernelHandle thread(info.hThread);
        return;
    }
    // The player pressed a button that says the game starts: tell them it
    // did not, and which program it would have been. The run still ends 0,
    // the install itself succeeded.
    const std::wstring text = shownText("无法启动游戏：") + program;
    MessageBoxW(nullptr, text.c_str(), shownText(kStartGameCaption).c_str(), MB_OK | MB_ICONERROR);
}

void FinishPage::Impl::actionPerformed(const char* command)
{
    if (!command || std::strcmp(command, "btnFinishInstall") != 0)
        return;
    if (!InstallManager::instance().parentNotifyWindow())
        startGame();
    endRun(RunEnd::Finished);
}

FinishPage::FinishPage(int width, int height) : Panel(0, width, height), impl_(std::make_unique<Impl>(this))
{
    impl_->initUI();
}

FinishPage::~FinishPage() = default;

TaviButton* FinishPage::finishButton() const
{
    return impl_->finishButton;
}
