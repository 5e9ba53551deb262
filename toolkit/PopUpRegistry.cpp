#include "toolkit/PopUpRegistry.h"

#include "toolkit/TaviGUISPWnd.h"
#include "toolkit/TaviPopUp.h"

namespace {

constexpr UINT kDeletePeriodMs = 500;

} // namespace

PopUpRegistry& PopUpRegistry::instance()
{
    static PopUpRegistry registry;
    return registry;
}

PopUpRegistry::PopUpRegistry()
{
    timerId_ = SetTimer(nullptr, 0, kDeletePeriodMs, timerProc);
}

PopUpRegistry::~PopUpRegistry()
{
    if (timerId_)
        KillTimer(nullptr, timerId_);
    timerId_ = 0;
    deletePending(pending_);
    deleteAllRegistered();
}

PopUpRegistry::PopUpSet& PopUpRegistry::popUps(uint32_t key)
{
    return registered_[key];
}

void PopUpRegistry::release(TaviPopUp* popup)
{
    // A popup whose destructor releases it again is already on its way out.
    if (!popup || popup == deleting_)
        return;
    popup->setVisible(false);
    for (auto& entry : registered_)
        entry.second.erase(popup);
    pending_.insert(popup);
}

void PopUpRegistry::deletePending(PopUpSet& popUps)
{
    // One at a time from the front, so that a destructor that registers or
    // releases other popups never meets a half-walked set.
    while (!popUps.empty()) {
        TaviPopUp* popup = *popUps.begin();
        popUps.erase(popUps.begin());
        if (!popup)
            continue;
        TaviPopUp* outer = deleting_;
        deleting_ = popup;
        delete popup;
        deleting_ = outer;
    }
}

void PopUpRegistry::deleteAllRegistered()
{
    for (auto& entry : registered_)
        deletePending(entry.second);
    registered_.clear();
}

void CALLBACK PopUpRegistry::timerProc(HWND, UINT, UINT_PTR, DWORD)
{
    PopUpRegistry& registry = instance();
    // A popup whose window is still handling a message (a handler that
    // released it and then opened a message box, whose loop runs this timer)
    // waits for a later expiry.
    PopUpSet due;
    for (auto it = registry.pending_.begin(); it != registry.pending_.end();) {
        auto* host = *it ? dynamic_cast<TaviGUISPWnd*>((*it)->provider()) : nullptr;
        if (host && host->isDispatching()) {
            ++it;
        } else {
            due.insert(*it);
            it = registry.pending_.erase(it);
        }
    }
    registry.deletePending(due);
}
