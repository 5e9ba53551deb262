#include "installer/wizard/TypedFolder.h"

#include <cwchar>

TypedFolder parseTypedFolder(const std::wstring& text)
{
    TypedFolder folder;
    int backslash = -1, slash = -1;
    bool laterColon = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c != L'\0' && std::wcschr(L"/*?<>|\"", c))
            folder.forbiddenCharacter = true;
        if (c == L'\\' && backslash < 0)
            backslash = static_cast<int>(i);
        if (c == L'/' && slash < 0)
            slash = static_cast<int>(i);
        if (c == L':' && i != 1)
            laterColon = true;
    }
    folder.separator = backslash >= 0 ? backslash : slash;
    if (text.size() == 2)
        folder.separator = 1;
    if (folder.separator >= 0)
        folder.root = text.substr(0, static_cast<size_t>(folder.separator) + 1);
    folder.appendInstallFolder = folder.separator == 1;
    const wchar_t drive = text.empty() ? L'\0' : text[0];
    const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    folder.onDrive = letter && text.size() >= 2 && text[1] == L':' && (text.size() == 2 || text[2] == L'\\') &&
                     !laterColon;
    return folder;
}

std::wstring installPathFromBrowsed(const std::wstring& chosen, const std::wstring& installFolder)
{
    if (chosen.empty())
        return L"";
    std::wstring folder = chosen;
    if (folder.size() == 3)
        folder.erase(2);
    return folder + L"\\" + installFolder;
}
