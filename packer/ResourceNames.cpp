#include "packer/ResourceNames.h"

void ToUpperAscii(std::string& name, LeadBytePredicate isLead)
{
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A trail byte can lie between a and z, so the pair is stepped over; a lead byte at the
        // very end has no partner to skip.
        if (isLead(c) && i + 1 < name.size())
            ++i;
        else if (c >= 'a' && c <= 'z')
            name[i] = char(c - 'a' + 'A');
    }
}

bool IsIconName(const std::string& name)
{
    std::string upper = name;
    ToUpperAscii(upper);
    return upper == "ICON";
}
