#include "installer/setup/InstallPathCheck.h"

#include <cwchar>

InstallPathProblem checkInstallPath(const std::wstring& path)
{
    if (path.empty())
        return InstallPathProblem::Empty;
    for (wchar_t c : path)
        if (c == L'\0' || std::wcschr(L"/*?<>|\"", c))
            return InstallPathProblem::ForbiddenCharacter;
    const wchar_t drive = path[0];
    const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    if (!letter || path.size() < 3 || path[1] != L':' || path[2] != L'\\' ||
        path.find(L':', 2) != std::wstring::npos)
        return InstallPathProblem::NotDriveAbsolute;
    if (path.size() > kMaxInstallPathLength)
        return InstallPathProblem::TooLong;
    return InstallPathProblem::None;
}

const char* installPathProblemText(InstallPathProblem problem)
{
    switch (problem) {
    case InstallPathProblem::None: return "";
    case InstallPathProblem::Empty:
    case InstallPathProblem::ForbiddenCharacter:
    case InstallPathProblem::NotDriveAbsolute:
        return "安装路径无效，请使用以盘符开头的完整路径（例如D:\\Games\\MyGame），且不含 / * ? < > | \"：";
    case InstallPathProblem::TooLong:
        return "安装路径过长，最多218个字符：";
    }
    return "";
}
