/*
 * Keeps string tables in an owning list, which fixes the order of writing, and in a map of plain
 * pointers for lookup by key. Add keeps the two in step, also while parsing.
 */
#include "packer/StringFileInfo.h"

#include "packer/VersionBlock.h"
#include "packer/VersionBlockWriter.h"
#include "packer/VersionInfoBuffer.h"

bool CStringFileInfo::FromBlock(const uint8_t* data, const VersionBlock& block)
{
    return forEachChild(data, block.afterKey, block.end, [&](const VersionBlock& child) {
        auto table = std::make_unique<CStringTable>();
        // Tables added before a malformed one stay; CVersionInfo::FromBytes clears them.
        if (!table->FromBlock(data, child))
            return false;
        Add(std::move(table));
        return true;
    });
}

bool CStringFileInfo::Write(CVersionInfoBuffer& buffer) const
{
    if (tables_.empty())
        return true;
    VersionBlockWriter block(buffer, 0, 1, u"StringFileInfo");
    for (const auto& table : tables_)
        if (!table->Write(buffer))
            return false;
    return block.finish();
}

CStringTable* CStringFileInfo::Find(const std::u16string& key) const
{
    auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second;
}

CStringTable& CStringFileInfo::Add(std::unique_ptr<CStringTable> table)
{
    // The map entry is made before the move empties the pointer. A repeated key redirects the map,
    // but both tables stay in the list and are written.
    byKey_[table->key()] = table.get();
    tables_.push_back(std::move(table));
    return *tables_.back();
}

void CStringFileInfo::Clear()
{
    tables_.clear();
    byKey_.clear();
}
