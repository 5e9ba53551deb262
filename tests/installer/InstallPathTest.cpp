#include "installer/setup/InstallManager.h"
#include "installer/setup/InstallPath.h"
#include "installer/setup/RegistryKey.h"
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
        path_ = "Software\\OndrelTests\\" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(key_.openOrCreate(HKEY_CURRENT_USER, path_.c_str(), KEY_ALL_ACCESS));
    }
    void TearDown() override
    {
        key_.close();
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OndrelTests"); // only once empty
    }
    void setRaw(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    std::string path_;
    RegistryKey key_;
};

TEST_F(ScratchKey, StringValuesAreBoundedAndTerminated)
{
    std::string out = "unchanged";
    EXPECT_FALSE(key_.readString("missing", out, 32767));
    EXPECT_EQ(out, "unchanged");

    ASSERT_TRUE(key_.writeString("plain", "E:\\Games\\vormelplay"));
    EXPECT_TRUE(key_.readString("plain", out, 32767));
    EXPECT_EQ(out, "E:\\Games\\vormelplay");

    // Stored without a terminating zero, and of another type.
    setRaw("raw", REG_BINARY, "D:\\X", 4);
    EXPECT_TRUE(key_.readString("raw", out, 32767));
    EXPECT_EQ(out, "D:\\X");

    // Only the text up to the first zero counts.
    setRaw("inner", REG_SZ, "F:\\A\0junk", 10);
    EXPECT_TRUE(key_.readString("inner", out, 32767));
    EXPECT_EQ(out, "F:\\A");

    // Larger than the buffer: refused, not cut or overrun.
    std::vector<char> big(40000, 'x');
    setRaw("big", REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
    out = "unchanged";
    EXPECT_FALSE(key_.readString("big", out, 32767));
    EXPECT_EQ(out, "unchanged");
}

TEST(FreeSpace, MeasuresAndLogs)
{
    std::vector<std::string> lines;
    setDevLogSink([&](const std::string& l) { lines.push_back(l); });
    double c = getFreeSpaceGB("C:");
    double none = getFreeSpaceGB("Q:\\no such drive");
    setDevLogSink(nullptr);
    EXPECT_GT(c, 0.0);
    EXPECT_EQ(none, 0.0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(u8"磁盘空间：C: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(u8"获取磁盘大小失败，ErrorCode：", 0), 0u) << lines[1];
    EXPECT_TRUE(isFixedDrive('C'));
    EXPECT_FALSE(isFixedDrive('Q'));
}

TEST(TempDir, FreshFolderUnderTaviTemp)
{
    std::string dir;
    ASSERT_TRUE(InstallManager::makeTempDir(dir));
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    EXPECT_EQ(dir.rfind(std::string(temp) + "Tavi_Temp\\", 0), 0u) << dir;
    EXPECT_EQ(dir.back(), '\\');
    DWORD attributes = GetFileAttributesA(dir.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryA(dir.c_str());
}

} // namespace
