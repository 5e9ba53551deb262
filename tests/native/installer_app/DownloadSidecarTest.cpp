#include "installer/download/DownloadSidecar.h"

#include <gtest/gtest.h>

namespace {

const char kMD5[] = "9e107d9d372bb6826bd81d3542a419d6";

TEST(DownloadSidecar, TextIsTheSizeInDecimalThenTheDigest)
{
    const struct {
        std::int64_t size;
        const char* md5;
        std::string text;
    } cases[] = {
        {1234, kMD5, std::string("1234") + kMD5},
        {0, kMD5, std::string("0") + kMD5},
        {7, nullptr, "7"},
        {7, "", "7"},
        // Packages past 4 GiB keep all their digits.
        {5000000000LL, kMD5, std::string("5000000000") + kMD5},
        {INT64_MAX, "", "9223372036854775807"},
        // One case: an upper-case announcement names the same package.
        {1234, "9E107D9D372BB6826BD81D3542A419D6", std::string("1234") + kMD5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sidecarText(c.size, c.md5), c.text) << c.size;
}

// What a run finds in the sidecar file, read as the installer reads it: at
// most the read length, from the start.
TEST(DownloadSidecar, OnlyTheSamePackageResumes)
{
    const std::string text = sidecarText(1234, kMD5);
    const std::string nul(1, '\0');
    const struct {
        std::string file;
        bool names;
    } cases[] = {
        {text, true},
        // Zero bytes after the text, as a padded or preallocated file has.
        {text + nul, true},
        {text + nul + "garbage", true},
        // One character more: another package, though the text is its start.
        {text + "0", false},
        {text + "\r\n", false},
        {"12345" + std::string(kMD5), false},
        {"123" + std::string(kMD5), false},
        {text.substr(0, text.size() - 1), false},
        {"1234", false},
        {"", false},
        {nul + text, false},
        {"1234" + nul + kMD5, false},
        {"1234" + std::string("9E107D9D372BB6826BD81D3542A419D6"), false},
    };
    for (const auto& c : cases) {
        const std::string read = c.file.substr(0, sidecarReadLength(text));
        EXPECT_EQ(sidecarNames(read, text), c.names) << c.file.size();
    }
}

TEST(DownloadSidecar, LiesBesideTheFile)
{
    EXPECT_EQ(sidecarPathFor(L"C:\\Temp\\setup.exe"), L"C:\\Temp\\setup.exe.info");
}

} // namespace
