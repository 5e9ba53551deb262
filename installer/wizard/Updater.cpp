#include "installer/wizard/Updater.h"

#include "installer/download/AsyncWinHttp.h"
#include "installer/download/DownloadReports.h"
#include "installer/download/PackageAnnouncement.h"
#include "installer/download/PackageDownload.h"
#include "installer/download/PackageVerification.h"
#include "installer/process/RunEnd.h"
#include "installer/setup/HeldFolder.h"
#include "installer/setup/SetupExtraction.h"
#include "installer/wizard/FinishPage.h"
#include "installer/wizard/InstallPage.h"
#include "installer/wizard/OptionPage.h"
#include "installer/wizard/ProgressText.h"
#include "installer/wizard/UpdaterImpl.h"
#include "installer/wizard/WelcomePage.h"
#include "platform/ShownText.h"
#include "platform/TextConversion.h"
#include "scripting/LuaScript.h"
#include "scripting/NotifyPayload.h"
#include "toolkit/DevLog.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Panel.h"
#include "toolkit/StepsPanel.h"
#include "toolkit/TaviButton.h"
#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviWidgetImpl.h"

#include <cstring>

namespace {

constexpr unsigned kExtractPollMs = 100;
constexpr unsigned kProgressCoalesceMs = 16;
constexpr int kMinTrackW = 100;
constexpr int kMinTrackH = 50;

bool is(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

bool enabled(const TaviButton* button)
{
    return button && button->state() != ButtonDisabled;
}

// A silent run was started by someone who waits for its exit code: after a
// failed update it ends instead of coming back as a visible wizard.
void endFailedUpdate()
{
    endRun(RunEnd::UpdateFailed, InstallManager::instance().getConfig().silentInstall);
}

} // namespace

Updater::Impl::Impl(Updater* o) : owner(o)
{
    installMode = MODE_ONE_KEY;
    initUI();
    extractTimer.events().subscribe(this);
    progressTimer.events().subscribe(this);
    InstallManager::instance().events().subscribe(this);
}

Updater::Impl::~Impl()
{
    verification.reset();
    // No report may reach a window that is going away.
    if (download) {
        download->init(nullptr, nullptr);
        download.reset();
    }
}

HWND Updater::Impl::window() const
{
    TaviGUISPWnd* host = owner->hostWindow();
    return host ? host->handle() : nullptr;
}

std::string Updater::Impl::notifyTitle() const
{
    return owner->title() + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

void Updater::Impl::initUI()
{
    InstallManager& manager = InstallManager::instance();
    const IMConfig& config = manager.getConfig();
    if (config.installerInRes) {
        devLog("extracting start...");
        manager.prepareEmbeddedSetup();
    }
    TaviWidget::Impl& tree = owner->impl();
    const int w = owner->width(), h = owner->height();
    auto append = [&](TaviWidget* child) { tree.addChild(child, static_cast<int>(owner->children().size())); };

    welcomePage = new WelcomePage(w, h, this);
    append(welcomePage);
    const std::string steps[3] = {"欢迎", "下载安装", "完成"};
    stepsPanel = new StepsPanel(steps, w);
    append(stepsPanel);
    optionPage = new OptionPage(this, w, h);
    append(optionPage);
    optionPage->setVisible(false);
    installPage = new InstallPage(w, h);
    tree.addChild(installPage, 0);
    installPage->setVisible(false);
    finishPage = new FinishPage(w, h);
    tree.addChild(finishPage, 0);
    finishPage->setVisible(false);
    logoPanel = new Panel(0, w, h);
    append(logoPanel);
    for (const char* name : {"logo", "logoText"}) {
        const auto at = config.pics.find(name);
        const PicPosition where = at != config.pics.end() ? at->second : PicPosition{};
        logoPanel->impl().addPicture(name, where.x, where.y);
    }
}

void Updater::Impl::actionPerformed(const char* command)
{
    InstallManager& manager = InstallManager::instance();
    const int carouselTime = manager.getConfig().carouselTime;
    if (is(command, "btnOneKeyInstall") || is(command, "btnNext")) {
        const bool oneKey = is(command, "btnOneKeyInstall");
        if (oneKey)
            welcomePage->setVisible(false);
        else
            optionPage->setVisible(false);
        installPage->setVisible(true);
        installPage->startCarousel(carouselTime);
        stepsPanel->next();
        owner->impl().invalidate();
        installMode = oneKey ? MODE_ONE_KEY : MODE_CUSTOM;
        manager.state = STATE_READY;
        startFlow();
    } else if (is(command, "btnCustomInstall")) {
        welcomePage->setVisible(false);
        optionPage->setVisible(true);
        owner->impl().invalidate();
    } else if (is(command, "btnPrevious")) {
        optionPage->setVisible(false);
        optionPage->resetCheckBoxes();
        welcomePage->setVisible(true);
        stepsPanel->previous();
        owner->impl().invalidate();
    }
}

void Updater::Impl::startFlow()
{
    InstallManager& manager = InstallManager::instance();
    if (manager.getConfig().installerInRes) {
        extractTimer.start(kExtractPollMs);
        return;
    }
    if (manager.state != STATE_READY)
        return;
    manager.state = STATE_QUERYING;
    LuaScript& script = LuaScript::instance();
    script.events().subscribe(this);
    script.runMain(); // the answer may already arrive inside this call
    // Its status is 2 also when the query runs; a script host without a
    // state, or a "main.lua" that did not run, would leave the page waiting.
    if (!script.mainLoaded() && manager.state == STATE_QUERYING)
        onNoPackage();
}

void Updater::Impl::startSetup(InstallMode mode)
{
    // The player may be about to leave: nothing may start behind the box.
    if (exitAsked) {
        startHeld = true;
        heldMode = mode;
        return;
    }
    InstallManager& manager = InstallManager::instance();
    const std::string title = notifyTitle();
    if (HWND w = window())
        setWindowTitle(w, title.c_str());
    if (optionPage) {
        optionPage->addOptionParams();
        optionPage->addMergeTasks();
    }
    owner->setCloseEnabled(false);
    // From here the page speaks of the install, on the embedded road as
    // after a download, at once and before the setup's first progress.
    manager.state = STATE_INSTALLING;
    progressDone = 0;
    progressTotal = 100;
    if (manager.runSetup(title.c_str(), mode)) {
        if (!progressTimer.isActive())
            progressTimer.start(kProgressCoalesceMs);
        return;
    }
    owner->setCloseEnabled(true);
    showLaunchProblem();
}

void Updater::Impl::showLaunchProblem()
{
    InstallManager& manager = InstallManager::instance();
    const std::wstring folder = manager.setupDir();
    const LaunchProblem problem = manager.launchProblem();
    if (problem == LaunchProblem::NoRoomForCopy) {
        // As the download's own shortage: nothing was filled.
        const std::string drive = driveOf(wideToSystem(folder.c_str()));
        const std::string text = drive + " 盘的空间不够！复制安装包还需要 " + spaceText(manager.copyBytesNeeded()) +
                                 " 的可用空间，请清理后再试一次。";
        showMessageBox(window(), text.c_str(), "出错了", MB_OK | MB_ICONERROR);
        endRun(RunEnd::NoRoomToDownload);
        return;
    }
    const std::wstring text = problem == LaunchProblem::FolderTooLong
                                  ? L"临时文件夹的路径太长，安装程序无法从中启动：\r\n" + folder
                                  : L"无法启动安装程序，请检查安装包是否完整。\r\n安装程序所在的文件夹：" + folder;
    MessageBoxW(window(), text.c_str(), L"提示", MB_OK | MB_ICONERROR);
    endRun(RunEnd::LaunchFailed);
}

void Updater::Impl::onEvent(const char* source, const char* event, intptr_t a, intptr_t)
{
    if (is(source, "extractTimer") && is(event, "timeout")) {
        const int state = ExtractState.load();
        if (state == 2) {
            extractTimer.stop();
            // A temporary folder too long for the program to start from is
            // no extraction fault.
            if (InstallManager::instance().launchProblem() == LaunchProblem::FolderTooLong) {
                showLaunchProblem();
                return;
            }
            showMessageBox(window(), "无法提取安装包", "提示", MB_OK | MB_ICONERROR);
            endRun(RunEnd::ExtractFailed);
        } else if (state == 1) {
            extractTimer.stop();
            startSetup(installMode);
        }
    } else if (is(source, "progressTimer") && is(event, "timeout")) {
        progressTimer.stop();
        installPage->updateProgress(progressTotal, progressDone);
    } else if (is(source, "InstallManager") && is(event, "EVENT_INSTALL_COMPLETE")) {
        onInstallComplete();
    } else if (is(source, "LuaScript") && is(event, "EVENT_NOTIFY") && a) {
        onNotify(*reinterpret_cast<const NotifyPayload*>(a));
    }
}

void Updater::Impl::onInstallComplete()
{
    progressTimer.stop();
    installPage->stopCarousel();
    installPage->setVisible(false);
    finishPage->setVisible(true);
    stepsPanel->next();
    // The setup has ended: the player may leave without starting the game.
    owner->setCloseEnabled(true);
    owner->impl().invalidate();
}

void Updater::Impl::onNoPackage()
{
    InstallManager::instance().state = STATE_NO_PACKAGE;
    showMessageBox(window(), "服务器出错了！请稍后再试。", "提示", MB_OK | MB_ICONINFORMATION);
    endFailedUpdate();
}

void Updater::Impl::onNotify(const NotifyPayload& payload)
{
    InstallManager& manager = InstallManager::instance();
    if (manager.state != STATE_QUERYING)
        return;
    if (!payload.url || !*payload.url) {
        onNoPackage();
        return;
    }
    // An impossible size or MD5 is the server's error: checked before the
    // download folder is made or anything is written.
    PackageAnnouncement announced;
    if (!readAnnouncement(payload.size, payload.md5, &announced)) {
        onNoPackage();
        return;
    }
    const char* md5 = announced.md5.c_str();
    // The update answer is JSON: its texts are UTF-8.
    url = utf8ToWide(payload.url);
    expectedMD5 = utf8ToWide(md5);
    packageSize = announced.size;
    manager.version = wideToShown(utf8ToWide(payload.newestVersion).c_str());
    // Checked and held before anything is written into it.
    downloadPath = manager.prepareDownloadFolder(downloadFolderName(manager.getDefaultInstallPath())) + L"\\setup.exe";
    manager.state = STATE_DOWNLOADING;
    reports.window = window();
    download = std::make_unique<AsyncWinHttp>();
    download->init(onDownloadNotify, &reports);
    // A download that cannot start reports its end like any other.
    download->startDownload(url.c_str(), downloadPath.c_str(), packageSize, md5);
}

void Updater::Impl::onDownloadFinished(std::int64_t downloaded, std::int64_t total)
{
    InstallManager& manager = InstallManager::instance();
    if (!downloadComplete(downloaded, total)) {
        const DownloadEnd why = download ? download->endReason() : DownloadEnd::Network;
        if (why == DownloadEnd::Busy) {
            // Another installer's download: its files are left as they are.
            showMessageBox(window(), "另一个安装程序正在下载游戏，请等它完成后再试一次。", "提示",
                           MB_OK | MB_ICONINFORMATION);
            endRun(RunEnd::NoRoomToDownload);
            return;
        }
        if (why == DownloadEnd::NoRoom || why == DownloadEnd::CannotWrite) {
            // Named so that the player knows what to free or fix; nothing
            // was left on the drive.
            const std::wstring path = download->filePath();
            const std::string folder = wideToSystem(path.substr(0, path.find_last_of(L'\\')).c_str());
            const std::int64_t needed = total > downloaded ? total - downloaded : total;
            const std::string text =
                why == DownloadEnd::NoRoom ? noRoomText(folder, needed) : cannotWriteText(folder, needed);
            showMessageBox(window(), text.c_str(), "出错了", MB_OK | MB_ICONERROR);
            endRun(RunEnd::NoRoomToDownload);
            return;
        }
        showMessageBox(window(), "网络出现了问题！请再试一次。", "出错了", MB_OK | MB_ICONINFORMATION);
        endFailedUpdate();
        return;
    }
    if (manager.state != STATE_DOWNLOADING || !download)
        return;
    if (verification)
        return;
    // Hashed on a thread of its own: the window keeps answering over a
    // package of some GB.
    verification = std::make_unique<PackageVerification>(downloadPath, expectedMD5, window(), WM_PACKAGE_CHECKED);
}

void Updater::Impl::onPackageChecked()
{
    InstallManager& manager = InstallManager::instance();
    if (!verification || !verification->finished() || manager.state != STATE_DOWNLOADING || !download)
        return;
    if (verification->matched()) {
        KernelHandle guard = verification->takeGuard();
        verification.reset();
        manager.state = STATE_INSTALLING;
        progressDone = 0;
        progressTotal = 100;
        // Not from the download folder: a package that cannot be moved or
        // copied out of it is not started (the launch fails, or a copy that
        // does not fit ends as a download that does not).
        if (manager.useDownloadedSetup(std::move(guard), downloadPath, window(), WM_PACKAGE_COPIED) ==
            SetupRoute::Copying)
            return; // the window answers while it is copied
        startSetup(installMode);
        return;
    }
    const std::wstring computed = verification->computed();
    verification.reset();
    // The download has closed its file: nothing of a damaged package stays,
    // and nothing that a link in its place leads to goes.
    deleteFileItself(download->filePath());
    deleteFileItself(download->sidecarPath());
    const std::wstring text = std::wstring(L"下载的文件损坏了！请重新打开安装程序，再试一次。") +
                              L"\r\n Hash expected = " + expectedMD5 + L"\r\n Hash caled    = " + computed +
                              L"\r\n url = " + url;
    MessageBoxW(window(), text.c_str(), L"出错了", MB_OK | MB_ICONERROR);
    endRun(RunEnd::PackageDamaged);
}

void Updater::Impl::onPackageCopied()
{
    InstallManager& manager = InstallManager::instance();
    if (manager.state != STATE_INSTALLING)
        return;
    manager.finishCopiedSetup();
    startSetup(installMode);
}

void Updater::Impl::onEnterKey()
{
    if (welcomePage->isVisible()) {
        if (enabled(welcomePage->oneKeyButton()))
            actionPerformed("btnOneKeyInstall");
    } else if (optionPage->isVisible()) {
        if (enabled(optionPage->nextButton()))
            actionPerformed("btnNext");
    }
}

Updater::Updater(const char* installName) : StandardWidget((std::string(installName ? installName : "") + "安装").c_str())
{
    impl_ = std::make_unique<Impl>(this);
    const bool silent = InstallManager::instance().getConfig().silentInstall;
    if (silent)
        setVisible(false);
    createWindow();
    if (!silent)
        return;
    if (!InstallManager::instance().getConfig().installerInRes) {
        // Nothing is embedded, so nothing would ever be extracted: a silent
        // install takes the update road instead of waiting for ever unseen.
        impl_->startFlow();
    } else if (ExtractState.load() == 1) {
        impl_->startSetup(impl_->installMode);
    } else {
        impl_->extractTimer.start(kExtractPollMs);
    }
}

Updater::~Updater()
{
    impl_.reset();
}

LRESULT Updater::onWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool*)
{
    if (!impl_)
        return 0;
    Impl& r = *impl_;
    switch (msg) {
    case WM_SETUP_PROGRESS:
        r.progressDone = setupProgressValue(static_cast<std::uint64_t>(wParam));
        r.progressTotal = setupProgressValue(static_cast<std::uint64_t>(lParam));
        if (!r.progressTimer.isActive())
            r.progressTimer.start(kProgressCoalesceMs);
        if (HWND parent = InstallManager::instance().parentNotifyWindow())
            PostMessageA(parent, WM_SETUP_PROGRESS, wParam, lParam);
        break;
    case WM_DOWNLOAD_PROGRESS:
        r.installPage->setProgressUnit(r.reports.bytesPerUnit.load());
        r.progressDone = static_cast<std::int64_t>(lParam);
        r.progressTotal = static_cast<std::int64_t>(wParam);
        if (!r.progressTimer.isActive())
            r.progressTimer.start(kProgressCoalesceMs);
        break;
    case WM_DOWNLOAD_FINISHED:
        r.onDownloadFinished(static_cast<std::int64_t>(wParam), static_cast<std::int64_t>(lParam));
        break;
    case WM_PACKAGE_CHECKED:
        r.onPackageChecked();
        break;
    case WM_PACKAGE_COPIED:
        r.onPackageCopied();
        break;
    // A dialog closes on the key's press, and the release then comes here:
    // only a release whose press came here too is the player's Enter. A
    // repeat (bit 30: the key was already down) is a press held from
    // elsewhere, such as the one that started this program.
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && !(lParam & (LPARAM(1) << 30)))
            r.enterPressed = true;
        break;
    case WM_KEYUP:
        if (wParam == VK_RETURN && r.enterPressed) {
            r.enterPressed = false;
            r.onEnterKey();
        }
        break;
    case WM_KILLFOCUS:
        r.enterPressed = false;
        break;
    case WM_COMMAND:
        if (r.optionPage)
            r.optionPage->onPathEdit(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    // The toolkit's window would post 0 as well; the installer names its end.
    case WM_DESTROY:
        endRun(RunEnd::WindowClosed);
        break;
    case WM_GETMINMAXINFO:
        if (lParam) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = kMinTrackW;
            info->ptMinTrackSize.y = kMinTrackH;
        }
        break;
    default:
        break;
    }
    return 0;
}

void Updater::requestClose()
{
    const HWND w = impl_ ? impl_->window() : nullptr;
    if (!w) {
        StandardWidget::requestClose();
        return;
    }
    impl_->exitAsked = true;
    StandardWidget::requestClose();
    // Still here when the player stayed: this object lives while its
    // window handles the click that asked.
    if (!IsWindow(w))
        return;
    impl_->exitAsked = false;
    // A box that an ending run's quit message closed is no "stay".
    if (impl_->startHeld && !quitPending()) {
        impl_->startHeld = false;
        impl_->startSetup(impl_->heldMode);
    }
}

void Updater::show()
{
    if (!isVisible())
        return;
    setVisible(true);
    impl().invalidate();
}
