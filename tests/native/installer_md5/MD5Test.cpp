// The MD5 computation against RFC 1321's test suite and against md5sum on the
// sizes around the padding boundary and the 4 MiB read chunk.
#include "installer/download/MD5Checksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Hashes in one update on a new object, giving the whole-input digest the split test compares
// with.
std::string md5Of(const std::string& data)
{
    CMD5Checksum md5;
    md5.update(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    return md5.finalize();
}

// md5sum prints lower case and finalize gives upper case, so its digits are raised before
// comparing.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// md5sum's digest of the bytes, through a temporary file.
std::string md5sumOf(const std::string& data)
{
    // An array, not a pointer to the literal, because mkstemp writes the chosen name over the X's.
    char path[] = "/tmp/ondrel-md5-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    std::string cmd = std::string("md5sum ") + path;
    FILE* p = popen(cmd.c_str(), "r");
    // Holds the start of the output line; the digest is its first 32 characters.
    char out[64] = {};
    EXPECT_NE(fgets(out, sizeof out, p), nullptr);
    pclose(p);
    unlink(path);
    return upper(std::string(out, 32));
}

// The standard fixes the sequence of mt19937 for a seed, so a failing input comes back on the next
// run.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

TEST(MD5, Rfc1321TestSuiteInUpperCase)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5Of(c.input), c.digest) << '"' << c.input << '"';
}

TEST(MD5, MatchesMd5sumAcrossBlockAndChunkBoundaries)
{
    const std::size_t mib4 = 4u << 20;
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly, while
    // 56 spills into another. 119 and 120 are the same edge one block later.
    for (std::size_t size : {std::size_t(0), std::size_t(55), std::size_t(56), std::size_t(63),
                             std::size_t(64), std::size_t(65), std::size_t(119), std::size_t(120),
                             mib4, mib4 + 1}) {
        std::string data = randomBytes(size, static_cast<unsigned>(size));
        EXPECT_EQ(md5Of(data), md5sumOf(data)) << size << " bytes";
    }
}

// The file reader feeds chunks of any length; the digest must not depend on
// where the input was split.
TEST(MD5, DigestIndependentOfHowInputIsSplit)
{
    const std::string data = randomBytes(1000, 7);
    const std::string whole = md5Of(data);
    // Pieces below, at and above the 64-byte block. With 63 a block is completed by one byte of
    // the next piece; with 999 a single byte is left for the last update.
    for (std::size_t piece : {1, 3, 55, 63, 64, 65, 127, 999}) {
        CMD5Checksum md5;
        for (std::size_t at = 0; at < data.size(); at += piece) {
            // The last piece is shorter unless the length divides evenly: pieces of 3 leave 1 byte
            // of the 1000.
            std::size_t n = std::min(piece, data.size() - at);
            md5.update(reinterpret_cast<const std::uint8_t*>(data.data() + at), n);
        }
        EXPECT_EQ(md5.finalize(), whole) << "pieces of " << piece;
    }
}

} // namespace
