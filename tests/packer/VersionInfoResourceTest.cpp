// The version editor against real files: the template installer's own
// resource, a string-named one in another language, and a file without any.
#include "packer/Packer.h"
#include "packer/VersionInfo.h"
#include "packer/VersionInfoBuffer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string winPath(const char* variable, const std::string& tail)
{
    std::string path = "Z:" + requiredEnvironment(variable) + "/" + tail;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The test's paths are ASCII.
std::wstring w(const std::string& path)
{
    return std::wstring(path.begin(), path.end());
}

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own copy of the template installer, so stamping one does not affect the
// build's file or another test. The process id in the name keeps parallel runs apart.
class VersionResource : public testing::Test {
protected:
    void SetUp() override
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        copy_ = std::string(dir) + "ondrel-version-" + std::to_string(GetCurrentProcessId()) + ".exe";
        ASSERT_TRUE(CopyFileA(winPath("ONDREL_BINARY_DIR", "installer/Ondrel.exe").c_str(),
                              copy_.c_str(), FALSE));
    }
    // gtest calls this after a failed test too, so the copy does not stay behind.
    void TearDown() override { DeleteFileA(copy_.c_str()); }

    std::string copy_;
};

TEST_F(VersionResource, StampsTheTemplateAndKeepsItsOtherTexts)
{
    CVersionInfo before(w(copy_));
    ASSERT_TRUE(before.loaded());
    EXPECT_TRUE(before.nameIsId());
    EXPECT_EQ(before.nameId(), 1);
    EXPECT_EQ(before.language(), 2052);
    CStringTable* table = before.stringFileInfo().Find(u"080404b0");
    ASSERT_NE(table, nullptr);
    std::u16string copyright = table->GetValue(u"LegalCopyright");
    EXPECT_EQ(copyright.substr(0, 1), u"\u00A9");

    ASSERT_TRUE(UpdateFileVersion(w(copy_), 1, 0, 0, 52));

    CVersionInfo after(w(copy_));
    ASSERT_TRUE(after.loaded());
    EXPECT_EQ(after.language(), 2052);
    EXPECT_EQ(after.fixedInfo().fileVersionMS, 0x10000u);
    EXPECT_EQ(after.fixedInfo().fileVersionLS, 52u);
    EXPECT_EQ(after.fixedInfo().productVersionLS, 52u);
    EXPECT_EQ(after.fixedInfo().flagsMask, before.fixedInfo().flagsMask);
    table = after.stringFileInfo().Find(u"080404b0");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetValue(u"FileVersion"), u"1, 0, 0, 52");
    EXPECT_EQ(table->GetValue(u"ProductVersion"), u"1, 0, 0, 52");
    EXPECT_EQ(table->GetValue(u"LegalCopyright"), copyright);
    EXPECT_EQ(table->GetValue(u"FileDescription"), u"Vormel安装程序");
}

TEST_F(VersionResource, SavesUnderTheNameAndLanguageItWasFoundWith)
{
    // Add one named by text, in English: text names come before ids, so it
    // is the first version resource.
    CVersionInfo original(w(copy_));
    ASSERT_TRUE(original.loaded());
    HANDLE update = BeginUpdateResourceW(std::wstring(copy_.begin(), copy_.end()).c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    CVersionInfoBuffer bytes;
    ASSERT_TRUE(original.Write(bytes));
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(16), L"BUILDINFO", 1033,
                                const_cast<uint8_t*>(bytes.data()), bytes.length()));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    ASSERT_TRUE(UpdateFileVersion(w(copy_), 2, 3, 4, 5));
    CVersionInfo after(w(copy_));
    ASSERT_TRUE(after.loaded());
    EXPECT_FALSE(after.nameIsId());
    EXPECT_EQ(after.nameText(), u"BUILDINFO");
    EXPECT_EQ(after.language(), 1033);
    EXPECT_EQ(after.fixedInfo().fileVersionMS, 0x20003u);
    EXPECT_EQ(after.stringFileInfo().Find(u"080404b0")->GetValue(u"FileVersion"), u"2, 3, 4, 5");
}

TEST_F(VersionResource, FileWithoutAVersionIsNotStamped)
{
    // Wine does not delete a single resource; drop them all.
    HANDLE update = BeginUpdateResourceA(copy_.c_str(), TRUE);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(1056), L"KEEP", 0, &update, 4));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
    std::vector<char> before = fileBytes(copy_);

    CVersionInfo info(w(copy_));
    EXPECT_FALSE(info.loaded());
    EXPECT_FALSE(UpdateFileVersion(w(copy_), 1, 0, 0, 52));
    EXPECT_EQ(fileBytes(copy_), before);

    EXPECT_FALSE(UpdateFileVersion(w(copy_ + ".missing"), 1, 0, 0, 52));
    EXPECT_FALSE(UpdateFileVersion(L"", 1, 0, 0, 52));
    std::string text = copy_ + ".txt";
    std::ofstream(text) << "not an executable";
    EXPECT_FALSE(UpdateFileVersion(w(text), 1, 0, 0, 52));
    DeleteFileA(text.c_str());
}

} // namespace
