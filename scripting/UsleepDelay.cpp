/*
 * Clamps microseconds to the int32_t range before the cast, then divides: 1999.9 becomes 1999,
 * then 1.
 */
#include "scripting/UsleepDelay.h"

#include <cstdint>

unsigned usleepToMilliseconds(double microseconds)
{
    if (!(microseconds > 0)) // also NaN
        return 0;
    const double limit = static_cast<double>(INT32_MAX);
    const int32_t whole = microseconds >= limit ? INT32_MAX : static_cast<int32_t>(microseconds);
    return static_cast<unsigned>(whole / 1000);
}
