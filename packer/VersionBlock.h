// Bounded reading of the blocks of a version resource: every block has
// wLength, wValueLength, wType, a zero-terminated UTF-16 key, then its
// value and children, each starting at a multiple of 4 from the resource's
// start. Nothing here trusts a length: every read stays inside the parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct VersionBlock {
    size_t start = 0;
    size_t end = 0;        // start + wLength
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::u16string key;
    size_t afterKey = 0;   // the first byte after the key's terminator
};

inline size_t alignDword(size_t offset) { return (offset + 3) & ~size_t(3); }

uint16_t readWord(const uint8_t* data, size_t offset);
uint32_t readDword(const uint8_t* data, size_t offset);

// Reads the block at `start`; it must lie whole before `limit`. False for a
// block shorter than its header, longer than its parent or with an
// unterminated key.
bool readVersionBlock(const uint8_t* data, size_t limit, size_t start, VersionBlock& block);

// Walks the children that begin at `first` (aligned) up to the parent's end,
// calling visit(const VersionBlock&) -> bool for each. Zero bytes after the
// last child are padding. False on a malformed child or when visit fails.
template <typename Visit>
bool forEachChild(const uint8_t* data, size_t first, size_t parentEnd, Visit visit)
{
    for (size_t pos = alignDword(first); pos < parentEnd;) {
        if (parentEnd - pos < 2 || readWord(data, pos) == 0) {
            for (size_t i = pos; i < parentEnd; ++i)
                if (data[i])
                    return false;
            return true;
        }
        VersionBlock child;
        if (!readVersionBlock(data, parentEnd, pos, child) || !visit(child))
            return false;
        pos = alignDword(child.end);
    }
    return true;
}

// The zero-terminated UTF-16 text at `offset`, cut at `limit` when the
// terminator is missing.
std::u16string readWideText(const uint8_t* data, size_t offset, size_t limit);
