#include "scripting/ResourceSearcher.h"

#include "configvalues/PackedResources.h"
#include "scripting/LuaLog.h"

#include <lua.hpp>
#include <windows.h>

#include <cstring>

namespace {

// The last occurrence of a needle in a counted text, or null.
const char* findLast(const char* text, size_t length, const char* needle)
{
    const size_t n = std::strlen(needle);
    if (length < n)
        return nullptr;
    // The decrement happens in the test, so i starts at length - n, the last place the needle
    // fits, and the unsigned index never gets used below 0. For length 8 and n 5 it runs from 3
    // down to 0.
    for (size_t i = length - n + 1; i-- > 0;) {
        if (std::memcmp(text + i, needle, n) == 0)
            return text + i;
    }
    return nullptr;
}

// Pushes the resource name of a module (the rules in the header).
void pushResourceName(lua_State* L, const char* name, size_t length)
{
    // The suffix must go before dots become slashes: "main.lua" keeps 4 characters and yields
    // "main.lua" again, not "main/lua.lua". Likewise "a.b" and "a.b.luac" both yield "a/b.lua".
    size_t keep = length;
    if (const char* cut = findLast(name, length, ".luac"))
        keep = static_cast<size_t>(cut - name);
    else if (length >= 4 && std::memcmp(name + length - 4, ".lua", 4) == 0)
        keep = length - 4;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < keep; ++i)
        luaL_addchar(&b, name[i] == '.' ? '/' : name[i]);
    luaL_addstring(&b, ".lua");
    luaL_pushresult(&b);
}

} // namespace

int LoadLuaChunk(lua_State* L, const char* buffer, size_t size, const char* chunkName)
{
    // A null mode accepts source text as well as precompiled chunks.
    const int status = luaL_loadbufferx(L, buffer, size, chunkName, nullptr);
    switch (status) {
    case LUA_OK:
        break;
    case LUA_ERRSYNTAX:
        LuaLogF("[LUA ERROR] load \"%s\", error: syntax error during pre-compilation.", chunkName);
        break;
    case LUA_ERRMEM:
        LuaLogF("[LUA ERROR] load \"%s\", error: memory allocation error.", chunkName);
        break;
    case LUA_ERRFILE:
        LuaLogF("[LUA ERROR] load \"%s\", error: cannot open/read file.", chunkName);
        break;
    default:
        LuaLogF("[LUA ERROR] load \"%s\", error: unknown.", chunkName);
        break;
    }
    return status;
}

// Raises Lua errors: no object with a destructor may live in this frame.
int ResourceSearcher(lua_State* L)
{
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    pushResourceName(L, name, length);
    size_t resourceLength = 0;
    // The pointer stays valid because the string is left on the stack until this function returns.
    const char* resourceName = lua_tolstring(L, -1, &resourceLength);

    const void* data = nullptr;
    DWORD size = 0;
    // A name with an embedded NUL would look up a shorter, different name.
    if (std::strlen(resourceName) == resourceLength) {
        HMODULE self = GetModuleHandleW(nullptr);
        if (HRSRC found = FindResourceA(self, resourceName, MAKEINTRESOURCEA(RT_LUASCRIPT))) {
            size = SizeofResource(self, found);
            HGLOBAL loaded = size != 0 ? LoadResource(self, found) : nullptr;
            data = loaded ? LockResource(loaded) : nullptr;
        }
    }
    if (!data) {
        LuaLogF("can not get file data of %s", resourceName);
        return 0;
    }
    // The status can be ignored: the call leaves either the compiled chunk or an error message on
    // top, and require adds a returned string to its "not found" error.
    LoadLuaChunk(L, static_cast<const char*>(data), size, resourceName);
    return 1;
}

void InstallResourceSearcher(lua_State* L)
{
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "searchers");
    // Entry 1 stays the preload searcher; everything behind ours goes.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    // Runs from the end so the list never has a hole: with four searchers, 4 and 3 are removed,
    // and 2 is overwritten below.
    for (lua_Integer i = n; i > 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pushcfunction(L, ResourceSearcher);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 1);
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);
}
