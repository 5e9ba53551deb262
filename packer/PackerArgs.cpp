#include "packer/PackerArgs.h"

#include <cwchar>

size_t findLastBackslash(const std::wstring& text)
{
    return text.find_last_of(L'\\');
}

PackerArgs parsePackerArgs(const std::vector<std::wstring>& args)
{
    PackerArgs result;
    if (!args.empty() && (args[0].empty() || args[0][0] != L'-')) {
        result.setupPath = args[0];
        size_t slash = findLastBackslash(args[0]);
        result.outputName = slash == std::wstring::npos ? args[0] : args[0].substr(slash + 1);
    }
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == L"-outputdir") {
            result.outputDir = args[i + 1];
            break;
        }
    }
    return result;
}

bool isPlainFileName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || std::wcschr(L"<>:\"/\\|?*", c))
            return false;
    // Windows drops trailing dots and spaces, which would name another file.
    wchar_t last = name.back();
    return last != L'.' && last != L' ';
}
