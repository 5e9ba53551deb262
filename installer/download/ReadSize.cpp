#include "installer/download/ReadSize.h"

unsigned nextReadSize(unsigned size, unsigned got, std::uint64_t tookMs)
{
    if (got == size && tookMs < kQuickReadMs && size < kMaxRead)
        return size * 2;
    if (tookMs > kSlowReadMs && size > kMinRead)
        return size / 2;
    return size;
}
