// Reading the sproto wire: little-endian numbers and data parts, shared by
// the codec and the bundle reader so that every length is checked one way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sprotobytes {

// A data part is its 4-byte length and then its bytes.
constexpr size_t kLengthSize = 4;

inline unsigned get16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

inline uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Takes the data part at data[*at] (with *at <= size): false when its length
// or its bytes reach beyond size; else names its bytes and moves *at behind them.
inline bool takePart(const uint8_t* data, size_t size, size_t* at, const uint8_t** part,
                     size_t* partSize)
{
    if (size - *at < kLengthSize)
        return false;
    size_t n = get32(data + *at);
    if (n > size - *at - kLengthSize)
        return false;
    *part = data + *at + kLengthSize;
    *partSize = n;
    *at += kLengthSize + n;
    return true;
}

} // namespace sprotobytes
