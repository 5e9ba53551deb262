// Loading Lua modules from the program's own resources of type RT_LUASCRIPT.
// A module name maps to a resource name: a trailing ".lua" is dropped, or
// everything from the last ".luac" on; dots become slashes; ".lua" is
// appended ("a.b" -> "a/b.lua", "main.lua" -> "main.lua"). Resource names
// compare without regard to case.
#pragma once

#include <cstddef>

struct lua_State;

// Loads a chunk from memory (text or precompiled) and leaves the function or
// the error text on the stack; a failure is logged with the chunk name.
int LoadLuaChunk(lua_State* L, const char* buffer, size_t size, const char* chunkName);

// The searcher for require: a loader, an error text, or nothing when the
// program has no such resource.
int ResourceSearcher(lua_State* L);

// Leaves require exactly two places to look: package.preload and the
// program's resources. The file searchers are removed and package.path and
// package.cpath emptied, so neither a planted "x.lua" or "x.dll" beside the
// program or in the working folder nor LUA_PATH / LUA_CPATH can inject code.
void InstallResourceSearcher(lua_State* L);
