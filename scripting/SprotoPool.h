// The memory of one compiled schema: allocated in a few pages, released in
// one sweep.
#pragma once

#include <cstddef>

struct SprotoPoolPage;

struct sproto_pool {
    SprotoPoolPage* pages = nullptr;    // every page, newest first
    SprotoPoolPage* current = nullptr;  // the page that serves small requests
    size_t currentUsed = 0;
};

// Zeroed memory, 8-byte aligned, or null when out of memory.
void* sproto_pool_alloc(sproto_pool* pool, size_t size);
void sproto_pool_release(sproto_pool* pool);
