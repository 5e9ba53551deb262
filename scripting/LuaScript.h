// The script host: the one Lua 5.3 state of the installer, entered only on
// the UI thread, with the standard libraries and the native modules
// preloaded, and the event source "LuaScript" on which app.notify fires
// "EVENT_NOTIFY" (see NotifyPayload.h).
#pragma once

#include "toolkit/Event.h"

struct lua_State;

class LuaScript {
public:
    // The process-wide host, built on the first call.
    static LuaScript& instance();

    // A host of its own; the product uses instance(). Without memory for the
    // state the host is logged as unusable and state() stays null.
    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Runs require("main.lua")() protected and returns the Lua status. The
    // update-query script returns nothing, so the trailing call fails with 2
    // after the query's first slice has run; callers ignore the status.
    int runMain();
    // True once "main.lua" has run to its end as a module (require stored
    // it): false without a Lua state or when loading or running it failed.
    bool mainLoaded() const;

    EventSource& events() { return events_; }
    lua_State* state() const { return state_; }

    // The host that owns a state (also from inside its coroutines), or null.
    static LuaScript* hostOf(lua_State* L);

private:
    EventSource events_; // first member: the host publishes through it
    lua_State* state_ = nullptr;
};
