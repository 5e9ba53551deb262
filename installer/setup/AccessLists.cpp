#include "installer/setup/AccessLists.h"

#include "handles/KernelHandle.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace {

struct LocalFreeTraits : ZeroIsEmpty {
    static void close(HLOCAL p) { LocalFree(p); }
};
using LocalMemory = Holder<HLOCAL, LocalFreeTraits>;

bool isSid(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

bool isCurrentUser(PSID sid)
{
    std::string user;
    char* text = nullptr;
    if (!currentUserSid(user) || !ConvertSidToStringSidA(sid, &text))
        return false;
    LocalMemory hold(text);
    return user == text;
}

bool trusted(PSID sid)
{
    return isSid(sid, WinLocalSystemSid) || isSid(sid, WinBuiltinAdministratorsSid) || isCurrentUser(sid);
}

// What lets a holder change a folder or what is in it.
constexpr DWORD kChangeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                GENERIC_ALL | MAXIMUM_ALLOWED;

bool setDescriptor(HANDLE file, const std::string& sddl, SECURITY_INFORMATION what)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return false;
    LocalMemory descriptor(raw);
    return SetKernelObjectSecurity(file, what, descriptor.get()) != FALSE;
}

} // namespace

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

std::string privateListText(bool folder, bool elevated)
{
    std::string user;
    if (!currentUserSid(user))
        return std::string();
    const std::string flags = folder ? "OICI" : "";
    // Read and run (and list a folder), nothing more.
    const std::string player = elevated ? "GRGX" : "FA";
    return "D:P(A;" + flags + ";FA;;;SY)(A;" + flags + ";FA;;;BA)(A;" + flags + ";" + player + ";;;" + user + ")";
}

std::string downloadListText()
{
    std::string user;
    if (!currentUserSid(user))
        return std::string();
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")";
}

bool givePrivateList(HANDLE file, bool elevated)
{
    // The whole list replaced through the handle, nothing merged from the
    // folder above (Wine's SetSecurityInfo on a file handle reports success
    // and still leaves everyone reading).
    const std::string list = privateListText(false, elevated);
    if (list.empty())
        return false;
    // Only an elevated token may make Administrators the owner.
    if (elevated && setDescriptor(file, "O:BA" + list, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION))
        return true;
    return setDescriptor(file, list, DACL_SECURITY_INFORMATION);
}

bool onlyTrustedMayChange(HANDLE folder)
{
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &list, nullptr, &raw) != ERROR_SUCCESS)
        return false;
    LocalMemory descriptor(raw);
    // No list at all lets everyone in.
    if (!owner || !list || !trusted(owner))
        return false;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE)
            continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false; // a kind we do not read is no list we can trust
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        // Stands for whoever creates something inside: us, or the player.
        if (isSid(sid, WinCreatorOwnerSid) || trusted(sid))
            continue;
        if (allowed->Mask & kChangeRights)
            return false;
    }
    return true;
}

std::wstring finalPathOf(HANDLE h)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (n >= path.size()) {
        path.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    path.resize(n < path.size() ? n : 0);
    return path;
}
