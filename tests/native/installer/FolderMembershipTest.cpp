// The check that a moved package lies in the private folder itself: only a
// name directly inside that folder passes, never a folder whose name merely
// begins the same, a subfolder, another drive or an empty answer.
#include "installer/setup/FolderMembership.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderMembership, OnlyANameDirectlyInTheFolder)
{
    const std::wstring folder = L"\\\\?\\X:\\troleninstall\\2027123-0123456789abcdef0123456789abcdef";
    const struct {
        std::wstring file;
        bool inside;
    } cases[] = {
        {folder + L"\\setup.exe", true},
        {folder + L"\\a", true},
        {L"\\\\?\\X:\\troleninstall\\setup.exe", false},               // the shared folder above
        {folder + L"x\\setup.exe", false},                               // a sibling named alike
        {folder + L"\\sub\\setup.exe", false},                           // deeper
        {folder + L"\\", false},                                         // no name
        {folder, false},                                                 // the folder itself
        {folder + L"\\.", false},
        {folder + L"\\..", false},
        {L"\\\\?\\Y:\\troleninstall\\2027123-0123456789abcdef0123456789abcdef\\setup.exe", false},
        {L"\\\\?\\x:\\troleninstall\\2027123-0123456789abcdef0123456789abcdef\\setup.exe", false}, // not as the system spells it
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(liesDirectlyIn(folder, c.file), c.inside) << std::string(c.file.begin(), c.file.end());
    // A folder whose final path could not be read holds nothing.
    EXPECT_FALSE(liesDirectlyIn(L"", L"\\setup.exe"));
    EXPECT_FALSE(liesDirectlyIn(L"\\\\?\\X:\\", L"\\\\?\\X:\\\\setup.exe"));
}

} // namespace
