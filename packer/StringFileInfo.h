// The StringFileInfo block of a version resource: its string tables in file
// order, each also found by its key.
#pragma once

#include "packer/StringTable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CStringFileInfo {
public:
    // Appends the tables of the block (a resource may hold two such blocks).
    bool FromBlock(const uint8_t* data, const VersionBlock& block);
    // Left out (nothing written) when there is no table.
    bool Write(CVersionInfoBuffer& buffer) const;

    const std::vector<std::unique_ptr<CStringTable>>& tables() const { return tables_; }
    // Null when there is no table of that key (the last one read wins).
    CStringTable* Find(const std::u16string& key) const;
    CStringTable& Add(std::unique_ptr<CStringTable> table);
    void Clear();

private:
    std::vector<std::unique_ptr<CStringTable>> tables_;
    std::map<std::u16string, CStringTable*> byKey_;
};
