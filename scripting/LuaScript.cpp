/*
 * Builds and owns a Lua state with an event source beside it. The constructor runs the whole setup
 * as one protected call. That setup first records the host's address in the registry, where hostOf
 * finds it again from a bare lua_State, then opens the libraries and modules. runMain loads the
 * main script through require, and mainLoaded reads the outcome from require's own table of loaded
 * modules.
 */
#include "scripting/LuaScript.h"

#include "scripting/AppModule.h"
#include "scripting/ClientSocketModule.h"
#include "scripting/LuaLog.h"
#include "scripting/LuaPrint.h"
#include "scripting/ResourceSearcher.h"
#include "scripting/SprotoCore.h"

#include <lua.hpp>

extern "C" int luaopen_lpeg(lua_State* L);
extern "C" int luaopen_cjson(lua_State* L);

namespace {

const char kHostKey = 0; // its address keys the owning host in the registry

const luaL_Reg standardLibraries[] = {
    {"_G", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_COLIBNAME, luaopen_coroutine},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_UTF8LIBNAME, luaopen_utf8},
    {LUA_DBLIBNAME, luaopen_debug},
    {nullptr, nullptr},
};

// Opened at once, in this order, so require finds them in package.loaded.
const luaL_Reg preloadedModules[] = {
    {"lpeg", luaopen_lpeg},
    {"sproto.core", luaopen_sproto_core},
    {"clientsocket", luaopen_clientsocket},
    {"cjson", luaopen_cjson},
    {"app", luaopen_app},
    {nullptr, nullptr},
};

// Sets the state up; runs protected, so that running out of memory here is a
// status and not a panic. Argument 1 is the owning host.
int openState(lua_State* L)
{
    // Pops argument 1 and stores it under the key's address, which no script string or number can
    // collide with.
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kHostKey);
    for (const luaL_Reg* lib = standardLibraries; lib->name; ++lib) {
        luaL_requiref(L, lib->name, lib->func, 1);
        lua_pop(L, 1);
        if (lib->func == luaopen_base) {
            lua_pushcfunction(L, LuaPrint);
            lua_setglobal(L, "print");
        }
    }
    for (const luaL_Reg* module = preloadedModules; module->name; ++module) {
        luaL_requiref(L, module->name, module->func, 1);
        lua_pop(L, 1);
    }
    // Needs the package library opened above, because it edits that library's searchers table.
    InstallResourceSearcher(L);
    return 0;
}

} // namespace

LuaScript& LuaScript::instance()
{
    static LuaScript host;
    return host;
}

LuaScript::LuaScript() : events_(this, "LuaScript")
{
    lua_State* L = luaL_newstate();
    if (!L) {
        LuaLog("[LUA ERROR] cannot create the Lua state: out of memory");
        return;
    }
    // Neither push allocates memory, so nothing can raise an error before lua_pcall gives
    // protection.
    lua_pushcfunction(L, openState);
    lua_pushlightuserdata(L, this);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        LuaLogF("[LUA ERROR] cannot set up the Lua state: %s", lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    // Set only after a complete setup: a non-null state_ is a usable one, and runMain and
    // mainLoaded test for just that.
    state_ = L;
}

LuaScript::~LuaScript()
{
    if (state_)
        lua_close(state_); // runs the finalizers of what the scripts left
    state_ = nullptr;
    // Comes after lua_close, so a finalizer that calls app.notify still reaches the listeners.
    events_.removeAllListeners();
}

int LuaScript::runMain()
{
    static const char kChunk[] = "require(\"main.lua\")();";
    lua_State* L = state_;
    if (!L)
        return LUA_ERRMEM;
    const int top = lua_gettop(L);
    int status = luaL_loadbuffer(L, kChunk, sizeof kChunk - 1, kChunk);
    if (status == LUA_OK)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    lua_settop(L, top); // nobody reads the results or the error
    return status;
}

bool LuaScript::mainLoaded() const
{
    lua_State* L = state_;
    if (!L)
        return false;
    const int top = lua_gettop(L);
    bool loaded = false;
    // The type is tested first, since indexing a non-table here could raise an error outside any
    // protected call. A module that returned nothing is stored as true; one that returned false
    // counts as not loaded.
    if (lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE) == LUA_TTABLE)
        loaded = lua_getfield(L, -1, "main.lua") != LUA_TNIL && lua_toboolean(L, -1);
    lua_settop(L, top);
    return loaded;
}

LuaScript* LuaScript::hostOf(lua_State* L)
{
    // Coroutines share the registry of their main state, so any of them finds the same host; an
    // empty slot gives null.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kHostKey);
    auto* host = static_cast<LuaScript*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return host;
}
