#include "toolkit/Timer.h"

#include <windows.h>

#include <map>

struct Timer::Impl {
    Timer* owner;
    UINT_PTR id = 0;
};

namespace {

using Registry = std::map<UINT_PTR, Timer::Impl*>;

// Built on first use and never destroyed, so that a Timer owned by a
// function-local singleton can still unregister during process exit.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    Registry& r = registry();
    auto it = r.find(id);
    if (it == r.end())
        return; // stopped or destroyed with an expiry already queued
    it->second->owner->events().fire("timeout", 0, 0);
}

} // namespace

Timer::Timer(const char* name) : source_(this, name), impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
}

Timer::~Timer()
{
    stop();
    source_.removeAllListeners();
}

void Timer::start(unsigned ms)
{
    stop();
    UINT_PTR id = SetTimer(nullptr, 0, ms, timerProc);
    if (id == 0)
        return;
    impl_->id = id;
    registry()[id] = impl_.get();
}

void Timer::stop()
{
    if (impl_->id == 0)
        return;
    registry().erase(impl_->id);
    KillTimer(nullptr, impl_->id);
    impl_->id = 0;
}

bool Timer::isActive() const
{
    return impl_->id != 0 && registry().count(impl_->id) != 0;
}

namespace TimerRegistry {
std::size_t size() { return registry().size(); }
bool contains(uintptr_t id) { return registry().count(static_cast<UINT_PTR>(id)) != 0; }
}
