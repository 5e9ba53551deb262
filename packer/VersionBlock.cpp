/*
 * Decodes the little-endian words and block headers of a version resource. readVersionBlock
 * compares a block's total length with the caller's limit before it reads the key. readWord and
 * readDword check no bounds, so their callers have to do it first.
 */
#include "packer/VersionBlock.h"

namespace {
constexpr size_t kHeaderSize = 6;
}

uint16_t readWord(const uint8_t* data, size_t offset)
{
    return uint16_t(data[offset] | (data[offset + 1] << 8));
}

uint32_t readDword(const uint8_t* data, size_t offset)
{
    return uint32_t(readWord(data, offset)) | (uint32_t(readWord(data, offset + 2)) << 16);
}

bool readVersionBlock(const uint8_t* data, size_t limit, size_t start, VersionBlock& block)
{
    if (start > limit || limit - start < kHeaderSize)
        return false;
    size_t length = readWord(data, start);
    // The smallest block has 8 bytes: the header and the terminator of an empty key. The
    // subtraction cannot wrap, because start was found to be within limit above.
    if (length < kHeaderSize + 2 || length > limit - start)
        return false;
    block.start = start;
    block.end = start + length;
    // Stored as read; it is not compared with the block's end here.
    block.valueLength = readWord(data, start + 2);
    block.type = readWord(data, start + 4);
    block.key.clear();
    for (size_t pos = start + kHeaderSize; pos + 2 <= block.end; pos += 2) {
        char16_t unit = char16_t(readWord(data, pos));
        if (unit == 0) {
            block.afterKey = pos + 2;
            return true;
        }
        block.key.push_back(unit);
    }
    return false;
}

std::u16string readWideText(const uint8_t* data, size_t offset, size_t limit)
{
    std::u16string text;
    for (size_t pos = offset; pos + 2 <= limit; pos += 2) {
        char16_t unit = char16_t(readWord(data, pos));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}
