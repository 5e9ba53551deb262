// The installer's process-wide manager of everything that is not drawn: the
// configuration, the install paths, the install state and the game's setup
// program. Built on first use: that loads CONFIG.JSON and chooses the install
// path, and a failure shows its message and queues the quit code 100.
#pragma once

#include "installer/IMConfig.h"
#include "toolkit/Event.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

enum InstallState : int32_t {
    STATE_READY = 0,
    STATE_QUERYING = 1,
    STATE_NO_PACKAGE = 2,
    STATE_DOWNLOADING = 3,
    STATE_INSTALLING = 5,
};

// Resource type of the installer's data (configuration, pictures, setup).
constexpr unsigned RT_INSTALLDATA = 1056;

class InstallManager {
public:
    static InstallManager& instance();

    InstallManager(const InstallManager&) = delete;
    InstallManager& operator=(const InstallManager&) = delete;

    // Fires "EVENT_INSTALL_COMPLETE" (0, 0).
    EventSource& events() { return source_; }

    IMConfig getConfig() const;
    // "/verysilent" wins over the configuration file.
    void setSilentInstall(bool silent);

    std::string getInstallPath() const;
    std::string getDefaultInstallPath() const;
    // The option page's choice.
    void setInstallPath(const char* path);
    // "/path": both paths, nothing appended.
    void setCommandLinePath(const char* path);

    // A fresh folder under %TEMP%\Tavi_Temp\, ending with a backslash.
    static bool makeTempDir(std::string& out);

    InstallState state = STATE_READY;
    std::string version;

    class Impl;

private:
    InstallManager();
    ~InstallManager();

    EventSource source_; // first member: the manager publishes through it
    std::unique_ptr<Impl> impl_;
};
