// One string table of a version resource, keyed by eight hexadecimal digits:
// language then code page ("080404b0").
#pragma once

#include "packer/VersionInfoString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CStringTable {
public:
    explicit CStringTable(std::u16string key = std::u16string()) : key_(std::move(key)) {}

    bool FromBlock(const uint8_t* data, const VersionBlock& block);
    bool Write(CVersionInfoBuffer& buffer) const;

    // The value of `key` for reading and assignment; a missing key is first
    // added with an empty value at the end of the table.
    std::u16string& GetValue(const std::u16string& key);
    // Null when the key is absent.
    const CVersionInfoString* Find(const std::u16string& key) const;

    const std::u16string& key() const { return key_; }
    const std::vector<std::unique_ptr<CVersionInfoString>>& strings() const { return strings_; }
    // The key read as a hexadecimal number with its halves exchanged: the
    // language in the low word, the code page in the high word.
    uint32_t translation() const;

private:
    void add(std::unique_ptr<CVersionInfoString> entry);

    std::u16string key_;
    std::vector<std::unique_ptr<CVersionInfoString>> strings_;
    std::map<std::u16string, CVersionInfoString*> byKey_; // the last entry of a key
};
