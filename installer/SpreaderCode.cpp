#include "installer/SpreaderCode.h"

#include <cstring>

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

bool spreaderFromFileName(const char* modulePath, std::string& code)
{
    if (!modulePath)
        return false;
    const char* name = modulePath;
    for (const char* c = modulePath; *c; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    std::vector<std::string> parts = splitString(name);
    if (parts.size() < 4)
        return false;
    if (parts[parts.size() - 2].compare(0, 2, "dl") != 0)
        return false;
    code = parts[parts.size() - 3];
    return true;
}
