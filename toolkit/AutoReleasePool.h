// The process-wide pool that keeps widgets handed over with
// TaviWidget::autorelease (the closed socket nodes) until the process ends.
// Each queued widget holds the reference that autorelease added. Nothing
// drains the pool during a run, and at exit it frees only its queue: the
// widgets' owners may still hold them.
#pragma once

#include "toolkit/Event.h"
#include "toolkit/Timer.h"

#include <cstddef>
#include <vector>

class TaviWidget;

class AutoReleasePool : public EventListener {
public:
    static AutoReleasePool& instance();

    void add(TaviWidget* widget);
    std::size_t size() const { return queue_.size(); }
    bool contains(const TaviWidget* widget) const;

private:
    AutoReleasePool();
    ~AutoReleasePool() override;

    Timer timer_;
    std::vector<TaviWidget*> queue_;
};
