/*
 * Keeps extents in a list ordered by last use, plus a map from key to list position, so neither a
 * hit nor an eviction scans the list.
 */
#include "toolkit/TextExtentCache.h"

#include <tuple>

bool TextExtentKey::operator<(const TextExtentKey& o) const
{
    return std::tie(bold, centred, singleLine, size, w, h, text, font) <
           std::tie(o.bold, o.centred, o.singleLine, o.size, o.w, o.h, o.text, o.font);
}

TextExtentCache::TextExtentCache(Compute compute, std::size_t capacity)
    : compute_(std::move(compute)), capacity_(capacity == 0 ? 1 : capacity)
{
}

TextExtent TextExtentCache::measure(const TextExtentKey& key)
{
    auto found = index_.find(key);
    if (found != index_.end()) {
        // splice relinks the node without copying it, so the iterator held in the index stays
        // valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }
    const TextExtent extent = compute_(key);
    if (entries_.size() >= capacity_) {
        // Erased first, because the key is read from the entry about to go.
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
    entries_.emplace_front(key, extent);
    index_.emplace(key, entries_.begin());
    return extent;
}
