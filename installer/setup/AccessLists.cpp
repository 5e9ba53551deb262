#include "installer/setup/AccessLists.h"

#include "handles/KernelHandle.h"
#include "installer/setup/FolderTrust.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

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

Trustee trusteeOf(PSID sid)
{
    if (isSid(sid, WinLocalSystemSid))
        return Trustee::System;
    if (isSid(sid, WinBuiltinAdministratorsSid))
        return Trustee::Administrators;
    if (isSid(sid, WinCreatorOwnerSid))
        return Trustee::CreatorOwner;
    return isCurrentUser(sid) ? Trustee::Player : Trustee::Other;
}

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
    if (!owner)
        return false;
    std::vector<AccessEntry> entries;
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Allowed and denied entries have the same layout.
        const auto* plain = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const AccessEntry::Kind kind = header->AceType == ACCESS_ALLOWED_ACE_TYPE ? AccessEntry::Allow
                                       : header->AceType == ACCESS_DENIED_ACE_TYPE ? AccessEntry::Deny
                                                                                   : AccessEntry::Unknown;
        const Trustee who = kind == AccessEntry::Unknown ? Trustee::Other
                                                          : trusteeOf(const_cast<DWORD*>(&plain->SidStart));
        entries.push_back({kind, who, kind == AccessEntry::Unknown ? 0u : static_cast<std::uint32_t>(plain->Mask)});
    }
    return onlyTrustedMayChange(trusteeOf(owner), list != nullptr, entries);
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
