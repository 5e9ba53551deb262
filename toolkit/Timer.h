// A named Win32 thread timer (no window) that announces every expiry as the
// event "timeout" (0, 0) on its own source, named after the timer. There is
// no one-shot mode: a handler stops the timer when it wants one expiry.
// Start, stop and destroy timers on the UI thread only.
#pragma once

#include "toolkit/Event.h"

#include <cstdint>
#include <memory>

class Timer {
public:
    explicit Timer(const char* name);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Restarts a running timer with the new period.
    void start(unsigned ms);
    void stop();
    bool isActive() const;

    EventSource& events() { return source_; }
    const char* name() const { return source_.name(); }

    struct Impl;

private:
    EventSource source_; // first member: the timer publishes through it
    std::unique_ptr<Impl> impl_;
};

// The running timers by system identifier; exposed for tests.
namespace TimerRegistry {
std::size_t size();
bool contains(uintptr_t id);
}
