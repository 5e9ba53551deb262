#include "installer/setup/FolderTrust.h"

namespace {

bool trusted(Trustee who)
{
    return who == Trustee::System || who == Trustee::Administrators || who == Trustee::Player;
}

} // namespace

bool onlyTrustedMayChange(Trustee owner, bool hasList, const std::vector<AccessEntry>& list)
{
    if (!trusted(owner) || !hasList)
        return false;
    for (const AccessEntry& entry : list) {
        if (entry.kind == AccessEntry::Unknown)
            return false;
        if (entry.kind == AccessEntry::Deny || trusted(entry.who) || entry.who == Trustee::CreatorOwner)
            continue;
        if (entry.mask & kFolderChangeRights)
            return false;
    }
    return true;
}
