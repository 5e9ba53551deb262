// The process-wide owner of top-level popups. Creators register popups in a
// set under a key; a released popup is hidden at once, leaves every set and
// waits in the pending set, which a 500 ms thread timer empties by deleting
// its members (one whose window is still handling a message waits for a
// later expiry). After the message loop the program deletes what is pending,
// then everything registered. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <windows.h>

class TaviPopUp;

class PopUpRegistry {
public:
    using PopUpSet = std::set<TaviPopUp*>;

    // Built on first use, destroyed at process exit.
    static PopUpRegistry& instance();

    // The set under key, created empty when absent. Insert popups directly.
    PopUpSet& popUps(uint32_t key);
    // Hides popup, takes it out of every registered set and leaves it
    // pending. Nothing is deleted here.
    void release(TaviPopUp* popup);
    // Deletes every popup of the set in its order and empties it.
    void deletePending(PopUpSet& popUps);
    // Every registered set in key order, then the keys themselves.
    void deleteAllRegistered();

    PopUpSet& pendingPopUps() { return pending_; }
    const std::map<uint32_t, PopUpSet>& registered() const { return registered_; }
    // 0 when the system refused the timer.
    UINT_PTR timerId() const { return timerId_; }

private:
    PopUpRegistry();
    ~PopUpRegistry();
    PopUpRegistry(const PopUpRegistry&) = delete;
    PopUpRegistry& operator=(const PopUpRegistry&) = delete;

    static void CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD);

    std::map<uint32_t, PopUpSet> registered_;
    PopUpSet pending_;
    UINT_PTR timerId_ = 0;
    TaviPopUp* deleting_ = nullptr; // the popup whose destructor runs now
};
