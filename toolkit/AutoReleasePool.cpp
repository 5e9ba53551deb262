/*
 * Collects widgets in arrival order, duplicates included and null ignored; when the process-wide
 * instance is destroyed, the timer stops before the pool leaves its events.
 */
#include "toolkit/AutoReleasePool.h"

#include <algorithm>

AutoReleasePool& AutoReleasePool::instance()
{
    static AutoReleasePool pool;
    return pool;
}

AutoReleasePool::AutoReleasePool() : timer_("timer") {}

AutoReleasePool::~AutoReleasePool()
{
    queue_.clear();
    timer_.stop();
    timer_.events().unsubscribe(this, true);
}

void AutoReleasePool::add(TaviWidget* widget)
{
    if (widget)
        queue_.push_back(widget);
}

bool AutoReleasePool::contains(const TaviWidget* widget) const
{
    return std::find(queue_.begin(), queue_.end(), widget) != queue_.end();
}
