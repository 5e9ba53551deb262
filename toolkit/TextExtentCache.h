// A least-recently-used cache of measured text extents. The extent depends
// only on the key, so entries are never invalidated; the oldest is dropped
// when the cache is full. Free of windows.h: the measuring is injected.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>

struct TextExtentKey {
    bool bold = false;
    bool centred = false;
    bool singleLine = false;
    int size = 0;
    int w = 0; // the bounds the text was measured in
    int h = 0;
    std::string text; // compared byte for byte
    std::string font;

    bool operator<(const TextExtentKey& o) const;
};

struct TextExtent {
    int w = 0;
    int h = 0;
};

class TextExtentCache {
public:
    using Compute = std::function<TextExtent(const TextExtentKey&)>;
    static constexpr std::size_t kDefaultCapacity = 1000;

    explicit TextExtentCache(Compute compute, std::size_t capacity = kDefaultCapacity);

    // A hit becomes the most recently used entry; a miss is computed and added.
    TextExtent measure(const TextExtentKey& key);
    std::size_t size() const { return entries_.size(); }
    bool contains(const TextExtentKey& key) const { return index_.count(key) != 0; }

private:
    using Entries = std::list<std::pair<TextExtentKey, TextExtent>>; // most recent first
    Compute compute_;
    std::size_t capacity_;
    Entries entries_;
    std::map<TextExtentKey, Entries::iterator> index_;
};
