/*
 * Reads an icon file's directory into IconImage records and writes such records back as an icon
 * group. The group holds no image data, only ids that follow the order of the vector, so the
 * images must be stored under the same numbers.
 */
#include "packer/IconFile.h"

namespace {
constexpr uint64_t kHeaderSize = 6;
constexpr uint64_t kEntrySize = 16;

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t dword(const uint8_t* p) { return uint32_t(word(p)) | (uint32_t(word(p + 2)) << 16); }

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
} // namespace

bool parseIconDirectory(const uint8_t* data, uint64_t fileSize, std::vector<IconImage>& images)
{
    images.clear();
    if (!data || fileSize < kHeaderSize)
        return false;
    uint64_t count = word(data + 4);
    // One image needs 6 + 16 = 22 bytes. The header check above keeps the subtraction from
    // wrapping.
    if (fileSize - kHeaderSize < count * kEntrySize)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeaderSize + i * kEntrySize;
        IconImage image;
        image.width = e[0];
        image.height = e[1];
        image.colorCount = e[2];
        image.reserved = e[3];
        image.planes = word(e + 4);
        image.bitCount = word(e + 6);
        image.size = dword(e + 8);
        image.offset = dword(e + 12);
        // Compares by subtraction after checking the offset, so nothing wraps; one bad entry
        // empties the whole list.
        if (image.size == 0 || image.offset > fileSize || fileSize - image.offset < image.size) {
            images.clear();
            return false;
        }
        images.push_back(image);
    }
    return true;
}

std::vector<uint8_t> buildIconGroup(const std::vector<IconImage>& images)
{
    std::vector<uint8_t> group;
    put16(group, 0);
    put16(group, 1);
    put16(group, uint16_t(images.size()));
    uint16_t id = 1;
    for (const IconImage& image : images) {
        group.push_back(image.width);
        group.push_back(image.height);
        group.push_back(image.colorCount);
        group.push_back(image.reserved);
        put16(group, image.planes);
        put16(group, image.bitCount);
        put16(group, uint16_t(image.size));
        put16(group, uint16_t(image.size >> 16));
        // A 16-bit id replaces the file's 32-bit offset, which makes an entry 14 bytes instead of
        // 16.
        put16(group, id++);
    }
    return group;
}
