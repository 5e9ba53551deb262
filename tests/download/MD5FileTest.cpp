// CMD5Checksum::getFileMD5 on real files against md5sum's digests, which
// md5.sh computed for the fixtures it made (sizes around the 64-byte block
// and the 4 MiB read chunk, and a sparse file above 4 GiB).
#include "installer/download/MD5Checksum.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::wstring fixtureDir()
{
    const char* v = std::getenv("ONDREL_MD5_FIXTURES");
    return v ? ansiToWide(v) : std::wstring();
}

TEST(FileMD5, MatchesMd5sumOnEveryFixture)
{
    const std::wstring dir = fixtureDir();
    ASSERT_FALSE(dir.empty()) << "run through md5.sh";
    std::ifstream list((dir + L"\\expected.md5").c_str());
    int files = 0;
    // md5sum's lines: "<lower-case digest>  <name>".
    for (std::string digest, name; list >> digest >> name; ++files) {
        for (char& c : digest)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(CMD5Checksum::getFileMD5((dir + L"\\" + ansiToWide(name.c_str())).c_str()), digest)
            << name;
    }
    EXPECT_EQ(files, 10);
}

TEST(FileMD5, MissingFileGivesDigestOfNoInput)
{
    EXPECT_EQ(CMD5Checksum::getFileMD5((fixtureDir() + L"\\no such file").c_str()),
              "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
