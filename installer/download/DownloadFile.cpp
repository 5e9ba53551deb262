#include "installer/download/DownloadFile.h"

#include "installer/download/DownloadSidecar.h"

#include <vector>

namespace {

std::wstring finalPath(HANDLE h)
{
    std::wstring text(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD n = GetFinalPathNameByHandleW(h, &text[0], static_cast<DWORD>(text.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return std::wstring();
        if (n < text.size()) {
            text.resize(n);
            return text;
        }
        text.resize(n + 1);
    }
    return std::wstring();
}

bool samePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// A plain file of this folder under this name: no reparse point, one link
// only, and a handle that leads where the name says (under Wine a Unix
// link is no reparse point, but its handle's final path names the target).
bool plainFileHere(HANDLE h, const std::wstring& path)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || info.nNumberOfLinks != 1)
        return false;
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return true;
    KernelHandle folder(CreateFileW(path.substr(0, slash).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const std::wstring there = finalPath(h);
    const std::wstring folderThere = folder.valid() ? finalPath(folder.get()) : std::wstring();
    if (there.empty() || folderThere.empty())
        return true; // nothing more to compare with
    return samePath(there, folderThere + L"\\" + path.substr(slash + 1));
}

// Opens the name once, for everything the download does with it, sharing
// nothing; created tells whether this call made it.
HANDLE openOnce(const std::wstring& path, bool* created)
{
    const DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    *created = false;
    HANDLE h = CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND)
        return h;
    // Made only where no name is, not even a link that leads nowhere.
    h = CreateFileW(path.c_str(), access, 0, nullptr, CREATE_NEW, flags, nullptr);
    *created = h != INVALID_HANDLE_VALUE;
    return h;
}

bool deleteThrough(HANDLE h)
{
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != FALSE;
}

std::string readAll(HANDLE h, std::size_t most)
{
    std::vector<char> content(most);
    DWORD got = 0;
    while (got < content.size()) {
        DWORD n = 0;
        if (!ReadFile(h, content.data() + got, static_cast<DWORD>(content.size() - got), &n, nullptr) || n == 0)
            break;
        got += n;
    }
    return std::string(content.data(), got);
}

bool fileSizeOf(HANDLE h, std::uint64_t* size)
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(h, &length))
        return false;
    *size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

bool rewrite(HANDLE h, const std::string& text)
{
    if (!SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        return false;
    DWORD done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        if (!WriteFile(h, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) || n == 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

FileOpening DownloadFile::prepare(const std::wstring& path, const std::wstring& sidecarPath, std::int64_t size,
                                  const char* md5)
{
    path_ = path;
    sidecarPath_ = sidecarPath;
    size_ = 0;
    bool created = false;
    KernelHandle file(openOnce(path_, &created));
    if (!file.valid())
        return GetLastError() == ERROR_SHARING_VIOLATION ? FileOpening::Busy : FileOpening::CannotWrite;
    if (!plainFileHere(file.get(), path_))
        return FileOpening::CannotWrite;
    file_ = std::move(file);

    const std::string text = sidecarText(size, md5);
    bool sidecarCreated = false;
    KernelHandle sidecar(openOnce(sidecarPath_, &sidecarCreated));
    if (sidecar.valid() && !plainFileHere(sidecar.get(), sidecarPath_))
        sidecar.reset();
    const bool keep = !created && sidecar.valid() && !sidecarCreated &&
                      sidecarNames(readAll(sidecar.get(), sidecarReadLength(text)), text);
    if (sidecar.valid())
        rewrite(sidecar.get(), text); // a failure only costs the next run its resumption
    sidecar_ = std::move(sidecar);

    std::uint64_t held = 0;
    if (!fileSizeOf(file_.get(), &held))
        return FileOpening::CannotWrite;
    size_ = held;
    // A part of another package, or one longer than the package: emptied
    // through the handle. Without a sidecar of ours nothing is resumed.
    if ((!keep || held > static_cast<std::uint64_t>(size < 0 ? 0 : size)) && !cutBack(0))
        return FileOpening::CannotWrite;
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(file_.get(), LARGE_INTEGER{}, &end, FILE_END))
        return FileOpening::CannotWrite;
    return FileOpening::Ready;
}

bool DownloadFile::append(const void* data, DWORD length, DWORD* error)
{
    DWORD done = 0;
    while (done < length) {
        DWORD n = 0;
        if (!WriteFile(file_.get(), static_cast<const char*>(data) + done, length - done, &n, nullptr) || n == 0) {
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
    sidecar_.reset();
}

void DownloadFile::remove()
{
    if (file_)
        deleteThrough(file_.get());
    if (sidecar_)
        deleteThrough(sidecar_.get());
    close();
    size_ = 0;
}
