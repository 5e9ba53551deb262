// The installer's process-wide manager of everything that is not drawn: the
// configuration, the install paths, the install state and the game's setup
// program. Built on first use: that loads CONFIG.JSON and chooses the install
// path, and a failure shows its message and queues the quit code 100.
#pragma once

#include "handles/KernelHandle.h"
#include "configvalues/IMConfig.h"
#include "installer/setup/InstallPathCheck.h"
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

// Which install path the setup program gets.
enum InstallMode : int {
    MODE_ONE_KEY = 1, // the default path
    MODE_CUSTOM = 2,  // the path chosen on the option page
};

// Why the setup program could not be started (runSetup returned false).
enum class LaunchProblem {
    None,
    NotStartable,  // the system would not start it (not a program, a missing file), or it is not what we hold
    FolderTooLong, // its folder's path leaves no room for the program's name
    NoRoomForCopy, // a copy was needed and the copy's drive has too little free space
};

// How the checked package goes on to where it runs.
enum class SetupRoute {
    Ready,   // setupDir holds it
    Copying, // the copy's message comes when it has ended; then finishCopiedSetup
    Failed,  // launchProblem() says why
};

// The copy of the package for a drive without access lists has ended.
constexpr UINT WM_PACKAGE_COPIED = 6369;

// The setup program's progress (wParam done, lParam total), posted from its
// own process to the window named by "-notify_wnd".
constexpr UINT WM_SETUP_PROGRESS = 6365;

class InstallManager {
public:
    static InstallManager& instance();

    InstallManager(const InstallManager&) = delete;
    InstallManager& operator=(const InstallManager&) = delete;

    // Fires "EVENT_INSTALL_COMPLETE" (0, 0).
    EventSource& events() { return source_; }

    // The configuration read at start; it lives as long as the manager.
    const IMConfig& getConfig() const;
    // Reading the configuration or choosing the path failed: its box has
    // shown and the quit code 100 is queued.
    bool configFailed() const;
    // "/verysilent" wins over the configuration file.
    void setSilentInstall(bool silent);

    // Paths are wide from where they come in (the command line, the
    // system's calls, the path box, the registry) to where they go out: a
    // folder may hold characters that the system's code page lacks.
    std::wstring getInstallPath() const;
    std::wstring getDefaultInstallPath() const;
    // The option page's choice.
    void setInstallPath(const std::wstring& path);
    // "/path": both paths, nothing appended. A path that cannot be the
    // install path (InstallPathCheck.h) changes nothing and is told back.
    InstallPathProblem setCommandLinePath(const std::wstring& path);

    // A fresh time-stamped folder under %TEMP%\Tavi_Temp\, ending with a
    // backslash.
    static bool makeTempDir(std::wstring& out);

    // The folder that holds "setup.exe", ending with a backslash: set by the
    // embedded extraction or by the download; after a failed preparation,
    // the folder that could not be used.
    std::wstring setupDir() const;
    void setSetupDir(const std::wstring& dir);
    // The window of a parent installer ("-notify_wnd"), or null.
    HWND parentNotifyWindow() const;
    void setParentNotifyWindow(HWND window);

    // A fresh setupDir and the extraction thread for the embedded setup
    // program; its result shows in ExtractState (SetupExtraction.h). The
    // manager's end stops the thread and waits for it.
    void prepareEmbeddedSetup();
    // The download folder name ("X:\troleninstall"), checked and held for
    // the rest of the run (see DownloadFolder): the folder to download into,
    // which may be another one when that one cannot be trusted. Private
    // folders that ended runs left at that drive's root are cleared, and a
    // package in one comes back into the download folder when it has none.
    std::wstring prepareDownloadFolder(const std::wstring& name);
    // The checked package at file, held by guard since before its hash (see
    // verifyPackage), becomes setupDir + "setup.exe" without anyone being
    // able to write it on the way: where its drive keeps access lists it
    // moves through that handle into a fresh folder of this run's own at the
    // drive's root (and back into the download folder when the setup has
    // ended), elsewhere it is copied into such a folder under the system's
    // temporary folder (the copy goes with the folder). While the setup runs
    // it is held by a handle without DELETE access, so that the program can
    // open its own file. The copy is made on a thread of its own, which
    // posts copiedMessage to window when it has ended. Failed when the
    // folder cannot be made, the copy does not fit or the move fails:
    // launchProblem() says which, and nothing can be started.
    SetupRoute useDownloadedSetup(KernelHandle guard, const std::wstring& file, HWND window, UINT copiedMessage);
    // After the copy's message: setupDir holds the copy, or launchProblem()
    // says why not.
    void finishCopiedSetup();
    LaunchProblem launchProblem() const;
    // The package's size, when its copy did not fit.
    std::int64_t copyBytesNeeded() const;
    // Appends "-name true " or "-name false " to the extra switches.
    void addSetupParam(const std::string& name, bool value);
    // The extra switches: command-line text appended after the option pairs.
    std::string getExtraSetupParams() const;
    void setExtraSetupParams(const std::string& params);

    // Starts setupDir + "setup.exe" silently with the composed command line
    // and watches it every 200 ms: exit code 0 makes the folder the setup was
    // given the install path, writes the channel files and the registry value
    // for it and fires "EVENT_INSTALL_COMPLETE" (a silent install quits with
    // 0 instead), any other code reports the failure and quits with 103.
    // The process is created suspended and runs only once its image is the
    // file held. False when it could not be started (launchProblem() says
    // why). The progress goes to the top-level window titled notifyTitle.
    bool runSetup(const char* notifyTitle, InstallMode mode);

    InstallState state = STATE_READY;
    std::string version;

    class Impl;

private:
    InstallManager();
    ~InstallManager();

    EventSource source_; // first member: the manager publishes through it
    std::unique_ptr<Impl> impl_;
};
