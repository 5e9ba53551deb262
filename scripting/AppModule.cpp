#include "scripting/AppModule.h"

#include "scripting/LuaLog.h"
#include "scripting/LuaScript.h"
#include "scripting/NotifyPayload.h"

#include <lua.hpp>

#include <cstdint>

namespace {

// Listeners are C++: whatever they throw must not cross Lua's C frames.
void fireNotify(LuaScript& host, const NotifyPayload& payload) noexcept
{
    try {
        host.events().fire("EVENT_NOTIFY", reinterpret_cast<intptr_t>(&payload), 20);
    } catch (...) {
        LuaLog("[LUA ERROR] a listener of EVENT_NOTIFY failed");
    }
}

// Raises Lua errors: no object with a destructor may live in this frame.
int appNotify(lua_State* L)
{
    const char* text[5];
    // Every argument is checked before anything is logged or fired; numbers
    // are converted to text in place, so the pointers stay valid.
    for (int i = 0; i < 5; ++i)
        text[i] = luaL_checkstring(L, i + 1);
    LuaLogF(" [result] %s = %s, %s, %s, %s", text[0], text[1], text[2], text[3], text[4]);
    const NotifyPayload payload{text[0], text[1], text[2], text[3], text[4]};
    if (LuaScript* host = LuaScript::hostOf(L))
        fireNotify(*host, payload);
    return 0;
}

const luaL_Reg appFunctions[] = {
    {"notify", appNotify},
    {nullptr, nullptr},
};

} // namespace

extern "C" int luaopen_app(lua_State* L)
{
    luaL_newlib(L, appFunctions);
    return 1;
}
