// How much each read asks for; free of Windows.
#pragma once

#include <cstdint>

// Wine's WinHTTP completes an asynchronous read only when its buffer is full
// (or the body ends), and the watchdog sees only completed steps: a read
// larger than what the line brings within the watchdog's time loses the
// attempt. So every attempt starts by asking what is available and reading
// that (a query completes as soon as any byte has come), and goes over to
// reads of a fixed size only while the line fills them at once, at most
// kMaxRead (at 2.2 KB/s a read of that size still completes within 30 s).
// A read that is slow or short goes back to asking.
const unsigned kMaxRead = 64 * 1024;
// What Wine's data-available query reports at most: its own buffer.
const unsigned kFullAnswer = 8 * 1024;
const unsigned kFirstBulkRead = 16 * 1024;
const int kQuickCyclesForBulk = 8;
const std::uint64_t kQuickReadMs = 50;
const std::uint64_t kSlowReadMs = 200;

// One attempt's pace; a new attempt starts asking.
struct ReadPace {
    bool ask = true;
    unsigned size = 0; // of each read while not asking
    int quick = 0;     // full, quick reads in a row while asking
};

// How much the next read asks for: while asking, what the query said was
// available (at most kMaxRead); otherwise the pace's size.
unsigned readSizeFor(const ReadPace& pace, unsigned available);
// A read of `asked` bytes brought `got` in `tookMs` (while asking, from the
// query on).
void afterRead(ReadPace& pace, unsigned asked, unsigned got, std::uint64_t tookMs);
