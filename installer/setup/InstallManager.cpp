#include "installer/setup/InstallManager.h"

#include "configvalues/PackedResources.h"
#include "handles/KernelHandle.h"
#include "configvalues/ConfigErrorText.h"
#include "configvalues/ConfigReader.h"
#include "installer/process/CommandLineOptions.h"
#include "installer/process/RunEnd.h"
#include "installer/process/Elevation.h"
#include "installer/setup/AccessLists.h"
#include "installer/setup/DownloadFolder.h"
#include "installer/setup/DriveChoice.h"
#include "installer/setup/InstallPath.h"
#include "installer/setup/PackageRoad.h"
#include "installer/setup/RegistryKey.h"
#include "installer/setup/SetupCommandLine.h"
#include "installer/setup/SetupExtraction.h"
#include "installer/setup/SetupStart.h"
#include "installer/setup/SpreaderCode.h"
#include "installer/setup/TempFolderName.h"
#include "installer/setup/VolumeAccessLists.h"
#include "platform/LeadByte.h"
#include "platform/ShownText.h"
#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include "toolkit/Timer.h"

#include <io.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The machine's drives as the drive choice sees them.
class SystemDrives : public DriveProbe {
public:
    uint32_t logicalDrives() const override { return GetLogicalDrives(); }
    bool isFixed(char letter) const override { return isFixedDrive(letter); }
    bool exists(char letter) const override
    {
        const wchar_t path[] = {static_cast<wchar_t>(letter), L':', L'\0'};
        return _waccess(path, 0) == 0;
    }
    double freeGB(char letter) const override
    {
        const wchar_t path[] = {static_cast<wchar_t>(letter), L':', L'\0'};
        return getFreeSpaceGB(path);
    }
};

// The stamps and resource names are ASCII.
std::wstring ascii(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The progress message may come from a setup program of lower integrity.
// Only it: the download's messages are posted from inside this process.
void admitSetupProgress()
{
    using Filter = BOOL(WINAPI*)(UINT, DWORD);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto filter = user32 ? reinterpret_cast<Filter>(reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter"))) : nullptr;
    if (filter)
        filter(WM_SETUP_PROGRESS, 1 /* MSGFLT_ADD */);
}

std::wstring inFolder(const std::wstring& folder, const wchar_t* relative)
{
    std::wstring path = folder;
    if (!path.empty() && *fileNamePart(path.c_str()) != L'\0')
        path += L'\\';
    return path + relative;
}

// Replaces the file with exactly these bytes; a file that cannot be opened
// (its folder is missing) is skipped.
void writeBytes(const std::wstring& path, const std::string& bytes)
{
    KernelHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.valid())
        return;
    DWORD written = 0;
    WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring localStamp()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return ascii(tempFolderStamp(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds));
}

} // namespace

class InstallManager::Impl : public EventListener {
public:
    explicit Impl(InstallManager* owner);
    ~Impl() override;

    ConfigError loadConfig();
    ConfigError determineInstallPath();
    bool readInstallPath(std::wstring& out);
    bool saveInstallPath(const std::wstring& path);

    bool runSetup(const char* notifyTitle, InstallMode mode);
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override;
    void onInstallSucceeded();
    void writeChannelFiles();
    // Ends the extraction at its next chunk and waits for its thread.
    void stopExtraction();
    // The setup has ended (or the run): the downloaded package goes back,
    // and the folder it ran from goes.
    void releaseSetup() { road.release(); }
    // The package could not be brought to where it runs: why, and the place.
    void roadFailed()
    {
        launchProblem = road.problem() == RoadProblem::FolderTooLong   ? LaunchProblem::FolderTooLong
                        : road.problem() == RoadProblem::NoRoomForCopy ? LaunchProblem::NoRoomForCopy
                                                                       : LaunchProblem::NotStartable;
        setupDir = road.problemPlace();
        road.release();
    }

    InstallManager* owner;
    std::wstring setupDir;
    std::wstring installPath;
    std::wstring defaultInstallPath;
    std::string extraSetupParams;
    IMConfig config;
    KernelHandle setupProcess;
    KernelHandle setupThread;
    // The setup program's folder and the hold that keeps it unchangeable
    // until it has ended.
    PackageRoad road;
    // Held from its check to the end of the run.
    DownloadFolder downloadFolder;
    LaunchProblem launchProblem = LaunchProblem::None;
    bool elevated = false;
    std::atomic<bool> extractStop{false};
    KernelHandle extractThread;
    // The folder the running setup program was told to install into.
    std::wstring launchedInstallPath;
    Timer installCheckTimer{"installCheckTimer"};
    HWND parentNotifyWindow = nullptr;
    bool configFailed = false;
};

InstallManager::Impl::Impl(InstallManager* o) : owner(o)
{
    installCheckTimer.events().subscribe(this);
    elevated = isRunningAsAdmin();
    ConfigError error = loadConfig();
    if (error != ConfigError::None) {
        configFailed = true;
        showMessageBox(nullptr, configErrorMessage(error).c_str(), "错误", MB_OK | MB_ICONERROR);
        return;
    }
    // What ended runs left in the temporary folders.
    removeEarlierTempFolders();
}

InstallManager::Impl::~Impl()
{
    // Whatever road ends the run, nothing of the extracted setup stays.
    stopExtraction();
    takeExtractedSetupGuard();
    releaseSetup();
}

void InstallManager::Impl::stopExtraction()
{
    extractStop.store(true);
    if (extractThread.valid())
        WaitForSingleObject(extractThread.get(), INFINITE);
    extractThread.reset();
}

ConfigError InstallManager::Impl::loadConfig()
{
    devLog("reading config...");
    // Only asked for: a folder is made where a road needs one.
    std::wstring temp;
    if (!PackageRoad::userTempFolder(temp))
        return ConfigError::TempFolder;

    HRSRC found = FindResourceA(nullptr, kConfigResource, MAKEINTRESOURCEA(RT_INSTALLDATA));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return ConfigError::Resource;
    DWORD size = SizeofResource(nullptr, found);
    ConfigError error = readConfig(static_cast<const char*>(data), size, config);
    if (error != ConfigError::None)
        return error;
    return determineInstallPath();
}

ConfigError InstallManager::Impl::determineInstallPath()
{
    std::wstring stored;
    if (readInstallPath(stored)) {
        // Already the full install folder: nothing is appended.
        defaultInstallPath = stored;
        installPath = stored;
        return ConfigError::None;
    }

    devLog("获取系统Program Files 目录...\r\n");
    wchar_t folder[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE)) {
        char line[96];
        snprintf(line, sizeof line, "获取系统Program Files 目录失败。ErrorCode：%lu\r\n", GetLastError());
        devLog(line);
        return ConfigError::ProgramFiles;
    }
    devLogW((shownText("系统PF 目录：") + folder).c_str());

    // Only a drive letter moves; anything else has no drive to move from.
    if (folder[0] < 0x80)
        folder[0] = static_cast<unsigned char>(
            chooseInstallDrive(static_cast<char>(folder[0]), neededGigabytes(config.neededSpace), SystemDrives()));
    // The configuration's folder name is code page 936 text: the entry has
    // set the thread's locale before anything builds the manager.
    defaultInstallPath = std::wstring(folder) + L"\\" + ansiToWide(config.installFolder.c_str());
    installPath = defaultInstallPath;
    return ConfigError::None;
}

bool InstallManager::Impl::runSetup(const char* notifyTitle, InstallMode mode)
{
    // Never a bare "setup.exe" that the search path would find.
    if (setupDir.empty() || launchProblem != LaunchProblem::None) {
        if (launchProblem == LaunchProblem::None)
            launchProblem = LaunchProblem::NotStartable;
        return false;
    }
    admitSetupProgress();
    // Composed in UTF-8 and started wide: the title and the option page's
    // switches are the configuration's code page 936, the folders are wide,
    // the passed-on arguments were read wide.
    SetupLaunch launch;
    launch.setupDir = wideToUtf8(setupDir.c_str());
    launch.options = commandLineOptions();
    launch.notifyTitle = wideToUtf8(shownText(notifyTitle ? notifyTitle : "").c_str());
    launch.installPath = wideToUtf8((mode == MODE_ONE_KEY ? defaultInstallPath : installPath).c_str());
    launch.silentInstall = config.silentInstall;
    launch.extraParams = wideToUtf8(shownText(extraSetupParams.c_str()).c_str());
    SetupCommand command = composeSetupCommandLine(launch);

    if (KernelHandle guard = takeExtractedSetupGuard(); guard.valid())
        road.hold(std::move(guard));
    const std::wstring program = setupDir + L"setup.exe";
    if (program.size() >= MAX_PATH) {
        launchProblem = LaunchProblem::FolderTooLong;
        return false;
    }
    const StartResult started =
        startHeldProgram(program, utf8ToWide(command.commandLine.c_str()), road.held(), setupProcess, setupThread);
    if (started != StartResult::Started) {
        launchProblem = LaunchProblem::NotStartable;
        return false;
    }
    launchedInstallPath = utf8ToWide(command.installPath.c_str());
    installCheckTimer.start(200);
    return true;
}

void InstallManager::Impl::onEvent(const char* source, const char* event, intptr_t, intptr_t)
{
    if (strcmp(source, "installCheckTimer") != 0 || strcmp(event, "timeout") != 0)
        return;
    DWORD code = 0;
    if (!GetExitCodeProcess(setupProcess.get(), &code)) {
        installCheckTimer.stop();
        endRun(RunEnd::SetupCodeUnread);
        return;
    }
    if (code == STILL_ACTIVE)
        return;
    installCheckTimer.stop();
    releaseSetup();
    if (code == 0) {
        onInstallSucceeded();
        return;
    }
    showMessageBox(nullptr, "安装失败，请检查安装包是否完整后重新安装。", "出错", MB_OK | MB_ICONERROR);
    endRun(RunEnd::SetupFailed);
}

void InstallManager::Impl::onInstallSucceeded()
{
    // The game is where the setup program put it; the finish page starts it
    // from the install path.
    installPath = launchedInstallPath;
    writeChannelFiles();
    saveInstallPath(launchedInstallPath);
    if (config.silentInstall)
        endRun(RunEnd::Finished);
    else
        owner->events().fire("EVENT_INSTALL_COMPLETE", 0, 0);
}

void InstallManager::Impl::writeChannelFiles()
{
    const std::wstring data = inFolder(launchedInstallPath, L"Trolen_Data\\StreamingAssets\\");
    // The channel is the configuration's bytes as they stand.
    if (!config.promoteChannel.empty())
        writeBytes(data + L"channel.txt", config.promoteChannel);
    std::vector<wchar_t> module(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (n == 0 || n >= module.size())
        return;
    // The code is text, not a path: the game reads it in the system's code
    // page, as it always has.
    std::wstring code;
    if (spreaderFromFileName(module.data(), code))
        writeBytes(data + L"spreader.txt", wideToSystem(code.c_str()));
}

bool InstallManager::Impl::readInstallPath(std::wstring& out)
{
    RegistryKey key;
    std::wstring value;
    DWORD type = REG_NONE;
    if (!key.open(HKEY_CURRENT_USER, kInstallPathKey, KEY_READ) ||
        !key.readString(kInstallPathValue, value, 32767, &type))
        return false;
    // Only a text names a folder; another program's REG_EXPAND_SZ is
    // expanded as the system would.
    if (type == REG_EXPAND_SZ) {
        const DWORD need = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
        std::wstring expanded(need, L'\0');
        const DWORD got = need ? ExpandEnvironmentStringsW(value.c_str(), &expanded[0], need) : 0;
        if (got == 0 || got > need)
            return false;
        expanded.resize(got - 1);
        value = expanded;
    } else if (type != REG_SZ) {
        devLog("the stored install path is no text: the default is computed");
        return false;
    }
    // Empty, relative, UNC or too long names no folder this run can use:
    // the default is computed instead.
    if (checkInstallPath(value) != InstallPathProblem::None) {
        devLog("the stored install path cannot be used: the default is computed");
        return false;
    }
    out = value;
    return true;
}

bool InstallManager::Impl::saveInstallPath(const std::wstring& path)
{
    // What the next run could not use is never kept.
    if (checkInstallPath(path) != InstallPathProblem::None)
        return false;
    RegistryKey key;
    if (!key.openOrCreate(HKEY_CURRENT_USER, kInstallPathKey, KEY_ALL_ACCESS))
        return false;
    return key.writeString(kInstallPathValue, path);
}

InstallManager& InstallManager::instance()
{
    static InstallManager manager;
    return manager;
}

InstallManager::InstallManager() : source_(this, "InstallManager")
{
    impl_ = std::make_unique<Impl>(this);
    state = STATE_READY;
}

InstallManager::~InstallManager()
{
    impl_.reset();
    version.clear();
    source_.removeAllListeners();
}

const IMConfig& InstallManager::getConfig() const
{
    return impl_->config;
}

bool InstallManager::configFailed() const
{
    return impl_->configFailed;
}

void InstallManager::setSilentInstall(bool silent)
{
    impl_->config.silentInstall = silent;
}

std::wstring InstallManager::getInstallPath() const
{
    return impl_->installPath;
}

std::wstring InstallManager::getDefaultInstallPath() const
{
    return impl_->defaultInstallPath;
}

void InstallManager::setInstallPath(const std::wstring& path)
{
    impl_->installPath = path;
}

InstallPathProblem InstallManager::setCommandLinePath(const std::wstring& path)
{
    const InstallPathProblem problem = checkInstallPath(path);
    if (problem != InstallPathProblem::None)
        return problem;
    impl_->installPath = path;
    impl_->defaultInstallPath = path;
    return problem;
}

bool InstallManager::makeTempDir(std::wstring& out)
{
    std::wstring dir;
    if (!PackageRoad::userTempFolder(dir))
        return false;
    CreateDirectoryW(dir.c_str(), nullptr);
    dir += localStamp() + L"\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    out = dir;
    devLogW(out.c_str());
    return true;
}

std::wstring InstallManager::setupDir() const
{
    return impl_->setupDir;
}

void InstallManager::setSetupDir(const std::wstring& dir)
{
    impl_->setupDir = dir;
}

HWND InstallManager::parentNotifyWindow() const
{
    return impl_->parentNotifyWindow;
}

void InstallManager::setParentNotifyWindow(HWND window)
{
    impl_->parentNotifyWindow = window;
}

void InstallManager::prepareEmbeddedSetup()
{
    // A folder of this run's own, so that the elevated setup program loads
    // nothing that someone else put beside it. One that cannot be made ends
    // as a failed extraction does.
    Impl& d = *impl_;
    if (!d.road.prepareEmbedded(d.elevated)) {
        if (d.road.problem() == RoadProblem::FolderTooLong)
            d.launchProblem = LaunchProblem::FolderTooLong;
        d.setupDir = d.road.problemPlace();
        ExtractState.store(2);
        return;
    }
    d.setupDir = d.road.folder();
    devLogW(d.setupDir.c_str());
    d.extractThread = startExtractThread(d.setupDir, &d.extractStop);
}

std::wstring InstallManager::prepareDownloadFolder(const std::wstring& name)
{
    Impl& d = *impl_;
    if (!d.downloadFolder.prepare(name))
        return d.downloadFolder.path();
    // A package that an ended run left in its own folder comes back, so
    // that it is not downloaded again; the folder goes.
    const size_t slash = name.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        recoverEarlierRuns(name.substr(0, slash + 1), d.downloadFolder.handle(), d.downloadFolder.path());
    return d.downloadFolder.path();
}

SetupRoute InstallManager::useDownloadedSetup(KernelHandle guard, const std::wstring& file, HWND window,
                                             UINT copiedMessage)
{
    Impl& d = *impl_;
    d.setupDir.clear();
    if (!guard.valid()) {
        d.launchProblem = LaunchProblem::NotStartable;
        return SetupRoute::Failed;
    }
    // At the drive's root where it keeps access lists: the same volume, so
    // the package moves instead of being copied, whatever its size, and it
    // takes the private list with it.
    if (keepsAccessLists(guard.get()) && givePrivateList(guard.get(), d.elevated)) {
        if (d.road.moveIn(std::move(guard), file, d.downloadFolder.handle(), d.elevated)) {
            d.setupDir = d.road.folder();
            devLogW(d.setupDir.c_str());
            return SetupRoute::Ready;
        }
    } else {
        devLog("the download drive keeps no access lists: the package is copied");
        if (d.road.startCopy(std::move(guard), d.elevated, window, copiedMessage))
            return SetupRoute::Copying;
    }
    d.roadFailed();
    return SetupRoute::Failed;
}

void InstallManager::finishCopiedSetup()
{
    Impl& d = *impl_;
    if (!d.road.finishCopy()) {
        d.roadFailed();
        return;
    }
    d.setupDir = d.road.folder();
    devLogW(d.setupDir.c_str());
}

LaunchProblem InstallManager::launchProblem() const
{
    return impl_->launchProblem;
}

std::int64_t InstallManager::copyBytesNeeded() const
{
    return impl_->road.problemBytes();
}

void InstallManager::addSetupParam(const std::string& name, bool value)
{
    // The option names come from the configuration: code page 936 on every system.
    impl_->extraSetupParams += quoteArgument("-" + name, false, isGbkLeadByte) + (value ? " true " : " false ");
}

std::string InstallManager::getExtraSetupParams() const
{
    return impl_->extraSetupParams;
}

void InstallManager::setExtraSetupParams(const std::string& params)
{
    impl_->extraSetupParams = params;
}

bool InstallManager::runSetup(const char* notifyTitle, InstallMode mode)
{
    return impl_->runSetup(notifyTitle, mode);
}
