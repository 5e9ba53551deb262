#include "scripting/SocketDelayResumer.h"

#include "scripting/LuaLog.h"
#include "scripting/LuaScript.h"

#include <lua.hpp>

namespace {

// Adds the traceback to the error message of a failed resume.
int withTraceback(lua_State* L)
{
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            return 1;
        message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

int callMainCoroutine(lua_State* L)
{
    lua_getglobal(L, "main_coroutine");
    lua_call(L, 0, 0);
    return 0;
}

} // namespace

SocketDelayResumer& SocketDelayResumer::instance()
{
    static SocketDelayResumer resumer;
    return resumer;
}

SocketDelayResumer::SocketDelayResumer()
{
    timer_.events().subscribe(this);
}

void SocketDelayResumer::resumeAfter(unsigned ms)
{
    SocketDelayResumer& resumer = instance();
    resumer.timer_.stop();
    resumer.timer_.start(ms);
}

void SocketDelayResumer::onEvent(const char*, const char*, intptr_t, intptr_t)
{
    timer_.stop(); // each arming fires once
    lua_State* L = LuaScript::instance().state();
    if (!L)
        return;
    // Protected: an error that escapes the script's coroutine is logged and
    // the installer goes on, instead of reaching the panic handler.
    const int top = lua_gettop(L);
    lua_pushcfunction(L, withTraceback);
    lua_pushcfunction(L, callMainCoroutine);
    if (lua_pcall(L, 0, 0, top + 1) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        LuaLogF("[LUA ERROR] main_coroutine: %s", message ? message : "(no message)");
    }
    lua_settop(L, top);
}
