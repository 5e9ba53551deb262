#include "installer/setup/FolderMembership.h"

bool liesDirectlyIn(const std::wstring& folder, const std::wstring& file)
{
    if (folder.empty() || folder.back() == L'\\' || file.size() <= folder.size() + 1 ||
        file.compare(0, folder.size(), folder) != 0 || file[folder.size()] != L'\\')
        return false;
    const std::wstring name = file.substr(folder.size() + 1);
    return name.find(L'\\') == std::wstring::npos && name != L"." && name != L"..";
}
