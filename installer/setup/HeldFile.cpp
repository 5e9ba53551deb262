#include "installer/setup/HeldFile.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kChunk = 1 << 20;

HANDLE openHeld(const std::wstring& path, DWORD access, DWORD share)
{
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool rewind(HANDLE file)
{
    LARGE_INTEGER zero{};
    return SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) != FALSE;
}

bool readChunk(HANDLE file, std::vector<char>& buffer, DWORD& got)
{
    got = 0;
    return ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != FALSE;
}

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

bool copyBytes(HANDLE from, HANDLE to, const std::atomic<bool>* stop)
{
    std::vector<char> buffer(kChunk);
    DWORD got = 0;
    while (!stopped(stop) && readChunk(from, buffer, got)) {
        if (got == 0)
            return true;
        DWORD written = 0;
        if (!WriteFile(to, buffer.data(), got, &written, nullptr) || written != got)
            return false;
    }
    return false;
}

bool sameBytes(HANDLE a, HANDLE b, const std::atomic<bool>* stop)
{
    LARGE_INTEGER sizeA{}, sizeB{};
    if (!GetFileSizeEx(a, &sizeA) || !GetFileSizeEx(b, &sizeB) || sizeA.QuadPart != sizeB.QuadPart)
        return false;
    std::vector<char> bufferA(kChunk), bufferB(kChunk);
    LONGLONG done = 0;
    while (!stopped(stop)) {
        DWORD gotA = 0, gotB = 0;
        if (!readChunk(a, bufferA, gotA) || !readChunk(b, bufferB, gotB) || gotA != gotB)
            return false;
        if (gotA == 0)
            return done == sizeA.QuadPart;
        if (std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
            return false;
        done += gotA;
    }
    return false;
}

} // namespace

bool sameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
    return GetFileInformationByHandle(a, &infoA) && GetFileInformationByHandle(b, &infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

KernelHandle holdWithoutDelete(KernelHandle mover, const std::wstring& path)
{
    KernelHandle bridge(openHeld(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE));
    if (!bridge.valid() || !mover.valid() || !sameFile(bridge.get(), mover.get()))
        return KernelHandle();
    mover.reset();
    KernelHandle held(openHeld(path, GENERIC_READ, FILE_SHARE_READ));
    if (!held.valid() || !sameFile(held.get(), bridge.get()))
        return KernelHandle();
    return held;
}

KernelHandle takeDeleteAccess(KernelHandle held, const std::wstring& path)
{
    // The same bridge the other way: held is closed only once a handle that
    // shares deletion (and no writing) is open on the same file.
    KernelHandle bridge(openHeld(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE));
    if (!held.valid() || !bridge.valid() || !sameFile(bridge.get(), held.get()))
        return KernelHandle();
    held.reset();
    KernelHandle mover(openHeld(path, GENERIC_READ | DELETE, FILE_SHARE_READ));
    if (!mover.valid() || !sameFile(mover.get(), bridge.get()))
        return KernelHandle();
    return mover;
}

KernelHandle copyHeldFile(HANDLE from, const std::wstring& to, const std::atomic<bool>* stop)
{
    {
        KernelHandle out(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.valid())
            return KernelHandle();
        if (!rewind(from) || !copyBytes(from, out.get(), stop)) {
            out.reset();
            DeleteFileW(to.c_str());
            return KernelHandle();
        }
    }
    KernelHandle held(openHeld(to, GENERIC_READ, FILE_SHARE_READ));
    if (!held.valid() || !rewind(from) || !sameBytes(from, held.get(), stop)) {
        held.reset();
        DeleteFileW(to.c_str());
        return KernelHandle();
    }
    rewind(held.get());
    return held;
}
