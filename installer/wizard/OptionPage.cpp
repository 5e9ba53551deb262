#include "installer/wizard/OptionPage.h"

#include "installer/setup/InstallManager.h"
#include "installer/setup/InstallPath.h"
#include "installer/setup/InstallPathCheck.h"
#include "installer/wizard/DoubleText.h"
#include "installer/wizard/OptionSwitches.h"
#include "installer/wizard/TypedFolder.h"
#include "platform/TextConversion.h"
#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviCheckBox.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviTextBox.h"
#include "toolkit/TaviTextButton.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/TaviWidgetImpl.h"

#include <io.h>

#include <cstring>

namespace {

constexpr COLORREF kRed = 0xFF;
constexpr COLORREF kButtonText = 0x986800;
constexpr COLORREF kGrey = 0x999999;
constexpr const char* kFreeSpace = "可用磁盘空间：";
constexpr const char* kInvalidFolder = "该目录为无效路径，请重新选择其他路径";
constexpr const char* kTooLong = "该目录路径过长，请重新选择其他路径";
constexpr const char* kTooLittleSpace = "可用磁盘空间不足，请重新选择其他路径";

TaviTextField* label(const char* text, int x, int y, int w, COLORREF colour)
{
    return new TaviTextField(text, x, y, w, 20, 12, colour, 0, 0, "simsun");
}

TaviTextButton* button(int x, int y, const char* text)
{
    return new TaviTextButton(x, y, 89, 30, "res/btn.png", text, kButtonText, 12, "simsun");
}

} // namespace

class OptionPage::Impl : public TaviActionListener {
public:
    Impl(OptionPage* p, TaviActionListener* l) : page(p), listener(l) {}

    void initUI();
    void createCheckBoxes();
    void actionPerformed(const char* command) override;
    void onPathEdit(WORD code, HWND control);
    void addOptionParams();
    void addMergeTasks();
    void resetCheckBoxes();
    // The configuration's folder name, code page 936 text read in the
    // thread's code page (the entry has set it).
    static std::wstring installFolder()
    {
        return ansiToWide(InstallManager::instance().getConfig().installFolder.c_str());
    }
    void setLabel(TaviTextField* field, const std::string& text)
    {
        field->setText(text.c_str(), false, false);
        field->impl().invalidate();
    }
    void warn(const char* text)
    {
        setLabel(warningLabel, text);
        warningLabel->setVisible(true);
        nextButton->setState(ButtonDisabled);
    }

    OptionPage* page;
    TaviActionListener* listener;
    TaviTextField* freeSpaceLabel = nullptr;
    TaviTextField* neededSpaceLabel = nullptr;
    TaviTextField* warningLabel = nullptr;
    TaviTextBox* pathBox = nullptr;
    TaviTextButton* previousButton = nullptr;
    TaviTextButton* nextButton = nullptr;
    TaviTextButton* browseButton = nullptr;
    std::vector<TaviCheckBox*> checkBoxes; // children of the page
};

void OptionPage::Impl::initUI()
{
    InstallManager& manager = InstallManager::instance();
    const IMConfig& config = manager.getConfig();
    const std::wstring installPath = manager.getInstallPath();

    warningLabel = label("warnings", 131, 169, 300, kRed);
    pathBox = new TaviTextBox(page, installPath.c_str());
    browseButton = button(449, 187, "浏览");
    previousButton = button(473, 420, "上一步");
    nextButton = button(563, 420, "下一步");
    const int rowY = pathBox->y() + 40;
    neededSpaceLabel = label(("所需磁盘空间：" + streamDouble(config.neededSpace) + " MB").c_str(), pathBox->x(),
                             rowY, 160, kGrey);
    freeSpaceLabel = label(kFreeSpace, neededSpaceLabel->x() + 170, rowY, 140, kGrey);
    const std::wstring root = installPath.empty() ? std::wstring() : installPath.substr(0, 1) + L":";
    setLabel(freeSpaceLabel, kFreeSpace + streamDouble(getFreeSpaceGB(root.c_str())) + " GB");

    nextButton->setActionCommand("btnNext", listener);
    previousButton->setActionCommand("btnPrevious", listener);
    browseButton->setActionCommand("btnBrowse", this);
    warningLabel->setVisible(false);

    TaviWidget::Impl& r = page->impl();
    for (TaviWidget* w : std::initializer_list<TaviWidget*>{previousButton, nextButton, neededSpaceLabel,
                                                            freeSpaceLabel, browseButton, warningLabel})
        r.addChild(w, static_cast<int>(page->children().size()));
    createCheckBoxes();
}

void OptionPage::Impl::createCheckBoxes()
{
    const std::vector<IMOptions>& options = InstallManager::instance().getConfig().options;
    const int count = static_cast<int>(options.size());
    const int top = neededSpaceLabel->y() + neededSpaceLabel->height() + 10;
    for (int i = 0; i < count; ++i) {
        const IMOptions& option = options[static_cast<size_t>(i)];
        const BoxPlace place = optionBoxPlace(i, count, pathBox->x(), top);
        auto* box = new TaviCheckBox(place.x, place.y, option.name.c_str(), option.desc.c_str());
        if (option.checked)
            box->setChecked(true);
        box->setActionCommand(option.name.c_str(), this);
        checkBoxes.push_back(box);
        page->impl().addChild(box, static_cast<int>(page->children().size()));
    }
}

void OptionPage::Impl::actionPerformed(const char* command)
{
    if (!command || std::strcmp(command, "btnBrowse") != 0)
        return;
    std::wstring chosen;
    TaviGUISPWnd* host = dynamic_cast<TaviGUISPWnd*>(page->root()->provider());
    if (!browseForFolder(host ? host->handle() : nullptr, chosen) || chosen.empty())
        return;
    InstallManager& manager = InstallManager::instance();
    manager.setInstallPath(installPathFromBrowsed(chosen, installFolder()));
    // The edit reports the change, and the edit check runs on the new text.
    pathBox->setText(manager.getInstallPath().c_str());
}

void OptionPage::Impl::onPathEdit(WORD code, HWND control)
{
    if (!pathBox || code != EN_CHANGE || !control || control != pathBox->editWindow())
        return;
    const std::wstring text = pathBox->text();
    if (text.empty())
        return;
    const TypedFolder folder = parseTypedFolder(text);
    if (folder.forbiddenCharacter || !folder.onDrive || folder.root.empty() || _waccess(folder.root.c_str(), 0) != 0) {
        warn(kInvalidFolder);
        page->impl().invalidate();
        return;
    }
    // The game's files must fit below the folder, which is bounded as a
    // "/path" is.
    const std::wstring path = folder.appendInstallFolder ? text + L"\\" + installFolder() : text;
    if (checkInstallPath(path) == InstallPathProblem::TooLong) {
        warn(kTooLong);
        page->impl().invalidate();
        return;
    }
    InstallManager& manager = InstallManager::instance();
    const IMConfig& config = manager.getConfig();
    manager.setInstallPath(path);

    const double free = getFreeSpaceGB(folder.root.c_str());
    if (config.neededSpace > free * 1024) {
        warn(kTooLittleSpace);
    } else {
        nextButton->setState(ButtonNormal);
        warningLabel->setVisible(false);
    }
    page->impl().invalidate();
    setLabel(freeSpaceLabel, kFreeSpace + streamDouble(free) + "GB");
}

void OptionPage::Impl::addOptionParams()
{
    const std::vector<IMOptions>& options = InstallManager::instance().getConfig().options;
    for (size_t i = 0; i < checkBoxes.size() && i < options.size(); ++i)
        if (options[i].type == "option")
            InstallManager::instance().addSetupParam(checkBoxes[i]->name(), checkBoxes[i]->isChecked());
}

void OptionPage::Impl::addMergeTasks()
{
    InstallManager& manager = InstallManager::instance();
    const IMConfig& config = manager.getConfig();
    std::vector<TaskChoice> tasks;
    for (size_t i = 0; i < checkBoxes.size() && i < config.options.size(); ++i)
        if (config.options[i].type == "task")
            tasks.push_back({config.options[i].name, checkBoxes[i]->isChecked()});
    manager.setExtraSetupParams(manager.getExtraSetupParams() + mergeTasksSwitch(tasks, config.runAfterInstall));
}

void OptionPage::Impl::resetCheckBoxes()
{
    const std::vector<IMOptions>& options = InstallManager::instance().getConfig().options;
    for (size_t i = 0; i < checkBoxes.size() && i < options.size(); ++i)
        checkBoxes[i]->setChecked(options[i].checked);
}

OptionPage::OptionPage(TaviActionListener* listener, int width, int height)
    : Panel(0, width, height), impl_(std::make_unique<Impl>(this, listener))
{
    impl_->initUI();
    impl().invalidate();
}

OptionPage::~OptionPage() = default;

void OptionPage::setVisible(bool visible)
{
    TaviWidget::setVisible(visible);
    if (impl_->pathBox)
        impl_->pathBox->setVisible(visible);
}

void OptionPage::onPathEdit(WORD code, HWND control)
{
    impl_->onPathEdit(code, control);
}

void OptionPage::addOptionParams()
{
    impl_->addOptionParams();
}

void OptionPage::addMergeTasks()
{
    impl_->addMergeTasks();
}

void OptionPage::resetCheckBoxes()
{
    impl_->resetCheckBoxes();
}

TaviButton* OptionPage::nextButton() const { return impl_->nextButton; }
TaviButton* OptionPage::previousButton() const { return impl_->previousButton; }
TaviButton* OptionPage::browseButton() const { return impl_->browseButton; }
TaviTextBox* OptionPage::pathBox() const { return impl_->pathBox; }
TaviTextField* OptionPage::warningLabel() const { return impl_->warningLabel; }
TaviTextField* OptionPage::freeSpaceLabel() const { return impl_->freeSpaceLabel; }
TaviTextField* OptionPage::neededSpaceLabel() const { return impl_->neededSpaceLabel; }
const std::vector<TaviCheckBox*>& OptionPage::checkBoxes() const { return impl_->checkBoxes; }
