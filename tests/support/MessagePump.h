// Pumps the thread's messages until a condition holds or a deadline passes
// (checked at least every 10 ms and after each message),
// so that tests wait on real timers and windows without sleeping.
#pragma once

#include <functional>

// True when the condition held before the deadline (in milliseconds).
bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 5000);
// Dispatches messages for the given time.
void pumpFor(unsigned ms);
