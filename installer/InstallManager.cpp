#include "installer/InstallManager.h"

#include "installer/ConfigErrorText.h"
#include "installer/ConfigReader.h"
#include "installer/DriveChoice.h"
#include "installer/ExitCodes.h"
#include "installer/InstallPath.h"
#include "installer/TempFolderName.h"
#include "toolkit/DevLog.h"
#include "toolkit/Timer.h"

#include <io.h>
#include <shlobj.h>

#include <cstdio>

namespace {

// The machine's drives as the drive choice sees them.
class SystemDrives : public DriveProbe {
public:
    uint32_t logicalDrives() const override { return GetLogicalDrives(); }
    bool isFixed(char letter) const override { return isFixedDrive(letter); }
    bool exists(char letter) const override
    {
        char path[] = {letter, ':', '\0'};
        return _access(path, 0) == 0;
    }
    double freeGB(char letter) const override
    {
        char path[] = {letter, ':', '\0'};
        return getFreeSpaceGB(path);
    }
};

} // namespace

class InstallManager::Impl : public EventListener {
public:
    explicit Impl(InstallManager* owner);
    ~Impl() override;

    ConfigError loadConfig();
    ConfigError determineInstallPath();

    InstallManager* owner;
    std::string setupDir;
    std::string installPath;
    std::string defaultInstallPath;
    std::string extraSetupParams;
    IMConfig config;
    Timer installCheckTimer{"installCheckTimer"};
    HWND parentNotifyWindow = nullptr;
};

InstallManager::Impl::Impl(InstallManager* o) : owner(o)
{
    installCheckTimer.events().subscribe(this);
    ConfigError error = loadConfig();
    if (error != ConfigError::None) {
        MessageBoxA(nullptr, configErrorMessage(error).c_str(), "错误", MB_OK | MB_ICONERROR);
        PostQuitMessage(EXIT_CONFIG_ERROR);
    }
}

InstallManager::Impl::~Impl() = default;

ConfigError InstallManager::Impl::loadConfig()
{
    devLog("reading config...");
    std::string temp;
    // A static method, so it can run while the singleton is still under construction; a call to
    // instance() here would enter its initialization again.
    if (!InstallManager::makeTempDir(temp))
        return ConfigError::TempFolder;

    HRSRC found = FindResourceA(nullptr, "CONFIG.JSON", MAKEINTRESOURCEA(RT_INSTALLDATA));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return ConfigError::Resource;
    DWORD size = SizeofResource(nullptr, found);
    // Resource data carries no terminator, so its length must go along. The memory belongs to the
    // loaded module and is not freed.
    ConfigError error = readConfig(static_cast<const char*>(data), size, config);
    if (error != ConfigError::None)
        return error;
    // Comes last because the path depends on neededSpace and installFolder from the configuration.
    return determineInstallPath();
}

ConfigError InstallManager::Impl::determineInstallPath()
{
    std::string stored;
    if (readStoredInstallPath(stored)) {
        // Already the full install folder: nothing is appended.
        defaultInstallPath = stored;
        installPath = stored;
        return ConfigError::None;
    }

    devLog("获取系统Program Files 目录...\r\n");
    char folder[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE)) {
        char line[96];
        snprintf(line, sizeof line, "获取系统Program Files 目录失败。ErrorCode：%lu\r\n", GetLastError());
        devLog(line);
        return ConfigError::ProgramFiles;
    }
    devLog((std::string("系统PF 目录：") + folder).c_str());

    folder[0] = chooseInstallDrive(folder[0], neededGigabytes(config.neededSpace), SystemDrives());
    defaultInstallPath = std::string(folder) + "\\" + config.installFolder;
    installPath = defaultInstallPath;
    return ConfigError::None;
}

InstallManager& InstallManager::instance()
{
    // Built on the first call, which therefore reads the configuration and may show the error box.
    // Later calls return the same object.
    static InstallManager manager;
    return manager;
}

InstallManager::InstallManager() : source_(this, "InstallManager")
{
    // The event source already exists here, since members are initialized before the constructor
    // body.
    impl_ = std::make_unique<Impl>(this);
    state = STATE_READY;
}

InstallManager::~InstallManager()
{
    // Impl goes first, while the event source that it reaches through its owner still exists.
    impl_.reset();
    version.clear();
    source_.removeAllListeners();
}

IMConfig InstallManager::getConfig() const
{
    // The caller gets a copy; changes to it do not reach the manager.
    return impl_->config;
}

void InstallManager::setSilentInstall(bool silent)
{
    // Overrides the configured value. It is read when the setup command line is composed and again
    // on success, so it should be set before runSetup.
    impl_->config.silentInstall = silent;
}

std::string InstallManager::getInstallPath() const
{
    return impl_->installPath;
}

std::string InstallManager::getDefaultInstallPath() const
{
    return impl_->defaultInstallPath;
}

void InstallManager::setInstallPath(const char* path)
{
    // The default path stays, so a one-key install is not affected by this call.
    impl_->installPath = path ? path : "";
}

void InstallManager::setCommandLinePath(const char* path)
{
    impl_->installPath = path ? path : "";
    // Both paths change, so that a one-key install follows the command line as well.
    impl_->defaultInstallPath = impl_->installPath;
}

bool InstallManager::makeTempDir(std::string& out)
{
    DWORD need = GetTempPathA(0, nullptr);
    std::string temp(need + 1, '\0');
    DWORD n = need ? GetTempPathA(need + 1, &temp[0]) : 0;
    if (n == 0 || n > need) {
        devLog("get tmp path failed");
        return false;
    }
    temp.resize(n);
    std::string dir = temp + "Tavi_Temp\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    SYSTEMTIME t;
    GetLocalTime(&t);
    dir += tempFolderStamp(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    out = dir;
    devLog(out.c_str());
    return true;
}
