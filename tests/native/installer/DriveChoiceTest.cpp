#include "installer/setup/DriveChoice.h"
#include "installer/setup/TempFolderName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Drives by letter: "F" fixed, "C" optical, "N" network, "M" fixed but its
// "X:" path is missing; each with its free gigabytes.
class FakeDrives : public DriveProbe {
public:
    FakeDrives(std::map<char, std::pair<char, double>> drives) : drives_(std::move(drives)) {}
    uint32_t logicalDrives() const override
    {
        // Bit 0 stands for A, so C and D give binary 1100. Keys must be upper-case letters, or the
        // shift goes out of range.
        uint32_t mask = 0;
        for (auto& d : drives_)
            mask |= 1u << (d.first - 'A');
        return mask;
    }
    bool isFixed(char l) const override { return kind(l) == 'F' || kind(l) == 'M'; }
    bool exists(char l) const override { return kind(l) != 0 && kind(l) != 'M'; }
    double freeGB(char l) const override
    {
        // Counts queries so that a test can see which letters were asked about; the map is mutable
        // because this method is const.
        ++asked[l];
        auto it = drives_.find(l);
        return it == drives_.end() ? 0.0 : it->second.second;
    }
    mutable std::map<char, int> asked;

private:
    // Gives 0 for a letter not in the map, which makes isFixed and exists both false.
    char kind(char l) const
    {
        auto it = drives_.find(l);
        return it == drives_.end() ? 0 : it->second.first;
    }
    std::map<char, std::pair<char, double>> drives_;
};

struct Case {
    const char* name;
    char programFiles;
    // The configured size, which is doubled before the comparison: 1000 becomes 1.953125 GB, so a
    // drive with 1.95 free does not qualify.
    double neededMB;
    std::map<char, std::pair<char, double>> drives;
    char expected;
};

class DriveChoice : public testing::TestWithParam<Case> {};

TEST_P(DriveChoice, PicksAsExpected)
{
    const Case& c = GetParam();
    FakeDrives drives(c.drives);
    // A drive must have strictly more than the need: 1024 MB becomes 2.0, and a drive with exactly
    // 2.0 free is passed over.
    EXPECT_EQ(chooseInstallDrive(c.programFiles, neededGigabytes(c.neededMB), drives), c.expected);
}

const Case kCases[] = {
    {"MostFreeFixedDrive", 'C', 1000, {{'C', {'F', 10.5}}, {'D', {'F', 200}}, {'E', {'C', 900}}}, 'D'},
    {"TieGoesToLowerLetter", 'C', 1000, {{'C', {'F', 10.5}}, {'D', {'F', 200}}, {'F', {'F', 200}}}, 'D'},
    {"NetworkAndOpticalIgnored", 'C', 1000, {{'C', {'F', 5}}, {'E', {'C', 500}}, {'Z', {'N', 900}}}, 'C'},
    {"DrivesBeforeProgramFilesIgnored", 'D', 1000, {{'C', {'F', 900}}, {'D', {'F', 3}}}, 'D'},
    {"LaterLetterBeatsProgramFilesDrive", 'D', 1000, {{'C', {'F', 900}}, {'D', {'F', 3}}, {'G', {'F', 4}}}, 'G'},
    {"NothingQualifiesStays", 'C', 1000, {{'C', {'F', 1.9}}, {'D', {'F', 1.95}}}, 'C'},
    {"StrictlyMoreThanNeeded", 'C', 1024, {{'C', {'F', 1}}, {'D', {'F', 2.0}}}, 'C'},
    {"ZeroNeedTakesMostFree", 'C', 0, {{'C', {'F', 0.01}}, {'D', {'F', 0.02}}}, 'D'},
    {"ZeroFreeNeverQualifies", 'C', 0, {{'C', {'F', 0}}, {'D', {'F', 0}}}, 'C'},
    {"MissingPathSkipped", 'C', 1000, {{'C', {'F', 3}}, {'D', {'M', 500}}}, 'C'},
    {"ProgramFilesOnA", 'A', 1000, {{'A', {'F', 3}}, {'B', {'F', 4}}}, 'B'},
    {"UpToZ", 'C', 1000, {{'C', {'F', 3}}, {'Z', {'F', 4}}}, 'Z'},
    {"LowerCaseLetter", 'c', 1000, {{'C', {'F', 3}}, {'D', {'F', 4}}}, 'D'},
    {"NoDriveLetterStays", '\\', 1000, {{'C', {'F', 3}}, {'D', {'F', 4}}}, '\\'},
    {"BeyondTwoTerabytesOfNeed", 'C', 4.0e6, {{'C', {'F', 7000}}, {'D', {'F', 8000}}, {'E', {'F', 7900}}}, 'D'},
};

INSTANTIATE_TEST_SUITE_P(Table, DriveChoice, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DriveChoice, ScanStopsWhenNoHigherDriveExists)
{
    FakeDrives drives({{'C', {'F', 3}}, {'D', {'F', 4}}});
    chooseInstallDrive('C', 1.0, drives);
    // Only C and D were queried. The mask has no bit above D, so the scan ends without asking
    // about E.
    EXPECT_EQ(drives.asked.size(), 2u);
    EXPECT_EQ(drives.asked.count('E'), 0u);
}

TEST(DriveChoice, NeedIsTwiceTheConfiguredMegabytes)
{
    // 1000 * 2 / 1024 = 1.953125.
    EXPECT_DOUBLE_EQ(neededGigabytes(1000), 1.953125);
    EXPECT_DOUBLE_EQ(neededGigabytes(512), 1.0);
}

TEST(FreeSpace, RoundsHalfUpToHundredthsWithoutWrapping)
{
    // This size and the next lie on either side of 2.005 GB, at about 2.0049 and 2.0051, so they
    // round to different hundredths.
    EXPECT_DOUBLE_EQ(roundedGigabytes(2152744982ull), 2.0);
    EXPECT_DOUBLE_EQ(roundedGigabytes(2152959731ull), 2.01);
    EXPECT_DOUBLE_EQ(roundedGigabytes(0), 0.0);
    EXPECT_DOUBLE_EQ(roundedGigabytes(5ull << 40), 5120.0); // 5 TiB, far above 32 bits
}

TEST(TempFolderName, UnpaddedFieldsInOrder)
{
    // Single digits get no leading zero: 2024, 3, 5, 9, 7, 4 and 45 are simply joined.
    EXPECT_EQ(tempFolderStamp(2024, 3, 5, 9, 7, 4, 45), "20243597445");
    EXPECT_EQ(tempFolderStamp(2026, 12, 31, 23, 59, 59, 999), "202612312359" "59999");
}

TEST(TempFolderName, PrivateFolderNamesExactly)
{
    EXPECT_TRUE(isPrivateFolderName(L"Tavi-0123456789abcdef"));
    for (const wchar_t* other : {L"Tavi-0123456789abcde", L"Tavi-0123456789abcdef0", L"Tavi-0123456789ABCDEF",
                                 L"tavi-0123456789abcdef", L"Tavi_0123456789abcdef", L"Tavi-0123456789abcdeg",
                                 L"Tavi-", L"", L"20261221545123-0123456789abcdef0123456789abcdef"})
        EXPECT_FALSE(isPrivateFolderName(other)) << std::wstring(other).size();
}

TEST(TempFolderName, HexDigitsHighNibbleFirst)
{
    const unsigned char bytes[] = {0x00, 0x5c, 0xa7, 0xff};
    // Every byte gives two digits, so 0x00 becomes "00" and 0x5c becomes "5c", not "c5".
    EXPECT_EQ(hexDigits(bytes, sizeof bytes), "005ca7ff");
    EXPECT_EQ(hexDigits(bytes, 0), "");
}

} // namespace
