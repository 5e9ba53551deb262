#include "installer/setup/SpreaderCode.h"

std::vector<std::string> splitString(const char* text)
{
    std::vector<std::string> parts(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '.')
            parts.emplace_back();
        else
            parts.back() += *c;
    }
    return parts;
}

const char* fileNamePart(const char* path, LeadBytePredicate isLeadByte)
{
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        if (isLeadByte && isLeadByte(static_cast<unsigned char>(*c)) && c[1])
            ++c; // skip the trail byte
        else if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    return name;
}

bool spreaderFromFileName(const char* modulePath, std::string& code, LeadBytePredicate isLeadByte)
{
    if (!modulePath)
        return false;
    std::vector<std::string> parts = splitString(fileNamePart(modulePath, isLeadByte));
    if (parts.size() < 4)
        return false;
    if (parts[parts.size() - 2].compare(0, 2, "dl") != 0)
        return false;
    code = parts[parts.size() - 3];
    return true;
}
