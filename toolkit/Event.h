// Named events: a publisher owns an EventSource, subscribers derive from
// EventListener. Listeners tell events apart by the source name and the event
// name alone. Either side may be destroyed at any time, also during a fire.
#pragma once

#include <cstdint>
#include <memory>

class EventListener;

class EventSource {
public:
    EventSource(void* owner, const char* name);
    ~EventSource();
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    void subscribe(EventListener* listener);
    // The one removal primitive. From the source side (fromListenerSide
    // false) the listener forgets this source and gets onUnsubscribed.
    void unsubscribe(EventListener* listener, bool fromListenerSide);
    // Delivers synchronously to the listeners in ascending pointer order.
    // The integers are pointer-sized so that a payload address survives.
    void fire(const char* eventName, intptr_t a, intptr_t b);
    void removeAllListeners();

    const char* name() const;
    void* owner() const;
    bool isDispatching() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class EventListener {
public:
    EventListener();
    virtual ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // The strings are valid only during the call.
    virtual void onEvent(const char* sourceName, const char* eventName, intptr_t a, intptr_t b);
    // The source dropped this listener from its side.
    virtual void onUnsubscribed();

    struct Impl;

private:
    friend class EventSource;
    std::unique_ptr<Impl> impl_;
};
