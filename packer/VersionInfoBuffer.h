// Growable byte buffer in which a version resource is read and written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CVersionInfoBuffer {
public:
    static constexpr uint32_t kInitialCapacity = 1024;

    explicit CVersionInfoBuffer(uint32_t capacity = kInitialCapacity);
    CVersionInfoBuffer(const CVersionInfoBuffer&) = delete;
    CVersionInfoBuffer& operator=(const CVersionInfoBuffer&) = delete;

    // Each returns the new length. Growth throws std::bad_alloc, also when
    // the length would pass 4 GB.
    uint32_t Append(const void* bytes, uint32_t count);
    uint32_t AppendZeroWord();
    uint32_t AppendWord(uint16_t value);
    uint32_t AppendDword(uint32_t value);
    // The text and its terminating zero, as UTF-16 little-endian.
    uint32_t AppendWideString(const std::u16string& text);
    // Zero bytes until the length is a multiple of 4.
    uint32_t PadToDword();

    void SetWordAt(uint32_t offset, uint16_t value);
    void Assign(const uint8_t* bytes, uint32_t count);

    uint32_t length() const { return length_; }
    uint32_t capacity() const { return capacity_; }
    const uint8_t* data() const { return data_.get(); }

private:
    void reserveFor(uint32_t count);

    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};
