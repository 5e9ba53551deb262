#include "installer/setup/PackageRoad.h"

#include "handles/FileSearch.h"
#include "installer/setup/HeldFile.h"
#include "installer/setup/OpenFileRename.h"
#include "installer/setup/TempFolderName.h"
#include "toolkit/DevLog.h"

#include <cwchar>
#include <vector>

namespace {

constexpr const wchar_t* kProgram = L"setup.exe";

std::wstring parentOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The program's full name must stay within what the system starts.
bool roomForProgram(const std::wstring& parent)
{
    const size_t name = wcslen(kPrivateFolderPrefix) + 2 * kPrivateFolderRandomBytes + 1 + wcslen(kProgram);
    return parent.size() + name < MAX_PATH;
}

// The file itself (no link, one name only), for moving it.
KernelHandle openPackage(const std::wstring& path)
{
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info) || info.nNumberOfLinks != 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return KernelHandle();
    return file;
}

// Each private folder of ours directly in parent, adopted so that it can
// be cleared; visit may take what it needs out of it first.
template <typename Visit> void eachEarlierFolder(const std::wstring& parent, Visit visit)
{
    WIN32_FIND_DATAW found;
    std::vector<std::wstring> names;
    {
        FileSearch search(FindFirstFileW((parent + L"*").c_str(), &found));
        if (!search.valid())
            return;
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isPrivateFolderName(found.cFileName))
                names.push_back(found.cFileName);
        } while (FindNextFileW(search.get(), &found));
    }
    for (const std::wstring& name : names) {
        PrivateFolder folder;
        // A folder still in use by another run is held: its files and the
        // folder itself refuse to go.
        if (!folder.adopt(parent + name + L"\\"))
            continue;
        visit(folder);
        folder.remove();
    }
}

} // namespace

bool PackageRoad::userTempFolder(std::wstring& out)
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
    return true;
}

std::wstring PackageRoad::systemTempFolder()
{
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    std::wstring root(windows, n);
    if (root.back() != L'\\')
        root += L'\\';
    // Newer systems keep one that only SYSTEM and Administrators may use.
    const DWORD own = GetFileAttributesW((root + L"SystemTemp").c_str());
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_DIRECTORY))
        return root + L"SystemTemp\\";
    return root + L"Temp\\";
}

bool PackageRoad::prepareEmbedded(bool elevated)
{
    std::wstring parent;
    if (!userTempFolder(parent)) {
        problem_ = RoadProblem::CannotPrepare;
        return false;
    }
    if (!roomForProgram(parent)) {
        problem_ = RoadProblem::FolderTooLong;
        problemPlace_ = parent;
        return false;
    }
    // An existing folder is fine; a failure shows as no private folder.
    CreateDirectoryW(parent.c_str(), nullptr);
    if (!folder_.create(parent, elevated)) {
        devLog("cannot make the setup folder");
        problem_ = RoadProblem::CannotPrepare;
        problemPlace_ = parent;
        return false;
    }
    return true;
}

bool PackageRoad::moveIn(KernelHandle mover, const std::wstring& file, HANDLE homeFolder, bool elevated)
{
    problem_ = RoadProblem::CannotPrepare;
    // At the drive's root: no folder on its way that another user made.
    std::wstring home = parentOf(file);
    if (!home.empty())
        home.pop_back();
    const std::wstring root = parentOf(home);
    if (root.empty() || !homeFolder || !folder_.create(root, elevated)) {
        devLog("cannot make the setup folder");
        return false;
    }
    if (!renameOpenFileInto(mover.get(), folder_.handle(), kProgram, false)) {
        devLog("cannot move the package");
        folder_.remove();
        return false;
    }
    home_ = homeFolder;
    // Asked through the handles: the package is in the very folder we hold.
    if (!folder_.holds(mover.get())) {
        devLog("the package is not in the setup folder");
        renameOpenFileInto(mover.get(), home_, kProgram, false);
        home_ = nullptr;
        folder_.remove();
        return false;
    }
    guard_ = holdWithoutDelete(std::move(mover), folder_.path() + kProgram);
    if (!guard_.valid()) {
        devLog("cannot hold the package");
        // Back where it came from, not deleted with the folder.
        KernelHandle again = openPackage(folder_.path() + kProgram);
        if (again.valid())
            renameOpenFileInto(again.get(), home_, kProgram, false);
        home_ = nullptr;
        folder_.remove();
        return false;
    }
    problem_ = RoadProblem::None;
    return true;
}

bool PackageRoad::startCopy(KernelHandle from, bool elevated, HWND window, UINT message)
{
    problem_ = RoadProblem::CannotPrepare;
    std::wstring parent;
    if (elevated) {
        parent = systemTempFolder();
    } else if (userTempFolder(parent)) {
        CreateDirectoryW(parent.c_str(), nullptr);
    }
    if (parent.empty() || !from.valid())
        return false;
    if (!roomForProgram(parent)) {
        problem_ = RoadProblem::FolderTooLong;
        problemPlace_ = parent;
        return false;
    }
    // Nothing is filled when it cannot all fit.
    LARGE_INTEGER size{};
    ULARGE_INTEGER available{};
    if (!GetFileSizeEx(from.get(), &size) || !GetDiskFreeSpaceExW(parent.c_str(), &available, nullptr, nullptr))
        return false;
    if (available.QuadPart < static_cast<ULONGLONG>(size.QuadPart)) {
        problem_ = RoadProblem::NoRoomForCopy;
        problemPlace_ = parent;
        problemBytes_ = size.QuadPart;
        return false;
    }
    if (!folder_.create(parent, elevated)) {
        devLog("cannot make the setup folder");
        return false;
    }
    source_ = std::move(from);
    window_ = window;
    message_ = message;
    copyStop_.store(false);
    copyThread_.reset(CreateThread(nullptr, 0, &PackageRoad::copyThreadProc, this, 0, nullptr));
    if (!copyThread_.valid()) {
        source_.reset();
        folder_.remove();
        return false;
    }
    problem_ = RoadProblem::None;
    return true;
}

DWORD WINAPI PackageRoad::copyThreadProc(LPVOID self)
{
    auto* road = static_cast<PackageRoad*>(self);
    road->copy_ = copyHeldFile(road->source_.get(), road->folder_.path() + kProgram, &road->copyStop_);
    PostMessageW(road->window_, road->message_, 0, 0);
    return 0;
}

bool PackageRoad::finishCopy()
{
    stopCopy(false);
    source_.reset();
    guard_ = std::move(copy_);
    if (!guard_.valid() || !folder_.holds(guard_.get())) {
        devLog("cannot copy the package");
        guard_.reset();
        folder_.remove();
        problem_ = RoadProblem::CannotPrepare;
        return false;
    }
    return true;
}

void PackageRoad::stopCopy(bool stop)
{
    if (!copyThread_.valid())
        return;
    if (stop)
        copyStop_.store(true);
    WaitForSingleObject(copyThread_.get(), INFINITE);
    copyThread_.reset();
}

void PackageRoad::release()
{
    stopCopy(true);
    copy_.reset();
    source_.reset();
    if (home_ && guard_.valid()) {
        KernelHandle mover = takeDeleteAccess(std::move(guard_), folder_.path() + kProgram);
        if (mover.valid())
            renameOpenFileInto(mover.get(), home_, kProgram, true);
    }
    home_ = nullptr;
    guard_.reset();
    folder_.remove();
}

void recoverEarlierRuns(const std::wstring& driveRoot, HANDLE home, const std::wstring& homePath)
{
    eachEarlierFolder(driveRoot, [&](PrivateFolder& folder) {
        // The package of an ended run goes back where the next download
        // finds it complete; one that is there already wins.
        const DWORD there = GetFileAttributesW((homePath + L"\\" + kProgram).c_str());
        if (!home || there != INVALID_FILE_ATTRIBUTES)
            return;
        KernelHandle package = openPackage(folder.path() + kProgram);
        if (package.valid() && folder.holds(package.get()))
            renameOpenFileInto(package.get(), home, kProgram, false);
    });
}

void removeEarlierTempFolders()
{
    std::wstring user;
    if (PackageRoad::userTempFolder(user))
        eachEarlierFolder(user, [](PrivateFolder&) {});
    const std::wstring systemTemp = PackageRoad::systemTempFolder();
    if (!systemTemp.empty())
        eachEarlierFolder(systemTemp, [](PrivateFolder&) {});
}
