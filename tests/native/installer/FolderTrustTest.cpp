#include "installer/setup/FolderTrust.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kFull = 0x001F01FF;      // FILE_ALL_ACCESS
constexpr std::uint32_t kReadRun = 0x001200A9;   // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
constexpr std::uint32_t kModify = 0x001301BF;    // what "Authenticated Users" get below a drive's root
constexpr std::uint32_t kAppendOnly = 0x00000004; // create folders, as at C:\ for users

AccessEntry allow(Trustee who, std::uint32_t mask) { return {AccessEntry::Allow, who, mask}; }

} // namespace

TEST(FolderTrust, OwnersAndEntries)
{
    const std::vector<AccessEntry> ours = {allow(Trustee::System, kFull), allow(Trustee::Administrators, kFull),
                                           allow(Trustee::Player, kFull)};
    struct Case {
        const char* what;
        Trustee owner;
        bool hasList;
        std::vector<AccessEntry> list;
        bool trusted;
    } cases[] = {
        {"the list we give", Trustee::Administrators, true, ours, true},
        {"owned by the player", Trustee::Player, true, ours, true},
        {"owned by SYSTEM", Trustee::System, true, ours, true},
        {"owned by another user", Trustee::Other, true, ours, false},
        {"no list at all", Trustee::Administrators, false, {}, false},
        {"an empty list", Trustee::Administrators, true, {}, true},
        {"others may read and run", Trustee::Player, true, {allow(Trustee::Other, kReadRun)}, true},
        {"others may modify", Trustee::Player, true, {allow(Trustee::Other, kModify)}, false},
        {"others may add a folder", Trustee::Player, true, {allow(Trustee::Other, kAppendOnly)}, false},
        {"others may delete children", Trustee::Player, true, {allow(Trustee::Other, 0x40)}, false},
        {"others may change the list", Trustee::Player, true, {allow(Trustee::Other, 0x00040000)}, false},
        {"others may take it over", Trustee::Player, true, {allow(Trustee::Other, 0x00080000)}, false},
        {"others may rename it", Trustee::Player, true, {allow(Trustee::Other, 0x00010000)}, false},
        {"others hold GENERIC_WRITE", Trustee::Player, true, {allow(Trustee::Other, 0x40000000)}, false},
        {"others hold GENERIC_ALL", Trustee::Player, true, {allow(Trustee::Other, 0x10000000)}, false},
        {"creator owner may do anything", Trustee::Player, true, {allow(Trustee::CreatorOwner, kFull)}, true},
        {"a deny entry for others", Trustee::Player, true, {{AccessEntry::Deny, Trustee::Other, kFull}}, true},
        {"an entry of a kind not read", Trustee::Player, true, {{AccessEntry::Unknown, Trustee::Other, 0}}, false},
        {"a deny does not undo a later allow", Trustee::Player, true,
         {{AccessEntry::Deny, Trustee::Other, kFull}, allow(Trustee::Other, kModify)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onlyTrustedMayChange(c.owner, c.hasList, c.list), c.trusted) << c.what;
}
