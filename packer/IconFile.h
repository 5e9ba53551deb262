// The directory of a Windows icon file (.ico), checked against the file's
// size, and the icon group that names its images as RT_ICON 1 ... n.
#pragma once

#include <cstdint>
#include <vector>

struct IconImage {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

// False when the header, the directory or an image lies past the end of the
// file, or an image is empty.
bool parseIconDirectory(const uint8_t* data, uint64_t fileSize, std::vector<IconImage>& images);

// GRPICONDIR with one 14-byte entry per image, ids from 1.
std::vector<uint8_t> buildIconGroup(const std::vector<IconImage>& images);
