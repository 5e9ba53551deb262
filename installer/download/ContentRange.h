// The Content-Range header of a 206 answer; free of Windows.
#pragma once

#include <cstdint>
#include <string>

struct ContentRange {
    std::uint64_t first = 0;    // the body's first byte in the whole file
    std::uint64_t last = 0;     // its last byte
    std::uint64_t complete = 0; // the size of the whole file
};

// "bytes FIRST-LAST/COMPLETE" (the unit in any case, blanks around the value
// allowed). False for anything else, also for the forms that name no usable
// place for a body: an unknown size ("/*"), the unsatisfied "*/COMPLETE",
// LAST before FIRST or at or past COMPLETE, and numbers beyond 2^63 - 1.
bool parseContentRange(const std::string& text, ContentRange* range);

// The complete length of a 416's "bytes */COMPLETE" (blanks as above).
bool parseUnsatisfiedRange(const std::string& text, std::uint64_t* complete);
