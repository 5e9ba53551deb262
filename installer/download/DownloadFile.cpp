#include "installer/download/DownloadFile.h"

#include "installer/download/DownloadSidecar.h"

bool DownloadFile::prepare(const std::wstring& path, const std::wstring& sidecarPath, std::int64_t size,
                           const char* md5)
{
    path_ = path;
    sidecarPath_ = sidecarPath;
    const std::string sidecar = sidecarText(size, md5);
    const bool keep = sidecarFileNames(sidecarPath_, sidecar);
    // A partial file of another package that cannot be deleted must not get
    // this package's sidecar, or the next run would resume it.
    if (!keep && !DeleteFileW(path_.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        DeleteFileW(sidecarPath_.c_str());
        return false;
    }
    writeSidecarFile(sidecarPath_, sidecar);

    size_ = 0;
    if (keep) {
        file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
        if (file_.valid()) {
            LARGE_INTEGER length{};
            LARGE_INTEGER end{};
            if (!GetFileSizeEx(file_.get(), &length) ||
                !SetFilePointerEx(file_.get(), LARGE_INTEGER{}, &end, FILE_END))
                return false;
            size_ = static_cast<std::uint64_t>(length.QuadPart);
            // Longer than the package: no range of it can be resumed.
            if (length.QuadPart > size && !cutBack(0))
                return false;
            return true;
        }
    }
    file_.reset(
        CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file_.valid();
}

bool DownloadFile::append(const void* data, DWORD length, DWORD* error)
{
    DWORD done = 0;
    while (done < length) {
        DWORD n = 0;
        if (!WriteFile(file_.get(), static_cast<const char*>(data) + done, length - done, &n, nullptr) ||
            n == 0) {
            *error = GetLastError();
            size_ += done;
            return false;
        }
        done += n;
    }
    size_ += done;
    return true;
}

bool DownloadFile::cutBack(std::uint64_t size)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!file_ || !SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get()))
        return false;
    size_ = size;
    return true;
}

bool DownloadFile::roomFor(std::uint64_t missing) const
{
    const std::size_t slash = path_.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path_.substr(0, slash + 1);
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.empty() ? nullptr : folder.c_str(), &available, nullptr, nullptr))
        return true;
    return available.QuadPart >= missing;
}

void DownloadFile::close()
{
    file_.reset();
}

void DownloadFile::remove()
{
    DeleteFileW(path_.c_str());
    DeleteFileW(sidecarPath_.c_str());
    size_ = 0;
}
