#include "installer/wizard/TypedFolder.h"

#include <cstring>

TypedFolder parseTypedFolder(const std::string& text, LeadBytePredicate isLeadByte)
{
    TypedFolder folder;
    int backslash = -1, slash = -1;
    bool laterColon = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte && isLeadByte(c) && i + 1 < text.size()) {
            ++i; // the trail byte is part of the character
            continue;
        }
        if (c != '\0' && std::strchr("/*?<>|\"", c))
            folder.forbiddenCharacter = true;
        if (c == '\\' && backslash < 0)
            backslash = static_cast<int>(i);
        if (c == '/' && slash < 0)
            slash = static_cast<int>(i);
        if (c == ':' && i != 1)
            laterColon = true;
    }
    folder.separator = backslash >= 0 ? backslash : slash;
    if (text.size() == 2)
        folder.separator = 1;
    if (folder.separator >= 0)
        folder.root = text.substr(0, static_cast<size_t>(folder.separator) + 1);
    folder.appendInstallFolder = folder.separator == 1;
    const unsigned char drive = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    folder.onDrive = letter && text.size() >= 2 && text[1] == ':' && (text.size() == 2 || text[2] == '\\') &&
                     !laterColon;
    return folder;
}

std::string installPathFromBrowsed(const std::string& chosen, const std::string& installFolder)
{
    if (chosen.empty())
        return "";
    std::string folder = chosen;
    if (folder.size() == 3)
        folder.erase(2);
    return folder + "\\" + installFolder;
}
