// Resumes the update-query script after its sleeps: a one-shot resume timer
// on the UI thread that calls the script's global "main_coroutine". A second
// arming before the timer fires replaces the first.
#pragma once

#include "toolkit/Event.h"
#include "toolkit/Timer.h"

class SocketDelayResumer : public EventListener {
public:
    static SocketDelayResumer& instance();

    // Arms the one resume, the given milliseconds from now.
    static void resumeAfter(unsigned ms);

    void onEvent(const char* sourceName, const char* eventName, intptr_t a, intptr_t b) override;

private:
    SocketDelayResumer();
    ~SocketDelayResumer() override = default;

    Timer timer_{"timer"};
};
