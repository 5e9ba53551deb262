#include "installer/MD5Checksum.h"

#include <cstring>

namespace {

inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// Per-round shift amounts and the sine-derived constants of RFC 1321.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

const std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

} // namespace

CMD5Checksum::CMD5Checksum()
    : buffer_{}, count_{0, 0}, state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}
{
}

// length counts bytes, not words. The low byte goes first whatever the machine's byte order:
// 0x67452301 becomes 01 23 45 67.
void CMD5Checksum::copyWords(std::uint8_t* out, const std::uint32_t* in, std::size_t length)
{
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        out[j] = static_cast<std::uint8_t>(in[i]);
        out[j + 1] = static_cast<std::uint8_t>(in[i] >> 8);
        out[j + 2] = static_cast<std::uint8_t>(in[i] >> 16);
        out[j + 3] = static_cast<std::uint8_t>(in[i] >> 24);
    }
}

void CMD5Checksum::copyWords(std::uint32_t* out, const std::uint8_t* in, std::size_t length)
{
    // Each byte is widened before its shift; as a plain int, a byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4)
        out[i] = std::uint32_t(in[j]) | (std::uint32_t(in[j + 1]) << 8) |
                 (std::uint32_t(in[j + 2]) << 16) | (std::uint32_t(in[j + 3]) << 24);
}

void CMD5Checksum::transform(const std::uint8_t block[64])
{
    std::uint32_t x[16];
    copyWords(x, block, 64);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int k;
        switch (i / 16) {
        case 0: f = F(b, c, d); k = i; break;
        case 1: f = G(b, c, d); k = (5 * i + 1) % 16; break;
        case 2: f = H(b, c, d); k = (3 * i + 5) % 16; break;
        default: f = I(b, c, d); k = (7 * i) % 16; break;
        }
        std::uint32_t next = b + rotl(a + f + kSine[i] + x[k], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

// Input may come in pieces of any size and gives the same digest as in one piece. A length of 0
// changes nothing and does not read data.
void CMD5Checksum::update(const std::uint8_t* data, std::size_t length)
{
    // Bytes already waiting in the buffer, 0 to 63. The low word is enough, since a block is 512
    // bits. This has to be read before the count is advanced.
    std::size_t index = (count_[0] >> 3) & 0x3F;
    // The bit count is kept modulo 2^64, as RFC 1321 defines it.
    std::uint64_t bits = (std::uint64_t(count_[1]) << 32 | count_[0]) + std::uint64_t(length) * 8;
    count_[0] = static_cast<std::uint32_t>(bits);
    count_[1] = static_cast<std::uint32_t>(bits >> 32);

    std::size_t partLen = 64 - index;
    std::size_t i = 0;
    // With 60 bytes waiting and 10 new ones, partLen is 4: four bytes complete the block, it is
    // transformed, and the other six start the next one at index 0.
    if (length >= partLen) {
        std::memcpy(buffer_ + index, data, partLen);
        transform(buffer_);
        // Whole blocks are transformed straight from the caller's data, without passing through
        // the buffer.
        for (i = partLen; i + 63 < length; i += 64)
            transform(data + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(buffer_ + index, data + i, length - i);
}

std::string CMD5Checksum::finalize()
{
    static const std::uint8_t padding[64] = {0x80};
    std::uint8_t bits[8];
    // The length is saved before padding, because the update calls below advance count_ too.
    copyWords(bits, count_, 8);
    std::size_t index = (count_[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. An index of 3 takes 53
    // bytes; an index of 60 takes 60 and runs into another block. At least one byte, the 0x80
    // marker, is added, and at most 64.
    update(padding, index < 56 ? 56 - index : 120 - index);
    // These eight bytes complete the last block, so update transforms it and nothing is left
    // waiting in the buffer.
    update(bits, 8);
    std::uint8_t digest[16];
    copyWords(digest, state_, 16);

    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (std::uint8_t byte : digest) {
        // High half first: 0xD4 becomes "D4".
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}
