// The setup program's road from where it was checked to where it runs and
// back: a private folder of this run's own, the package moved (or copied)
// in and held there so that nobody can change it, and afterwards moved
// back to the download folder and the folder removed. Also what an ended
// run left of such folders.
#pragma once

#include "handles/KernelHandle.h"
#include "installer/setup/PrivateFolder.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// Why the package could not be brought to where it runs.
enum class RoadProblem {
    None,
    CannotPrepare,   // no folder could be made, the move or copy failed
    FolderTooLong,   // the folder's path leaves no room for the program's name
    NoRoomForCopy,   // the copy's drive has too little free space
};

class PackageRoad {
public:
    PackageRoad() = default;
    ~PackageRoad() { release(); }
    PackageRoad(const PackageRoad&) = delete;
    PackageRoad& operator=(const PackageRoad&) = delete;

    // A private folder under %TEMP%\Tavi_Temp\ for the embedded setup
    // program. False (and problem() says why) when it cannot be made.
    bool prepareEmbedded(bool elevated);
    // The checked package at file (in the download folder, held open as
    // home), held by mover (reading and DELETE access), is moved through
    // that handle into a private folder at the root of its drive: the same
    // volume, so it moves whatever its size, and it takes the private
    // folder's list (given beforehand, see givePrivateList) with it.
    bool moveIn(KernelHandle mover, const std::wstring& file, HANDLE home, bool elevated);
    // A drive without access lists: a copy of the package held as from, in
    // a private folder under the system's temporary folder (the user's when
    // not elevated), after a check of that drive's free space, made on a
    // thread of its own (a package of some GB takes a while): message is
    // posted to window when it has ended, and finishCopy() then tells
    // whether it is ready. The copy is compared with from through the
    // handle that then holds it. False when it could not start.
    bool startCopy(KernelHandle from, bool elevated, HWND window, UINT message);
    bool finishCopy();
    // The handle that keeps the program unchangeable while it runs
    // (reading only, shared for reading only).
    void hold(KernelHandle guard) { guard_ = std::move(guard); }
    HANDLE held() const { return guard_.get(); }
    // The setup has ended (or the run): the moved package goes back into
    // the download folder through its handle, and the private folder goes.
    void release();

    // Ends with a backslash; empty while there is none.
    const std::wstring& folder() const { return folder_.path(); }
    RoadProblem problem() const { return problem_; }
    // The drive root (or folder) and the bytes that a copy needed.
    const std::wstring& problemPlace() const { return problemPlace_; }
    std::int64_t problemBytes() const { return problemBytes_; }

    // The temporary folders of the embedded road and of the copy road.
    static bool userTempFolder(std::wstring& out);
    static std::wstring systemTempFolder();

private:
    static DWORD WINAPI copyThreadProc(LPVOID self);
    // Waits for the copy's thread; stop cuts it short first.
    void stopCopy(bool stop);
    PrivateFolder folder_;
    KernelHandle guard_;
    // The download folder the package came from; null on the copy and the
    // embedded roads.
    HANDLE home_ = nullptr;
    // The copy road: the checked package, the copy's hold once made, the
    // thread and where it reports.
    KernelHandle source_;
    KernelHandle copy_;
    KernelHandle copyThread_;
    std::atomic<bool> copyStop_{false};
    HWND window_ = nullptr;
    UINT message_ = 0;
    RoadProblem problem_ = RoadProblem::None;
    std::wstring problemPlace_;
    std::int64_t problemBytes_ = 0;
};

// What ended runs left: every private folder of ours directly in each of
// the given folders (each ending with a backslash) is removed; a package in
// one on the download drive goes back into the download folder (open as
// home) when that has none.
void recoverEarlierRuns(const std::wstring& driveRoot, HANDLE home, const std::wstring& homePath);
void removeEarlierTempFolders();
