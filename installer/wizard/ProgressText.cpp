#include "installer/wizard/ProgressText.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kWindowMs = 3000;
constexpr uint32_t kRecomputeMs = 1000;

} // namespace

int progressPercent(int64_t total, int64_t done)
{
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return 100;
    // done < total here; 128 bits keep done * 100 exact for any size.
    return static_cast<int>(static_cast<__int128>(done) * 100 / total);
}

std::string packageSizeText(int64_t bytes)
{
    const int64_t hundredthsOfMillion = bytes > 0 ? bytes / 10000 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredthsOfMillion / 100),
                  static_cast<long long>(hundredthsOfMillion % 100));
    return text;
}

int64_t kilobytesPerSecond(double bytesPerSecond)
{
    // Also false for NaN.
    if (!(bytesPerSecond > 0))
        return 0;
    const double k = bytesPerSecond / 1000 + 0.5;
    // Far above any real link, and inside the range of the conversion.
    if (!(k < 1e15))
        return static_cast<int64_t>(1e15);
    return static_cast<int64_t>(k);
}

double DownloadSpeed::update(int64_t done, uint32_t now)
{
    samples_.push_back({done, now});

    // The newest sample at least three seconds old becomes the oldest kept.
    for (size_t i = samples_.size(); i-- > 0;) {
        if (static_cast<uint32_t>(now - samples_[i].tick) >= kWindowMs) {
            samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }

    if (static_cast<uint32_t>(now - computedAt_) > kRecomputeMs && samples_.size() >= 2) {
        const SpeedSample& oldest = samples_.front();
        const SpeedSample& newest = samples_.back();
        const uint32_t span = newest.tick - oldest.tick;
        // Two samples of one tick give no speed: keep the last one and try
        // again with the next sample.
        if (span != 0) {
            computedAt_ = now;
            const double bytes = static_cast<double>(newest.done) - static_cast<double>(oldest.done);
            // A count that went back is no speed.
            speed_ = bytes > 0 ? bytes / (span / 1000.0) : 0;
        }
    }
    return speed_;
}

int64_t setupProgressValue(uint64_t raw)
{
    if ((raw >> 32) == 0xFFFFFFFFu)
        return static_cast<int64_t>(raw & 0xFFFFFFFFu);
    return raw > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(raw);
}

BarValues barValues(int64_t total, int64_t done)
{
    if (total < 0)
        total = 0;
    if (done < 0)
        done = 0;
    while (total > INT32_MAX || done > INT32_MAX) {
        total /= 2;
        done /= 2;
    }
    return {static_cast<int>(total), static_cast<int>(done)};
}
