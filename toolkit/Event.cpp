#include "toolkit/Event.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Snapshot = std::vector<EventListener*>;

// One running fire. Fires can nest, so each keeps its own view: the snapshot
// it walks, the listeners removed while it runs, and whether the source died.
struct DispatchFrame {
    std::shared_ptr<const Snapshot> snapshot;
    std::vector<EventListener*> removed;
    bool sourceGone = false;
    DispatchFrame* outer = nullptr;

    bool isRemoved(EventListener* l) const
    {
        return std::find(removed.begin(), removed.end(), l) != removed.end();
    }
};

} // namespace

struct EventSource::Impl {
    void* owner;
    std::set<EventListener*> listeners;
    bool snapshotDirty = false;
    std::shared_ptr<const Snapshot> snapshot = std::make_shared<Snapshot>();
    DispatchFrame* frames = nullptr; // innermost running fire, or null
    // Shared, so that a fire keeps it alive without a copy when a listener
    // destroys the source.
    std::shared_ptr<const std::string> name;

    Impl(void* o, const char* n) : owner(o), name(std::make_shared<const std::string>(n ? n : "")) {}
};

struct EventListener::Impl {
    EventListener* owner;
    std::set<EventSource*> sources;
};

EventSource::EventSource(void* owner, const char* name) : impl_(std::make_unique<Impl>(owner, name)) {}

EventSource::~EventSource()
{
    removeAllListeners();
    // Fires still running on the stack must stop touching this source.
    for (DispatchFrame* f = impl_->frames; f; f = f->outer)
        f->sourceGone = true;
}

void EventSource::subscribe(EventListener* listener)
{
    if (!listener)
        return;
    listener->impl_->sources.insert(this);
    impl_->listeners.insert(listener);
    impl_->snapshotDirty = true;
}

void EventSource::unsubscribe(EventListener* listener, bool fromListenerSide)
{
    if (!listener)
        return;
    if (!fromListenerSide) {
        listener->impl_->sources.erase(this);
        listener->onUnsubscribed();
    }
    for (DispatchFrame* f = impl_->frames; f; f = f->outer)
        if (!f->isRemoved(listener))
            f->removed.push_back(listener);
    impl_->snapshotDirty = true;
    impl_->listeners.erase(listener);
}

void EventSource::fire(const char* eventName, intptr_t a, intptr_t b)
{
    Impl* impl = impl_.get();
    if (impl->snapshotDirty) {
        impl->snapshotDirty = false;
        impl->snapshot = std::make_shared<Snapshot>(impl->listeners.begin(), impl->listeners.end());
    }
    DispatchFrame frame;
    frame.snapshot = impl->snapshot;
    frame.outer = impl->frames;
    impl->frames = &frame;

    const std::shared_ptr<const std::string> sourceName = impl->name;
    for (EventListener* l : *frame.snapshot) {
        if (!frame.removed.empty() && frame.isRemoved(l))
            continue;
        l->onEvent(sourceName->c_str(), eventName, a, b);
        if (frame.sourceGone)
            return; // impl is freed; the frame is no longer linked anywhere
    }
    impl->frames = frame.outer;
}

void EventSource::removeAllListeners()
{
    // One at a time from the live set: an onUnsubscribed may destroy another
    // listener, which then leaves the set by itself.
    while (!impl_->listeners.empty())
        unsubscribe(*impl_->listeners.begin(), false);
}

const char* EventSource::name() const { return impl_->name->c_str(); }
void* EventSource::owner() const { return impl_->owner; }
bool EventSource::isDispatching() const { return impl_->frames != nullptr; }

EventListener::EventListener() : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
}

EventListener::~EventListener()
{
    for (EventSource* s : impl_->sources)
        s->unsubscribe(this, true);
    impl_->sources.clear();
}

void EventListener::onEvent(const char*, const char*, intptr_t, intptr_t) {}
void EventListener::onUnsubscribed() {}
