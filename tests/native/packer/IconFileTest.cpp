/*
 * Checks the reading of an icon file's directory and the building of the group resource from it.
 * The input is made in memory by iconFile, then cut short or changed at single bytes to see that
 * sizes and offsets reaching past the data are refused.
 */
#include "packer/IconFile.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// The low byte goes first, and put32 writes the low half first, as the icon format wants.
void put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void put32(Bytes& b, uint32_t v) { put16(b, uint16_t(v)); put16(b, uint16_t(v >> 16)); }

// An icon file whose images are `sizes` bytes long, stored one after another.
Bytes iconFile(const std::vector<uint32_t>& sizes)
{
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, uint16_t(sizes.size()));
    // Image data starts behind the 6-byte header and the 16-byte entries: at 54 for three images.
    uint32_t offset = uint32_t(6 + 16 * sizes.size());
    // Doubles with each entry, so three images are 16, 32 and 64 wide and can be told apart.
    uint8_t dim = 16;
    for (uint32_t size : sizes) {
        b.insert(b.end(), {dim, dim, 0, 0});
        put16(b, 1);
        put16(b, 32);
        put32(b, size);
        put32(b, offset);
        offset += size;
        dim = uint8_t(dim * 2);
    }
    // Image i is filled with the byte i + 1.
    for (size_t i = 0; i < sizes.size(); ++i)
        b.insert(b.end(), sizes[i], uint8_t(i + 1));
    return b;
}

TEST(IconFile, ReadsEveryImage)
{
    Bytes f = iconFile({40, 100, 7});
    std::vector<IconImage> images;
    ASSERT_TRUE(parseIconDirectory(f.data(), f.size(), images));
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[1].size, 100u);
    EXPECT_EQ(images[1].offset, 6u + 48u + 40u);
    EXPECT_EQ(images[2].width, 64);

    Bytes group = buildIconGroup(images);
    // A group entry has 14 bytes instead of 16, because a 2-byte id counted from 1 replaces the
    // 4-byte offset.
    ASSERT_EQ(group.size(), 6u + 3u * 14u);
    EXPECT_EQ(group[4], 3);
    const uint8_t* second = group.data() + 6 + 14; // width 32, size 100, id 2
    EXPECT_EQ(second[0], 32);
    EXPECT_EQ(second[8], 100);
    EXPECT_EQ(second[12], 2);
}

TEST(IconFile, RefusesWhatLiesPastTheFile)
{
    Bytes f = iconFile({40, 100});
    std::vector<IconImage> images;
    // The cuts leave a header one byte short, a second directory entry of only 4 bytes, and a last
    // image lacking its final byte.
    struct { const char* name; Bytes bytes; } cases[] = {
        {"header", Bytes(f.begin(), f.begin() + 5)},
        {"directory", Bytes(f.begin(), f.begin() + 6 + 20)},
        {"last image", Bytes(f.begin(), f.end() - 1)},
    };
    for (auto& c : cases)
        EXPECT_FALSE(parseIconDirectory(c.bytes.data(), c.bytes.size(), images)) << c.name;

    Bytes huge = f;
    // An entry has its size at byte 8 and its offset at byte 12; adding 3 reaches the highest byte
    // of either.
    huge[6 + 16 + 8 + 3] = 0xFF; // the second image claims about 4 GB
    EXPECT_FALSE(parseIconDirectory(huge.data(), huge.size(), images));
    Bytes farOffset = f;
    farOffset[6 + 12 + 3] = 0x80; // the first image lies 2 GB into the file
    EXPECT_FALSE(parseIconDirectory(farOffset.data(), farOffset.size(), images));
    Bytes empty = f;
    // The size of 40 fits in the lowest byte, so clearing that byte makes it 0.
    empty[6 + 8] = 0; // an empty first image
    EXPECT_FALSE(parseIconDirectory(empty.data(), empty.size(), images));

    Bytes none = iconFile({});
    // A directory without entries is valid and gives an empty list.
    EXPECT_TRUE(parseIconDirectory(none.data(), none.size(), images));
    EXPECT_TRUE(images.empty());
}

} // namespace
