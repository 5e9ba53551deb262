/*
 * Reads, edits and writes one string table, holding its entries in file order and finding them
 * through a map of pointers to those entries. FromBlock replaces the whole content, while Write
 * emits the complete list, including entries whose key occurs twice.
 */
#include "packer/StringTable.h"

#include "packer/VersionBlock.h"
#include "packer/VersionBlockWriter.h"
#include "packer/VersionInfoBuffer.h"

bool CStringTable::FromBlock(const uint8_t* data, const VersionBlock& block)
{
    key_ = block.key;
    strings_.clear();
    byKey_.clear();
    return forEachChild(data, block.afterKey, block.end, [&](const VersionBlock& child) {
        auto entry = std::make_unique<CVersionInfoString>();
        if (!entry->FromBlock(data, child))
            return false;
        add(std::move(entry));
        return true;
    });
}

bool CStringTable::Write(CVersionInfoBuffer& buffer) const
{
    VersionBlockWriter block(buffer, 0, 1, key_);
    for (const auto& entry : strings_)
        if (!entry->Write(buffer))
            return false;
    return block.finish();
}

void CStringTable::add(std::unique_ptr<CVersionInfoString> entry)
{
    byKey_[entry->key()] = entry.get();
    strings_.push_back(std::move(entry));
}

// The reference leads into a separately allocated entry, so adding more entries does not disturb
// it, but FromBlock destroys it.
std::u16string& CStringTable::GetValue(const std::u16string& key)
{
    auto found = byKey_.find(key);
    if (found != byKey_.end())
        return found->second->value();
    add(std::make_unique<CVersionInfoString>(key, std::u16string()));
    return strings_.back()->value();
}

const CVersionInfoString* CStringTable::Find(const std::u16string& key) const
{
    auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second;
}

// The key "080404b0" is read as 0x080404B0 and returned as 0x04B00804, which in little-endian
// order puts the language word first. Reading stops at the first character that is no hexadecimal
// digit, and an empty key gives 0.
uint32_t CStringTable::translation() const
{
    uint32_t number = 0;
    for (char16_t c : key_) {
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // Eight significant digits fill the number; a ninth would push out the top ones, so the
        // result becomes all ones instead.
        if (number > 0x0FFFFFFFu) {
            number = UINT32_MAX;
            break;
        }
        number = number * 16 + digit;
    }
    return (number >> 16) | (number << 16);
}
