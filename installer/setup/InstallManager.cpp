#include "installer/setup/InstallManager.h"

#include "configvalues/PackedResources.h"
#include "handles/KernelHandle.h"
#include "configvalues/ConfigErrorText.h"
#include "configvalues/ConfigReader.h"
#include "installer/process/CommandLineOptions.h"
#include "installer/process/RunEnd.h"
#include "installer/setup/DriveChoice.h"
#include "installer/setup/HeldFile.h"
#include "installer/setup/InstallPath.h"
#include "installer/setup/OpenFileRename.h"
#include "installer/setup/PrivateFolder.h"
#include "installer/setup/RegistryKey.h"
#include "installer/setup/SetupCommandLine.h"
#include "installer/setup/SetupExtraction.h"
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

// The system's temporary path + "Tavi_Temp\\", made if missing (an existing
// folder is fine; a failure shows when something is made inside).
bool taviTempFolder(std::wstring& out)
{
    DWORD need = GetTempPathW(0, nullptr);
    std::wstring temp(need + 1, L'\0');
    DWORD n = need ? GetTempPathW(need + 1, &temp[0]) : 0;
    if (n == 0 || n > need) {
        devLog("get tmp path failed");
        return false;
    }
    temp.resize(n);
    out = temp + L"Tavi_Temp\\";
    CreateDirectoryW(out.c_str(), nullptr);
    return true;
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
    void releaseSetup();
    // The checked package at file, held by mover (which may move it), into
    // a private folder beside it; the handle that then holds it there.
    KernelHandle moveInPackage(KernelHandle mover, const std::wstring& file);
    // A copy of the checked package, held by from, in a private folder under
    // the temporary folder; the handle that holds the copy.
    KernelHandle copyInPackage(HANDLE from);

    InstallManager* owner;
    std::wstring setupDir;
    std::wstring installPath;
    std::wstring defaultInstallPath;
    std::string extraSetupParams;
    IMConfig config;
    KernelHandle setupProcess;
    KernelHandle setupThread;
    // Keeps the setup program, extracted or downloaded, unchangeable until it
    // has ended: reading only, shared for reading only, so that the program
    // may open its own file as self-extracting setups do.
    KernelHandle setupGuard;
    // Where the setup program, embedded or downloaded, is run from.
    PrivateFolder setupFolder;
    // Where the downloaded package returns to when the setup has ended, so
    // that the next run finds it; empty on the embedded road and where a
    // copy runs.
    std::wstring setupHome;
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
    ConfigError error = loadConfig();
    if (error != ConfigError::None) {
        configFailed = true;
        showMessageBox(nullptr, configErrorMessage(error).c_str(), "错误", MB_OK | MB_ICONERROR);
    }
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

void InstallManager::Impl::releaseSetup()
{
    if (!setupHome.empty() && setupGuard.valid()) {
        KernelHandle mover = takeDeleteAccess(std::move(setupGuard), setupFolder.path() + L"setup.exe");
        if (mover.valid())
            renameOpenFile(mover.get(), setupHome, true);
    }
    setupHome.clear();
    setupGuard.reset();
    setupFolder.remove();
}

KernelHandle InstallManager::Impl::moveInPackage(KernelHandle mover, const std::wstring& file)
{
    const size_t slash = file.find_last_of(L'\\');
    if (slash == std::wstring::npos ||
        !setupFolder.create(file.substr(0, slash + 1), localStamp() + L"-")) {
        devLog("cannot make the setup folder");
        return KernelHandle();
    }
    const std::wstring target = setupFolder.path() + L"setup.exe";
    if (!renameOpenFile(mover.get(), target, false)) {
        devLog("cannot move the package");
        setupFolder.remove();
        return KernelHandle();
    }
    // Asked through the handles: the package is in the very folder we hold.
    if (!setupFolder.holds(mover.get())) {
        devLog("the package is not in the setup folder");
        renameOpenFile(mover.get(), file, true);
        setupFolder.remove();
        return KernelHandle();
    }
    setupHome = file;
    KernelHandle held = holdWithoutDelete(std::move(mover), target);
    if (!held.valid())
        devLog("cannot hold the package");
    return held;
}

KernelHandle InstallManager::Impl::copyInPackage(HANDLE from)
{
    // No folder is private on a drive without access lists: the package is
    // copied to where the embedded setup program would run from.
    std::wstring parent;
    if (!taviTempFolder(parent) || !setupFolder.create(parent, localStamp() + L"-")) {
        devLog("cannot make the setup folder");
        return KernelHandle();
    }
    KernelHandle held = copyHeldFile(from, setupFolder.path() + L"setup.exe");
    if (!held.valid() || !setupFolder.holds(held.get())) {
        devLog("cannot copy the package");
        held.reset();
        setupFolder.remove();
        return KernelHandle();
    }
    return held;
}

ConfigError InstallManager::Impl::loadConfig()
{
    devLog("reading config...");
    std::wstring temp;
    if (!InstallManager::makeTempDir(temp))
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
    if (setupDir.empty())
        return false;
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
        setupGuard = std::move(guard);
    const std::wstring program = setupDir + L"setup.exe";
    std::wstring line = utf8ToWide(command.commandLine.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    setupProcess.reset(info.hProcess);
    setupThread.reset(info.hThread);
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
    if (!taviTempFolder(dir))
        return false;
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
    std::wstring parent;
    if (!taviTempFolder(parent) || !impl_->setupFolder.create(parent, localStamp() + L"-")) {
        devLog("cannot make the setup folder");
        ExtractState.store(2);
        return;
    }
    impl_->setupDir = impl_->setupFolder.path();
    devLogW(impl_->setupDir.c_str());
    impl_->extractThread = startExtractThread(impl_->setupDir, &impl_->extractStop);
}

bool InstallManager::useDownloadedSetup(KernelHandle guard, const std::wstring& file)
{
    Impl& d = *impl_;
    d.setupDir.clear();
    if (!guard.valid())
        return false;
    KernelHandle held;
    // Beside the package where its drive keeps access lists: the same
    // volume, so the package moves instead of being copied, whatever its
    // size, and it takes the private list with it.
    if (keepsAccessLists(guard.get()) && PrivateFolder::giveAccessList(guard.get())) {
        held = d.moveInPackage(std::move(guard), file);
    } else {
        devLog("the download drive keeps no access lists: the package is copied");
        held = d.copyInPackage(guard.get());
    }
    if (!held.valid()) {
        d.releaseSetup();
        return false;
    }
    d.setupGuard = std::move(held);
    d.setupDir = d.setupFolder.path();
    devLogW(d.setupDir.c_str());
    return true;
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
