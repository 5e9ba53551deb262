// How much each read asks for; free of Windows.
#pragma once

#include <cstdint>

// Wine's WinHTTP completes an asynchronous read only when its buffer is full
// (or the body ends), so the read size follows the line: large reads for
// speed on a fast one, small ones on a slow one, so that progress still
// comes several times a second. Each attempt's buffer has the largest size.
const unsigned kMinRead = 8 * 1024;
const unsigned kMaxRead = 256 * 1024;
const std::uint64_t kQuickReadMs = 50;
const std::uint64_t kSlowReadMs = 200;

// The size of the next read after one of `size` that brought `got` bytes
// in `tookMs`.
unsigned nextReadSize(unsigned size, unsigned got, std::uint64_t tookMs);
