#include "packer/ResourceWriters.h"

#include "configvalues/PackedResources.h"
#include "handles/KernelHandle.h"
#include "handles/ModuleHandle.h"
#include "packer/PackerLimits.h"
#include "platform/DllSearch.h"

#include <windows.h>

#include <memory>
#include <new>

namespace {

bool readExactly(HANDLE file, uint8_t* into, uint64_t size)
{
    // ReadFile takes a 32-bit count, so a large file is read in pieces of 64 MB: 150 MB takes
    // reads of 64, 64 and 22.
    constexpr DWORD kChunk = 64u << 20;
    while (size) {
        DWORD want = size > kChunk ? kChunk : DWORD(size);
        DWORD got = 0;
        // A successful read of zero bytes means the file ended early; without that test the loop
        // would never finish.
        if (!ReadFile(file, into, want, &got, nullptr) || got == 0)
            return false;
        into += got;
        size -= got;
    }
    return true;
}

} // namespace

bool readWholeFile(HANDLE file, uint64_t limit, std::vector<uint8_t>& bytes)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || uint64_t(size.QuadPart) > limit)
        return false;
    // Running out of memory throws std::bad_alloc here, whereas WriteFileResource returns false
    // for it.
    bytes.resize(size_t(size.QuadPart));
    return readExactly(file, bytes.data(), bytes.size());
}

int64_t fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool WriteBytesResource(HANDLE update, const std::string& name, const uint8_t* data, uint32_t size)
{
    if (!update || size == 0)
        return false;
    return UpdateResourceA(update, MAKEINTRESOURCEA(RT_INSTALLDATA), name.c_str(), 0,
                           const_cast<uint8_t*>(data), size) != FALSE;
}

bool WriteFileResource(HANDLE update, const std::string& name, const std::wstring& path)
{
    if (!update)
        return false;
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid())
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart == 0 ||
        uint64_t(size.QuadPart) > kMaxPackedBytes)
        return false;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(size.QuadPart)]);
    if (!bytes || !readExactly(file.get(), bytes.get(), uint64_t(size.QuadPart)))
        return false;
    return WriteBytesResource(update, name, bytes.get(), uint32_t(size.QuadPart));
}

bool WriteIconResources(const std::wstring& path, HANDLE update, std::vector<IconImage>* images)
{
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<uint8_t> bytes;
    if (!file.valid() || !readWholeFile(file.get(), kMaxPackedBytes, bytes))
        return false;
    file.reset();
    std::vector<IconImage> found;
    if (!parseIconDirectory(bytes.data(), bytes.size(), found))
        return false;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!UpdateResourceA(update, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(WORD(i + 1)), 0,
                             bytes.data() + found[i].offset, found[i].size))
            return false;
    }
    if (images)
        *images = std::move(found);
    return true;
}

std::vector<uint8_t> readIconGroup(const std::wstring& modulePath)
{
    ModuleHandle module(loadFileAsData(modulePath.c_str()));
    if (!module)
        return {};
    HRSRC found = FindResourceA(module.get(), MAKEINTRESOURCEA(kIconGroupId), MAKEINTRESOURCEA(14));
    DWORD size = found ? SizeofResource(module.get(), found) : 0;
    HGLOBAL loaded = size ? LoadResource(module.get(), found) : nullptr;
    const uint8_t* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

bool WriteIconGroup(HANDLE update, const std::vector<uint8_t>& group)
{
    return UpdateResourceA(update, MAKEINTRESOURCEA(14), MAKEINTRESOURCEA(kIconGroupId), 0,
                           const_cast<uint8_t*>(group.data()), DWORD(group.size())) != FALSE;
}
