#include "installer/setup/InstallManager.h"
#include "installer/setup/InstallPath.h"
#include "installer/setup/RegistryKey.h"
#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A scratch key of this process, removed afterwards.
class ScratchKey : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = L"Software\\OndrelTests\\" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(key_.openOrCreate(HKEY_CURRENT_USER, path_.c_str(), KEY_ALL_ACCESS));
    }
    void TearDown() override
    {
        key_.close();
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\OndrelTests"); // only once empty
    }
    void setRaw(const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    std::wstring path_;
    RegistryKey key_;
};

TEST_F(ScratchKey, StringValuesAreBoundedAndTerminated)
{
    std::wstring out = L"unchanged";
    EXPECT_FALSE(key_.readString(L"missing", out, 32767));
    EXPECT_EQ(out, L"unchanged");

    ASSERT_TRUE(key_.writeString(L"plain", L"E:\\Games\\vormelplay"));
    EXPECT_TRUE(key_.readString(L"plain", out, 32767));
    EXPECT_EQ(out, L"E:\\Games\\vormelplay");

    // Stored without a terminating zero, and of another type; of an odd length.
    setRaw(L"raw", REG_BINARY, L"D:\\X", 8);
    EXPECT_TRUE(key_.readString(L"raw", out, 32767));
    EXPECT_EQ(out, L"D:\\X");
    setRaw(L"odd", REG_BINARY, L"D:\\Y", 7);
    EXPECT_TRUE(key_.readString(L"odd", out, 32767));
    EXPECT_EQ(out, L"D:\\");

    // Only the text up to the first zero counts.
    setRaw(L"inner", REG_SZ, L"F:\\A\0junk", 20);
    EXPECT_TRUE(key_.readString(L"inner", out, 32767));
    EXPECT_EQ(out, L"F:\\A");

    // Larger than the buffer: refused, not cut or overrun.
    std::vector<char> big(40000, 'x');
    setRaw(L"big", REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
    out = L"unchanged";
    EXPECT_FALSE(key_.readString(L"big", out, 32767));
    EXPECT_EQ(out, L"unchanged");
}

// What the installer stored before it wrote wide, and what a narrow reader
// of the value (an older installer, the game) gets from what it writes now.
TEST_F(ScratchKey, WideValuesMeetNarrowReadersAndWriters)
{
    const char gbk[] = "E:\\\xD3\xCE\xCF\xB7\\vormelplay"; // E:\游戏\vormelplay in code page 936
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, wideToSystem(path_.c_str()).c_str(), 0, KEY_ALL_ACCESS, &k),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, "old", 0, REG_SZ, reinterpret_cast<const BYTE*>(gbk), sizeof gbk), ERROR_SUCCESS);
    std::wstring out;
    EXPECT_TRUE(key_.readString(L"old", out, 32767));
    EXPECT_EQ(out, L"E:\\\u6E38\u620F\\vormelplay");

    ASSERT_TRUE(key_.writeString(L"new", L"E:\\\u6E38\u620F\\vormelplay"));
    char narrow[64] = {};
    DWORD type = 0, size = sizeof narrow;
    EXPECT_EQ(RegQueryValueExA(k, "new", nullptr, &type, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(narrow, size), std::string(gbk, sizeof gbk));

    // Outside the system's code page the value stays itself, read wide.
    ASSERT_TRUE(key_.writeString(L"korean", L"X:\\games\\\uACBD\uB85C"));
    EXPECT_TRUE(key_.readString(L"korean", out, 32767));
    EXPECT_EQ(out, L"X:\\games\\\uACBD\uB85C");
    RegCloseKey(k);
}

TEST(FreeSpace, MeasuresAndLogs)
{
    std::vector<std::string> lines;
    setDevLogSink([&](const std::string& l) { lines.push_back(l); });
    double c = getFreeSpaceGB(L"C:");
    double none = getFreeSpaceGB(L"Q:\\no such drive");
    setDevLogSink(nullptr);
    EXPECT_GT(c, 0.0);
    EXPECT_EQ(none, 0.0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(u8"磁盘空间：C: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(u8"获取磁盘大小失败，ErrorCode：", 0), 0u) << lines[1];
    EXPECT_TRUE(isFixedDrive(L'C'));
    EXPECT_FALSE(isFixedDrive(L'Q'));
}

TEST(TempDir, FreshFolderUnderTaviTemp)
{
    std::wstring dir;
    ASSERT_TRUE(InstallManager::makeTempDir(dir));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    EXPECT_EQ(dir.rfind(std::wstring(temp) + L"Tavi_Temp\\", 0), 0u);
    EXPECT_EQ(dir.back(), L'\\');
    DWORD attributes = GetFileAttributesW(dir.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(dir.c_str());
}

} // namespace
