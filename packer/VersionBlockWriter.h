// Writes one version block: alignment, the header with a length patched in
// when the block is finished, and the key. The caller appends the value and
// children in between.
#pragma once

#include <cstdint>
#include <string>

class CVersionInfoBuffer;

class VersionBlockWriter {
public:
    VersionBlockWriter(CVersionInfoBuffer& buffer, uint16_t valueLength, uint16_t type,
                       const std::u16string& key);
    // Sets wLength to the bytes written since the block's start; false when
    // they do not fit 16 bits (the block is then left unusable).
    bool finish();

private:
    CVersionInfoBuffer& buffer_;
    uint32_t start_;
};
