#include "installer/PrivateFolder.h"

#include "handles/KernelHandle.h"
#include "installer/TempFolderName.h"

#include <windows.h>

#include <ntsecapi.h>
#include <sddl.h>

#include <memory>

namespace {

// What the security API hands out to be freed with LocalFree.
struct LocalFreeTraits : ZeroIsEmpty {
    static void close(HLOCAL p) { LocalFree(p); }
};
using LocalMemory = Holder<HLOCAL, LocalFreeTraits>;

struct FindCloseTraits {
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
using FileSearch = Holder<HANDLE, FindCloseTraits>;

// The SID of the user this process runs as, in its text form.
bool currentUserSid(std::string& out)
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return false;
    KernelHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return false;
    std::unique_ptr<char[]> buffer(new char[size]);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size))
        return false;
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text))
        return false;
    LocalMemory hold(text);
    out = text;
    return true;
}

} // namespace

bool PrivateFolder::create(const std::string& parent, const std::string& prefix)
{
    remove();
    unsigned char random[16];
    std::string user;
    if (!RtlGenRandom(random, sizeof random) || !currentUserSid(user))
        return false;
    // Protected: nothing is inherited from the temporary folder. The three
    // entries are inherited by what is created inside.
    const std::string sddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")";
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    LocalMemory descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const std::string path = parent + prefix + hexDigits(random, sizeof random) + "\\";
    // Fails on anything already there, folder, file or link alike.
    if (!CreateDirectoryA(path.c_str(), &attributes))
        return false;
    path_ = path;
    return true;
}

void PrivateFolder::remove()
{
    if (path_.empty())
        return;
    WIN32_FIND_DATAA found;
    FileSearch search(FindFirstFileA((path_ + "*").c_str(), &found));
    if (search.valid()) {
        do {
            // Not into folders: only what sits directly in ours is deleted.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path_ + found.cFileName).c_str());
        } while (FindNextFileA(search.get(), &found));
    }
    if (RemoveDirectoryA(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
        GetLastError() == ERROR_PATH_NOT_FOUND)
        path_.clear();
}
