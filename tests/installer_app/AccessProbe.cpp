// access_probe PATH: prints, with the security API, what the access list of
// the file or folder PATH says, one fact a line:
//   user SID             the SID of the user this probe runs as
//   protected yes|no     whether entries of the parent are kept out
//   allow|deny|other SID MASK FLAGS   each entry, mask and flags in hex
// Exit code 1 when the list cannot be read.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

namespace {

void printSid(const char* what, PSID sid)
{
    char* text = nullptr;
    if (sid && ConvertSidToStringSidA(sid, &text)) {
        std::printf("%s %s", what, text);
        LocalFree(text);
    } else {
        std::printf("%s ?", what);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        char buffer[256];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
            printSid("user", reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
            std::printf("\n");
        }
        CloseHandle(token);
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(argv[1], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &sd) != ERROR_SUCCESS)
        return 1;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    std::printf("protected %s\n", (control & SE_DACL_PROTECTED) ? "yes" : "no");
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)))
            return 1;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            printSid(header->AceType == ACCESS_ALLOWED_ACE_TYPE ? "allow" : "deny", &ace->SidStart);
            std::printf(" %lx %x\n", ace->Mask, header->AceFlags);
        } else {
            std::printf("other ? 0 %x\n", header->AceFlags);
        }
    }
    LocalFree(sd);
    return 0;
}
