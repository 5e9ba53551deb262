#include "installer/download/MD5Checksum.h"

#include "handles/KernelHandle.h"

#include <windows.h>

#include <memory>

std::string CMD5Checksum::getFileMD5(const wchar_t* path, const std::atomic<bool>* stop)
{
    KernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return getOpenFileMD5(file.get(), stop);
}

std::string CMD5Checksum::getOpenFileMD5(void* handle, const std::atomic<bool>* stop)
{
    CMD5Checksum md5;
    HANDLE file = static_cast<HANDLE>(handle);
    LARGE_INTEGER size;
    const LARGE_INTEGER start{};
    if (CloseHandleTraits::valid(file) && SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
        GetFileSizeEx(file, &size)) {
        const DWORD kChunk = 4 * 1024 * 1024;
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunk]);
        std::uint64_t remaining = static_cast<std::uint64_t>(size.QuadPart);
        while (remaining > 0 && !(stop && stop->load())) {
            DWORD want = remaining < kChunk ? static_cast<DWORD>(remaining) : kChunk;
            DWORD got = 0;
            if (!ReadFile(file, buffer.get(), want, &got, nullptr) || got == 0)
                break;
            md5.update(buffer.get(), got);
            remaining -= got;
            if (got < want)
                break; // the file is shorter than it was when opened
        }
    }
    return md5.finalize();
}
