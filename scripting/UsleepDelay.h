// clientsocket.usleep's delay: microseconds to whole milliseconds, both
// truncated toward zero. Negative, NaN and out-of-range values are clamped
// (0 to 2147483 ms) instead of being converted with undefined results.
#pragma once

unsigned usleepToMilliseconds(double microseconds);
