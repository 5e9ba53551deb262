// The check of a downloaded package: a matching file (whatever the case of
// the expected digest) is held so that nobody can change, replace or delete
// it until the guard goes; a mismatch leaves nothing held. The same check on
// a thread of its own reports by a message and stops when it goes.
#include "installer/download/PackageDownload.h"
#include "installer/download/PackageVerification.h"
#include "installer/setup/HeldFile.h"
#include "installer/setup/OpenFileRename.h"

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
    ASSERT_TRUE(verifyPackage(path_, L"900150983CD24FB0D6963F7D28E17F72", guard, computed));
    EXPECT_EQ(computed, kAbc);
    EXPECT_TRUE(guard.valid());
    EXPECT_FALSE(writable());
    EXPECT_FALSE(DeleteFileW(path_.c_str()));
    EXPECT_FALSE(MoveFileW(path_.c_str(), other_.c_str()));
    // Still readable, as starting the program needs: the loader shares
    // deletion, and the guard has DELETE access to move the file.
    HANDLE r = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    EXPECT_NE(r, INVALID_HANDLE_VALUE);
    if (r != INVALID_HANDLE_VALUE)
        CloseHandle(r);
    guard.reset();
    EXPECT_TRUE(writable());
}

// The guard moves the file it holds, also back over a file planted in its
// place meanwhile; the file stays held wherever it is.
TEST_F(PackageCheck, GuardMovesTheHeldFile)
{
    KernelHandle guard;
    std::wstring computed;
    ASSERT_TRUE(verifyPackage(path_, kAbc, guard, computed));
    ASSERT_TRUE(renameOpenFile(guard.get(), other_, false));
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(DeleteFileW(other_.c_str()));
    EXPECT_FALSE(MoveFileW(other_.c_str(), (other_ + L"2").c_str()));

    HANDLE planted = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(planted, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(planted, "planted", 7, &n, nullptr);
    CloseHandle(planted);
    EXPECT_FALSE(renameOpenFile(guard.get(), path_, false)); // nothing is replaced unasked
    ASSERT_TRUE(renameOpenFile(guard.get(), path_, true));
    EXPECT_EQ(GetFileAttributesW(other_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(writable());
    guard.reset();
    EXPECT_EQ(lowerMD5OfFile(path_.c_str()), kAbc);
}

// While the setup program runs: it can open its own file as
// self-extracting setups do (which the checking guard, with its DELETE
// access, refuses), nobody can write or delete it, and DELETE access comes
// back for the move afterwards, on the same file.
TEST_F(PackageCheck, HeldForTheRunTheProgramReadsItself)
{
    auto opens = [this](DWORD access, DWORD share) {
        HANDLE h = CreateFileW(path_.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    };
    KernelHandle guard;
    std::wstring computed;
    ASSERT_TRUE(verifyPackage(path_, kAbc, guard, computed));
    EXPECT_FALSE(opens(GENERIC_READ, FILE_SHARE_READ));
    KernelHandle held = holdWithoutDelete(std::move(guard), path_);
    ASSERT_TRUE(held.valid());
    EXPECT_TRUE(opens(GENERIC_READ, FILE_SHARE_READ));
    EXPECT_TRUE(opens(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    EXPECT_FALSE(writable());
    EXPECT_FALSE(opens(DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));

    // A copy checked against the held file; nothing that stands at the
    // target is used.
    KernelHandle copy = copyHeldFile(held.get(), other_);
    ASSERT_TRUE(copy.valid());
    EXPECT_EQ(lowerMD5OfFile(other_.c_str()), kAbc);
    EXPECT_FALSE(DeleteFileW(other_.c_str()));
    EXPECT_FALSE(copyHeldFile(held.get(), other_).valid());
    copy.reset();
    EXPECT_EQ(lowerMD5OfFile(other_.c_str()), kAbc); // the planted target stays as it was

    KernelHandle mover = takeDeleteAccess(std::move(held), path_);
    ASSERT_TRUE(mover.valid());
    ASSERT_TRUE(DeleteFileW(other_.c_str()));
    EXPECT_TRUE(renameOpenFile(mover.get(), other_, false));
    // The file at a name is not the one a handle was open on: refused.
    KernelHandle stranger(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    stranger.reset();
    KernelHandle again = holdWithoutDelete(std::move(mover), path_);
    EXPECT_FALSE(again.valid());
}

TEST_F(PackageCheck, MismatchHoldsNothing)
{
    const std::wstring wrong = L"900150983CD24FB0D6963F7D28E17F73";
    for (const std::wstring& expected : {wrong, std::wstring(L"d41d8cd98f00b204e9800998ecf8427e"), std::wstring()}) {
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

// A message-only window that counts the check's reports.
struct ReportWindow {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~ReportWindow() { DestroyWindow(hwnd); }
    int reports()
    {
        int n = 0;
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_PACKAGE_CHECKED, WM_PACKAGE_CHECKED, PM_REMOVE))
            ++n;
        return n;
    }
    // Reports that come within ms (the queue is read, nothing dispatched).
    int reportsWithin(unsigned ms, bool untilFirst)
    {
        int n = 0;
        const ULONGLONG deadline = GetTickCount64() + ms;
        while (GetTickCount64() < deadline && !(untilFirst && n > 0)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
            n += reports();
        }
        return n;
    }
};

TEST_F(PackageCheck, VerificationOnItsThreadReportsOnce)
{
    const struct {
        const wchar_t* expected;
        bool matched;
    } cases[] = {{kAbc, true}, {L"d41d8cd98f00b204e9800998ecf8427e", false}};
    for (const auto& c : cases) {
        ReportWindow window;
        ASSERT_TRUE(window.hwnd);
        PackageVerification check(path_, c.expected, window.hwnd, WM_PACKAGE_CHECKED);
        const int reports = window.reportsWithin(10000, true);
        EXPECT_EQ(reports, 1);
        EXPECT_TRUE(check.finished());
        EXPECT_EQ(check.matched(), c.matched);
        EXPECT_EQ(check.computed(), kAbc);
        KernelHandle guard = check.takeGuard();
        EXPECT_EQ(guard.valid(), c.matched);
        EXPECT_EQ(writable(), !c.matched);
        EXPECT_EQ(window.reportsWithin(50, false), 0);
    }
}

// Gone in the middle of a large file: the thread stops at its next chunk,
// nothing is held and nothing matches.
TEST_F(PackageCheck, VerificationGoneMidwayHoldsNothing)
{
    HANDLE f = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 2LL << 30;
    EXPECT_TRUE(SetFilePointerEx(f, size, nullptr, FILE_BEGIN) && SetEndOfFile(f));
    CloseHandle(f);
    ReportWindow window;
    {
        PackageVerification check(path_, kAbc, window.hwnd, WM_PACKAGE_CHECKED);
        window.reportsWithin(100, true);
        EXPECT_FALSE(check.finished()); // still hashing when it goes
    }
    EXPECT_TRUE(writable());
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
