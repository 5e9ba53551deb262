// The arithmetic behind the install page's texts, free of Windows: the
// percentage, the package size and the download speed averaged over the
// last three seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// done in total as a whole percentage from 0 to 100, truncated; 0 for a
// total of 0 or less.
int progressPercent(int64_t total, int64_t done);

// Bytes in millions with two decimals, cut off, not rounded:
// 1,050,000 gives "1.05", 9,999 gives "0.00". Below 0 gives "0.00".
std::string packageSizeText(int64_t bytes);

// Bytes per second as kilobytes (1000 bytes) per second, rounded; 0 for
// anything that is not a positive finite speed.
int64_t kilobytesPerSecond(double bytesPerSecond);

// A value of the setup program's progress message. WPARAM and LPARAM are 64
// bits here; a 32-bit setup's LPARAM arrives sign-extended, so a value whose
// upper half is all ones is its unsigned 32-bit value. Values beyond 63 bits
// are held there.
int64_t setupProgressValue(uint64_t raw);

// The progress bar's pair in int: both scaled down alike when total needs
// more than 31 bits; negatives count as 0.
struct BarValues {
    int total;
    int done;
};
BarValues barValues(int64_t total, int64_t done);

struct SpeedSample {
    int64_t done;  // bytes done
    uint32_t tick; // milliseconds, wraps every 49.7 days
};

// A moving average of the download speed. The samples keep the last three
// seconds and one older sample; the speed is recomputed at most once a
// second so that the shown figure does not flicker.
class DownloadSpeed {
public:
    // Records done at now and returns the speed in bytes per second.
    double update(int64_t done, uint32_t now);

    double speed() const { return speed_; }
    const std::vector<SpeedSample>& samples() const { return samples_; }

private:
    std::vector<SpeedSample> samples_; // oldest first
    double speed_ = 0;
    uint32_t computedAt_ = 0;
};
