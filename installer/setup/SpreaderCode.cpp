#include "installer/setup/SpreaderCode.h"

std::vector<std::wstring> splitString(const wchar_t* text)
{
    std::vector<std::wstring> parts(1);
    for (const wchar_t* c = text ? text : L""; *c; ++c) {
        if (*c == L'.')
            parts.emplace_back();
        else
            parts.back() += *c;
    }
    return parts;
}

const wchar_t* fileNamePart(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    return name;
}

bool spreaderFromFileName(const wchar_t* modulePath, std::wstring& code)
{
    if (!modulePath)
        return false;
    std::vector<std::wstring> parts = splitString(fileNamePart(modulePath));
    if (parts.size() < 4)
        return false;
    if (parts[parts.size() - 2].compare(0, 2, L"dl") != 0)
        return false;
    code = parts[parts.size() - 3];
    return true;
}
