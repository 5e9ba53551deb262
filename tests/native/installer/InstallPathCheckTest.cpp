#include "installer/setup/InstallPathCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using P = InstallPathProblem;

std::string shown(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '#';
    return out;
}

TEST(InstallPathCheck, OnlyADriveAbsoluteFolderOfBoundedLengthIsAnInstallPath)
{
    const std::wstring longest = L"X:\\" + std::wstring(kMaxInstallPathLength - 3, L'a');
    struct Case {
        std::wstring path;
        P problem;
    } cases[] = {
        {L"X:\\games\\cp", P::None},
        {L"x:\\games", P::None},
        {L"X:\\", P::None},
        {L"X:\\games\\", P::None}, // a trailing backslash, not before a quote
        {L"X:\\游戏\\한글\\\U0001F600", P::None},
        {L"X:\\My Game", P::None},
        {longest, P::None},
        {longest + L"b", P::TooLong},
        {L"", P::Empty},
        // what the quoting rules make of a parent's "X:\games\My Game\" -lang zh
        {L"X:\\games\\My Game\" -lang zh", P::ForbiddenCharacter},
        {L"X:\\a/b", P::ForbiddenCharacter},
        {L"X:\\a*", P::ForbiddenCharacter},
        {L"X:\\a?", P::ForbiddenCharacter},
        {L"X:\\<a>", P::ForbiddenCharacter},
        {L"X:\\a|b", P::ForbiddenCharacter},
        {std::wstring(L"X:\\a\0b", 6), P::ForbiddenCharacter},
        {L"games\\rel", P::NotDriveAbsolute},
        {L"\\games", P::NotDriveAbsolute},
        {L"\\\\server\\share\\games", P::NotDriveAbsolute},
        {L"\\\\?\\X:\\games", P::ForbiddenCharacter},
        {L"X:", P::NotDriveAbsolute},
        {L"X:games", P::NotDriveAbsolute},
        {L"1:\\games", P::NotDriveAbsolute},
        {L"\u00C4:\\games", P::NotDriveAbsolute},
        {L"X:\\a X:\\b", P::NotDriveAbsolute},
        {L"X:\\a:stream", P::NotDriveAbsolute},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkInstallPath(c.path), c.problem) << shown(c.path);
}

TEST(InstallPathCheck, TheBoundLeavesRoomForTheInstallersOwnFiles)
{
    const std::wstring spreader = L"\\Trolen_Data\\StreamingAssets\\spreader.txt";
    EXPECT_EQ(spreader.size(), kInstallPathFileSuffix);
    EXPECT_LT(kMaxInstallPathLength + spreader.size(), 260u); // MAX_PATH with its zero
    EXPECT_EQ(kMaxInstallPathLength + spreader.size(), 259u);
}

TEST(InstallPathCheck, EveryRefusalHasItsText)
{
    EXPECT_STREQ(installPathProblemText(P::None), "");
    for (P p : {P::Empty, P::ForbiddenCharacter, P::NotDriveAbsolute, P::TooLong})
        EXPECT_STRNE(installPathProblemText(p), "");
}

} // namespace
