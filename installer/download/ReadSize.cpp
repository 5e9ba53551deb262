#include "installer/download/ReadSize.h"

unsigned readSizeFor(const ReadPace& pace, unsigned available)
{
    if (!pace.ask)
        return pace.size;
    if (available == 0)
        return 1;
    return available < kMaxRead ? available : kMaxRead;
}

void afterRead(ReadPace& pace, unsigned asked, unsigned got, std::uint64_t tookMs)
{
    if (pace.ask) {
        if (got >= kFullAnswer && tookMs < kQuickReadMs)
            ++pace.quick;
        else
            pace.quick = 0;
        if (pace.quick >= kQuickCyclesForBulk) {
            pace.ask = false;
            pace.size = kFirstBulkRead;
            pace.quick = 0;
        }
        return;
    }
    if (got < asked || tookMs > kSlowReadMs) {
        pace = ReadPace();
        return;
    }
    if (tookMs < kQuickReadMs && pace.size < kMaxRead)
        pace.size = pace.size * 2 < kMaxRead ? pace.size * 2 : kMaxRead;
}
