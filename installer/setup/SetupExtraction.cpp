#include "installer/setup/SetupExtraction.h"

#include "configvalues/PackedResources.h"
#include "installer/setup/InstallManager.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

std::atomic<int> ExtractState{0};

namespace {

std::atomic<HANDLE> extractedGuard{nullptr};

// A stop is seen within one chunk: a quitting installer waits for no more.
constexpr DWORD kChunk = 1 << 20;

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

bool writeAll(HANDLE file, const char* data, DWORD size, const std::atomic<bool>* stop)
{
    for (DWORD done = 0; done < size;) {
        if (stopped(stop))
            return false;
        const DWORD want = std::min(kChunk, size - done);
        DWORD written = 0;
        if (!WriteFile(file, data + done, want, &written, nullptr) || written != want)
            return false;
        done += written;
    }
    return true;
}

// Reads the file back through the guard: what runs is what we wrote, even if
// someone changed it between our write and the guard's open.
bool sameBytes(HANDLE file, const char* expected, DWORD size, const std::atomic<bool>* stop)
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length) || length.QuadPart != size)
        return false;
    std::vector<char> chunk(kChunk);
    DWORD done = 0;
    while (done < size) {
        if (stopped(stop))
            return false;
        DWORD want = static_cast<DWORD>(std::min<size_t>(chunk.size(), size - done));
        DWORD got = 0;
        if (!ReadFile(file, chunk.data(), want, &got, nullptr) || got != want)
            return false;
        if (memcmp(chunk.data(), expected + done, got) != 0)
            return false;
        done += got;
    }
    return true;
}

DWORD WINAPI extractThreadProc(LPVOID param)
{
    std::unique_ptr<ExtractRequest> request(static_cast<ExtractRequest*>(param));
    KernelHandle guard;
    bool ok = extractResource(request->name.c_str(), request->folder.c_str(), guard, request->stop);
    if (ok) {
        HANDLE old = extractedGuard.exchange(guard.release());
        if (old)
            CloseHandle(old);
    }
    ExtractState.store(ok ? 1 : 2);
    return 0;
}

} // namespace

bool extractResource(const char* name, const wchar_t* folder, KernelHandle& guard, const std::atomic<bool>* stop)
{
    if (!folder || !name)
        return false;
    HRSRC found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(RT_INSTALLDATA));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!data || size == 0)
        return false;

    // The resource names are ASCII.
    const std::wstring path = std::wstring(folder) + std::wstring(name, name + strlen(name));
    {
        KernelHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
        if (!out.valid())
            return false;
        if (!writeAll(out.get(), data, size, stop)) {
            out.reset();
            DeleteFileW(path.c_str());
            return false;
        }
    }
    // Reading stays shared (starting the program needs it); writing, renaming
    // and deleting are refused to everyone while the guard is open.
    KernelHandle held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.valid() || !sameBytes(held.get(), data, size, stop)) {
        held.reset();
        DeleteFileW(path.c_str());
        return false;
    }
    guard = std::move(held);
    return true;
}

KernelHandle startExtractThread(const std::wstring& folder, const std::atomic<bool>* stop)
{
    auto request = std::make_unique<ExtractRequest>(ExtractRequest{kSetupResource, folder, stop});
    KernelHandle thread(CreateThread(nullptr, 0, extractThreadProc, request.get(), 0, nullptr));
    if (!thread.valid()) {
        ExtractState.store(2);
        return thread;
    }
    request.release(); // the thread frees it
    return thread;
}

KernelHandle takeExtractedSetupGuard()
{
    return KernelHandle(extractedGuard.exchange(nullptr));
}
