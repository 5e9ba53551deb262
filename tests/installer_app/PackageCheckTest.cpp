// The check of a downloaded package: a matching file is held so that nobody
// can change, replace or delete it until the guard goes; a mismatch (an
// upper-case expectation too) leaves nothing held.
#include "installer/PackageDownload.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class PackageCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"ondrel_package_check.exe";
        other_ = path_ + L".moved";
        DeleteFileW(path_.c_str());
        DeleteFileW(other_.c_str());
        HANDLE f = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        WriteFile(f, "abc", 3, &n, nullptr);
        CloseHandle(f);
    }
    void TearDown() override
    {
        DeleteFileW(path_.c_str());
        DeleteFileW(other_.c_str());
    }
    bool writable() const
    {
        HANDLE f = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(f);
        return true;
    }

    std::wstring path_, other_;
};

const wchar_t kAbc[] = L"900150983cd24fb0d6963f7d28e17f72"; // MD5 of "abc"

TEST_F(PackageCheck, MatchHoldsTheFileAgainstEveryChange)
{
    KernelHandle guard;
    std::wstring computed;
    ASSERT_TRUE(verifyPackage(path_, kAbc, guard, computed));
    EXPECT_EQ(computed, kAbc);
    EXPECT_TRUE(guard.valid());
    EXPECT_FALSE(writable());
    EXPECT_FALSE(DeleteFileW(path_.c_str()));
    EXPECT_FALSE(MoveFileW(path_.c_str(), other_.c_str()));
    // Still readable, as starting the program needs.
    HANDLE r = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(r, INVALID_HANDLE_VALUE);
    if (r != INVALID_HANDLE_VALUE)
        CloseHandle(r);
    guard.reset();
    EXPECT_TRUE(writable());
}

TEST_F(PackageCheck, MismatchHoldsNothing)
{
    const std::wstring upper = L"900150983CD24FB0D6963F7D28E17F72";
    for (const std::wstring& expected : {upper, std::wstring(L"d41d8cd98f00b204e9800998ecf8427e"), std::wstring()}) {
        KernelHandle guard;
        std::wstring computed;
        EXPECT_FALSE(verifyPackage(path_, expected, guard, computed));
        EXPECT_EQ(computed, kAbc);
        EXPECT_FALSE(guard.valid());
        EXPECT_TRUE(writable());
    }
}

TEST_F(PackageCheck, AFileOpenForWritingIsNotVerified)
{
    // A writer that got in first could still change the bytes after the hash.
    HANDLE writer = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    KernelHandle guard;
    std::wstring computed;
    EXPECT_FALSE(verifyPackage(path_, kAbc, guard, computed));
    EXPECT_FALSE(guard.valid());
    CloseHandle(writer);
}

TEST(PackageCheckMissing, NoFileNeverMatches)
{
    KernelHandle guard;
    std::wstring computed;
    // The digest of no input: a missing file must not pass as an empty package.
    EXPECT_FALSE(verifyPackage(L"C:\\no\\such\\file.exe", L"d41d8cd98f00b204e9800998ecf8427e", guard, computed));
    EXPECT_FALSE(guard.valid());
}

} // namespace
