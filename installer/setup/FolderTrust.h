// Whether a folder's owner and access list let only Administrators, SYSTEM
// and the player change it: the decision alone, on the list as read, free
// of Windows so that it is tested as a table.
#pragma once

#include <cstdint>
#include <vector>

enum class Trustee {
    System,
    Administrators,
    Player,       // the user this process runs as
    CreatorOwner, // stands for whoever makes something inside
    Other,
};

struct AccessEntry {
    enum Kind { Allow, Deny, Unknown } kind;
    Trustee who;
    std::uint32_t mask;
};

// The rights that let a holder add, delete, rename or rewrite anything in a
// folder, or change its list or owner (the generic rights and
// MAXIMUM_ALLOWED included).
constexpr std::uint32_t kFolderChangeRights = 0x0002 /* add file */ | 0x0004 /* add subfolder */ |
                                               0x0010 /* write EA */ | 0x0040 /* delete child */ |
                                               0x0100 /* write attributes */ | 0x00010000 /* DELETE */ |
                                               0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */ |
                                               0x02000000 /* MAXIMUM_ALLOWED */ | 0x10000000 /* GENERIC_ALL */ |
                                               0x40000000 /* GENERIC_WRITE */;

// Owned by System, Administrators or the Player, a list present (none lets
// everyone in), and no entry that allows anybody else a change right; an
// entry of a kind not read fails. Deny entries only take away. Inherited and
// inherit-only entries count alike: they reach what is made inside.
bool onlyTrustedMayChange(Trustee owner, bool hasList, const std::vector<AccessEntry>& list);
