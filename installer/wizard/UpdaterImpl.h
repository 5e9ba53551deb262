// The install flow's record of the main window: it takes the pages'
// commands and the flow's events. Declared here for tests that drive the
// flow without pressing buttons.
#pragma once

#include "handles/KernelHandle.h"
#include "installer/download/PackageDownload.h"
#include "installer/setup/InstallManager.h"
#include "installer/wizard/Updater.h"
#include "toolkit/Event.h"
#include "toolkit/TaviActionListener.h"
#include "toolkit/Timer.h"

#include <cstdint>
#include <memory>
#include <string>

class AsyncWinHttp;
class PackageVerification;
class Panel;
class StepsPanel;
class WelcomePage;
class OptionPage;
class InstallPage;
class FinishPage;
struct NotifyPayload;

class Updater::Impl : public TaviActionListener, public EventListener {
public:
    explicit Impl(Updater* owner);
    ~Impl() override;

    // "btnOneKeyInstall", "btnCustomInstall", "btnPrevious", "btnNext".
    void actionPerformed(const char* command) override;
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override;

    void initUI();
    void startFlow();
    void startSetup(InstallMode mode);

    // The update query's answer; only while querying.
    void onNotify(const NotifyPayload& payload);
    // The update road found no package (or could not ask for one): the end
    // of the run is posted (a windowed one restarts). The flow goes no
    // further.
    void onNoPackage();
    void onDownloadFinished(std::int64_t downloaded, std::int64_t total);
    // The check that a complete download started has ended.
    void onPackageChecked();
    // The copy of the checked package (a drive without access lists) has ended.
    void onPackageCopied();
    // The box for a setup that could not be started, and the run's end.
    void showLaunchProblem();
    void onEnterKey();
    void onInstallComplete();
    HWND window() const;
    // The main window's title while the setup program runs.
    std::string notifyTitle() const;

    Updater* owner;
    WelcomePage* welcomePage = nullptr;
    OptionPage* optionPage = nullptr;
    InstallPage* installPage = nullptr;
    FinishPage* finishPage = nullptr;
    StepsPanel* stepsPanel = nullptr;
    Panel* logoPanel = nullptr;
    Timer extractTimer{"extractTimer"};
    InstallMode installMode = MODE_ONE_KEY;
    // The setup program's values at their full width (any unit).
    std::int64_t progressDone = 0;
    std::int64_t progressTotal = 0;
    Timer progressTimer{"progressTimer"};
    std::wstring url;
    std::wstring expectedMD5;
    std::int64_t packageSize = 0; // 64 bits: packages above 2 GB
    std::wstring downloadPath;
    DownloadReportTarget reports; // outlives the download's reports
    std::unique_ptr<AsyncWinHttp> download;
    // Runs from the complete download to its result; going with the window
    // stops it.
    std::unique_ptr<PackageVerification> verification;
    // The Enter key went down in this window: its release may act.
    bool enterPressed = false;
    // The exit question is open; a setup start that came due meanwhile.
    bool exitAsked = false;
    bool startHeld = false;
    InstallMode heldMode = MODE_ONE_KEY;
};
