/*
 * Tests a cache that measures a text through a supplied function on a miss and remembers the
 * result under the whole key. The function counts its calls, so hits and misses show in that
 * number. The last test fills the cache with a thousand entries to see which one gives way to the
 * next.
 */
#include "toolkit/TextExtentCache.h"

#include <gtest/gtest.h>

namespace {

struct CountingMeasure {
    int calls = 0;
    TextExtent operator()(const TextExtentKey& k)
    {
        ++calls;
        return {static_cast<int>(k.text.size()) * 7, k.size};
    }
};

TextExtentKey key(const std::string& text, int w = 200, int h = 50)
{
    TextExtentKey k;
    k.text = text;
    k.font = "微软雅黑";
    k.size = 12;
    k.w = w;
    k.h = h;
    return k;
}

} // namespace

TEST(TextExtentCache, HitsAreServedWithoutMeasuringAgain)
{
    CountingMeasure m;
    // The lambda refers to m; passing m itself could let the count grow in a copy.
    TextExtentCache cache([&](const TextExtentKey& k) { return m(k); });
    TextExtent first = cache.measure(key("安装"));
    TextExtent second = cache.measure(key("安装"));
    EXPECT_EQ(m.calls, 1);
    EXPECT_EQ(first.w, second.w);
    EXPECT_EQ(second.h, 12);
}

TEST(TextExtentCache, EveryKeyFieldMakesADistinctEntry)
{
    CountingMeasure m;
    TextExtentCache cache([&](const TextExtentKey& k) { return m(k); });
    TextExtentKey base = key("abc");
    // Variant 0 stays equal to the base, so eight entries mean that each of the seven changes made
    // a new key.
    std::vector<TextExtentKey> variants(8, base);
    variants[1].bold = true;
    variants[2].centred = true;
    variants[3].singleLine = true;
    variants[4].size = 13;
    variants[5].w = 201; // same text and font, other bounds
    variants[6].h = 51;
    variants[7].font = "宋体";
    for (const auto& v : variants)
        cache.measure(v);
    EXPECT_EQ(cache.size(), 8u);
    EXPECT_EQ(m.calls, 8);
}

TEST(TextExtentCache, TheEntryUsedLongestAgoIsEvicted)
{
    CountingMeasure m;
    TextExtentCache cache([&](const TextExtentKey& k) { return m(k); });
    for (int i = 0; i < 1000; ++i)
        cache.measure(key("t" + std::to_string(i)));
    ASSERT_EQ(cache.size(), 1000u);
    cache.measure(key("t0")); // used again: now the newest
    cache.measure(key("t1000"));
    EXPECT_EQ(cache.size(), 1000u);
    EXPECT_TRUE(cache.contains(key("t0")));
    EXPECT_FALSE(cache.contains(key("t1")));
    EXPECT_TRUE(cache.contains(key("t1000")));
    const int before = m.calls;
    cache.measure(key("t1")); // evicted, so measured again
    EXPECT_EQ(m.calls, before + 1);
    // Bringing t1 back pushed out t2, the oldest entry left once t0 had been renewed.
    EXPECT_FALSE(cache.contains(key("t2")));
}
