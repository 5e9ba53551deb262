/*
 * Hands out zeroed memory from a linked list of pages and frees it all at once. Small requests are
 * cut one after another from the current page, while big or badly fitting ones get a page to
 * themselves. A single block cannot be freed, so its pointer lives until the pool is released.
 */
#include "scripting/SprotoPool.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kPageSize = 1000;
}

struct SprotoPoolPage {
    SprotoPoolPage* next;
    alignas(8) unsigned char bytes[1];
};

namespace {

SprotoPoolPage* newPage(sproto_pool* pool, size_t size)
{
    if (size > static_cast<size_t>(-1) - offsetof(SprotoPoolPage, bytes))
        return nullptr;
    void* mem = std::calloc(1, offsetof(SprotoPoolPage, bytes) + size);
    if (!mem)
        return nullptr;
    SprotoPoolPage* page = static_cast<SprotoPoolPage*>(mem);
    page->next = pool->pages;
    pool->pages = page;
    return page;
}

} // namespace

void* sproto_pool_alloc(sproto_pool* pool, size_t size)
{
    if (size > static_cast<size_t>(-1) - 7)
        return nullptr;
    // Keeps currentUsed a multiple of 8, so the next block is aligned too: 13 becomes 16.
    size = (size + 7) & ~static_cast<size_t>(7);
    if (size >= kPageSize) {
        SprotoPoolPage* page = newPage(pool, size);
        return page ? page->bytes : nullptr;
    }
    if (pool->current && pool->currentUsed + size <= kPageSize) {
        void* p = pool->current->bytes + pool->currentUsed;
        pool->currentUsed += size;
        return p;
    }
    // With 300 bytes used, a request for 800 leaves current alone; with 900 used, one for 200
    // replaces it and gives up 100 bytes.
    if (pool->current && size >= pool->currentUsed) {
        // Rather a page of its own than throwing away the rest of a page
        // that is still mostly free.
        SprotoPoolPage* page = newPage(pool, size);
        return page ? page->bytes : nullptr;
    }
    SprotoPoolPage* page = newPage(pool, kPageSize);
    if (!page)
        return nullptr;
    pool->current = page;
    pool->currentUsed = size;
    return page->bytes;
}

void sproto_pool_release(sproto_pool* pool)
{
    SprotoPoolPage* page = pool->pages;
    while (page) {
        SprotoPoolPage* next = page->next;
        std::free(page);
        page = next;
    }
    pool->pages = nullptr;
    pool->current = nullptr;
    pool->currentUsed = 0;
}
