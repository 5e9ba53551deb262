/*
 * Collects bytes in a heap array that grows on demand. Numbers are split by hand, low byte first,
 * so the result does not depend on the machine's byte order. Growth moves the bytes, so a pointer
 * from data() goes stale while an offset stays good, and block lengths are patched by offset.
 */
#include "packer/VersionInfoBuffer.h"

#include <cstring>
#include <new>

CVersionInfoBuffer::CVersionInfoBuffer(uint32_t capacity)
    : capacity_(capacity), data_(new uint8_t[capacity ? capacity : 1])
{
}

void CVersionInfoBuffer::reserveFor(uint32_t count)
{
    // The sum is made in 64 bits; near 4 GB a 32-bit sum would wrap and seem to fit.
    uint64_t needed = uint64_t(length_) + count;
    if (needed <= capacity_)
        return;
    // Grow in whole kilobytes with at least one spare kilobyte, so that a
    // block written a word at a time does not copy on every append.
    uint64_t grown = (needed + 2047) / 1024 * 1024;
    // A need of 1025 bytes gives (1025 + 2047) / 1024 * 1024 = 3072. A result past 32 bits could
    // not be held in capacity_.
    if (grown > UINT32_MAX)
        throw std::bad_alloc();
    // Allocated before the old array is given up, so a throw leaves the buffer intact.
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[size_t(grown)]);
    if (length_)
        std::memcpy(bigger.get(), data_.get(), length_);
    data_ = std::move(bigger);
    capacity_ = uint32_t(grown);
}

uint32_t CVersionInfoBuffer::Append(const void* bytes, uint32_t count)
{
    // A null pointer is accepted with a zero count, since memcpy is not reached.
    if (count == 0)
        return length_;
    reserveFor(count);
    std::memcpy(data_.get() + length_, bytes, count);
    length_ += count;
    return length_;
}

uint32_t CVersionInfoBuffer::AppendZeroWord()
{
    const uint8_t zero = 0;
    Append(&zero, 1);
    return Append(&zero, 1);
}

uint32_t CVersionInfoBuffer::AppendWord(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    return Append(bytes, 2);
}

uint32_t CVersionInfoBuffer::AppendDword(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return Append(bytes, 4);
}

uint32_t CVersionInfoBuffer::AppendWideString(const std::u16string& text)
{
    for (char16_t unit : text)
        AppendWord(uint16_t(unit));
    return AppendZeroWord();
}

uint32_t CVersionInfoBuffer::PadToDword()
{
    const uint8_t zero = 0;
    // A length of 6 gets two zero bytes, a length of 8 none.
    while (length_ % 4)
        Append(&zero, 1);
    return length_;
}

void CVersionInfoBuffer::SetWordAt(uint32_t offset, uint16_t value)
{
    // Only bytes already written can be changed; an offset beyond them is ignored without a
    // report.
    if (uint64_t(offset) + 2 > length_)
        return;
    data_[offset] = uint8_t(value);
    data_[offset + 1] = uint8_t(value >> 8);
}

void CVersionInfoBuffer::Assign(const uint8_t* bytes, uint32_t count)
{
    length_ = 0;
    Append(bytes, count);
}
