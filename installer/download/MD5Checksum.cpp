#include "installer/download/MD5Checksum.h"

#include <cstring>

namespace {

inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four rounds, written out: each step is a = b + ((a + f(b, c, d) + x + t) <<< s).
// The input and constant are added first: they do not wait for b.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    a += (x) + (t);                      \
    a += f(b, c, d);                     \
    a = rotl(a, s) + b;

#define F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// (x & z) | (y & ~z) as a sum: the two halves share no bits, and y & ~z
// does not wait for x, the value the previous step has just made.
#define G(x, y, z) (((y) & ~(z)) + ((x) & (z)))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))

} // namespace

CMD5Checksum::CMD5Checksum()
    : buffer_{}, count_{0, 0}, state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}
{
}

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
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4)
        out[i] = std::uint32_t(in[j]) | (std::uint32_t(in[j + 1]) << 8) |
                 (std::uint32_t(in[j + 2]) << 16) | (std::uint32_t(in[j + 3]) << 24);
}

void CMD5Checksum::transform(const std::uint8_t block[64])
{
    std::uint32_t x[16];
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(x, block, 64); // the words are already in RFC 1321's byte order
#else
    copyWords(x, block, 64);
#endif
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];

    MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7)
    MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12)
    MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17)
    MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22)
    MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7)
    MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12)
    MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17)
    MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22)
    MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7)
    MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12)
    MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17)
    MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22)
    MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7)
    MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12)
    MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17)
    MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22)

    MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562, 5)
    MD5_STEP(G, d, a, b, c, x[6], 0xc040b340, 9)
    MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51, 14)
    MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
    MD5_STEP(G, a, b, c, d, x[5], 0xd62f105d, 5)
    MD5_STEP(G, d, a, b, c, x[10], 0x02441453, 9)
    MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681, 14)
    MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
    MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6, 5)
    MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6, 9)
    MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87, 14)
    MD5_STEP(G, b, c, d, a, x[8], 0x455a14ed, 20)
    MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905, 5)
    MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8, 9)
    MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9, 14)
    MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

    MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4)
    MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11)
    MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16)
    MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23)
    MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4)
    MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23)
    MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4)
    MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11)
    MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16)
    MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23)
    MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4)
    MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11)
    MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23)

    MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6)
    MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10)
    MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15)
    MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21)
    MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6)
    MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15)
    MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21)
    MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15)
    MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21)
    MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6)
    MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10)
    MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21)

    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void CMD5Checksum::update(const std::uint8_t* data, std::size_t length)
{
    std::size_t index = (count_[0] >> 3) & 0x3F;
    // The bit count is kept modulo 2^64, as RFC 1321 defines it.
    std::uint64_t bits = (std::uint64_t(count_[1]) << 32 | count_[0]) + std::uint64_t(length) * 8;
    count_[0] = static_cast<std::uint32_t>(bits);
    count_[1] = static_cast<std::uint32_t>(bits >> 32);

    std::size_t partLen = 64 - index;
    std::size_t i = 0;
    if (length >= partLen) {
        std::memcpy(buffer_ + index, data, partLen);
        transform(buffer_);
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
    copyWords(bits, count_, 8);
    std::size_t index = (count_[0] >> 3) & 0x3F;
    update(padding, index < 56 ? 56 - index : 120 - index);
    update(bits, 8);
    std::uint8_t digest[16];
    copyWords(digest, state_, 16);

    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (std::uint8_t byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}
