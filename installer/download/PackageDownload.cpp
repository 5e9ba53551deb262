#include "installer/download/PackageDownload.h"

#include "installer/download/AsyncWinHttp.h"
#include "installer/download/DownloadReports.h"
#include "installer/download/MD5Checksum.h"
#include "installer/download/MD5Match.h"
#include "installer/setup/HeldFolder.h"
#include "installer/setup/InstallManager.h"
#include "platform/TextConversion.h"

#include <cctype>

std::wstring downloadFolder()
{
    const std::wstring folder = downloadFolderName(InstallManager::instance().getDefaultInstallPath());
    // A folder that cannot be made shows when its file cannot be created.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring downloadFilePath()
{
    return downloadFolder() + L"\\setup.exe";
}

namespace {

std::wstring lowerCase(std::string digest)
{
    for (char& c : digest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ansiToWide(digest.c_str());
}

} // namespace

std::wstring lowerMD5OfFile(const wchar_t* path, const std::atomic<bool>* stop)
{
    return lowerCase(CMD5Checksum::getFileMD5(path, stop));
}

void onDownloadNotify(void* context, AsyncWinHttp*, int code, std::int64_t done, std::int64_t total)
{
    auto* target = static_cast<DownloadReportTarget*>(context);
    if (!target)
        return;
    ReportParams params;
    UINT message;
    if (code == DOWNLOAD_PROGRESS) {
        target->bytesPerUnit.store(progressUnit(total));
        params = progressReportParams(done, total);
        message = WM_DOWNLOAD_PROGRESS;
    } else if (code == DOWNLOAD_CLOSED) {
        params = finishedReportParams(done, total);
        message = WM_DOWNLOAD_FINISHED;
    } else {
        return;
    }
    PostMessageW(target->window, message, static_cast<WPARAM>(params.wParam), static_cast<LPARAM>(params.lParam));
}

bool verifyPackage(const std::wstring& path, const std::wstring& expectedMD5, KernelHandle& guard,
                   std::wstring& computed, const std::atomic<bool>* stop)
{
    // Reading stays shared; writing, renaming and deleting are refused to
    // everyone else from here on, so what was hashed is what runs. Deleting
    // is ours: this handle moves the file to where it runs, and gives it the
    // access list of that place (a file that someone else owns may refuse
    // us that: it is then copied instead).
    // Its owner too, so that nobody who planted it can change its list back.
    // The file itself: a link in its place is not the package.
    const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT;
    KernelHandle held(CreateFileW(path.c_str(), GENERIC_READ | DELETE | WRITE_DAC | WRITE_OWNER, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, flags, nullptr));
    if (!held.valid() && GetLastError() == ERROR_ACCESS_DENIED)
        held.reset(CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags,
                               nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (held.valid() && (!GetFileInformationByHandle(held.get(), &info) || info.nNumberOfLinks != 1 ||
                         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !namesEntry(held.get(), path)))
        held.reset();
    computed = held.valid() ? lowerCase(CMD5Checksum::getOpenFileMD5(held.get(), stop))
                            : lowerMD5OfFile(path.c_str(), stop);
    if (!held.valid() || (stop && stop->load()) || !sameMD5(expectedMD5, computed))
        return false;
    guard = std::move(held);
    return true;
}
