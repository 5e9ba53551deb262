// One entry of a version string table: a key and its value text, kept as
// UTF-16 so that every text outside the ANSI code page survives an edit.
#pragma once

#include <cstdint>
#include <string>

class CVersionInfoBuffer;
struct VersionBlock;

class CVersionInfoString {
public:
    CVersionInfoString() = default;
    CVersionInfoString(std::u16string key, std::u16string value)
        : key_(std::move(key)), value_(std::move(value)) {}

    bool FromBlock(const uint8_t* data, const VersionBlock& block);
    // False when the block would not fit its 16-bit length.
    bool Write(CVersionInfoBuffer& buffer) const;

    const std::u16string& key() const { return key_; }
    std::u16string& value() { return value_; }
    const std::u16string& value() const { return value_; }

private:
    std::u16string key_;
    std::u16string value_;
};
