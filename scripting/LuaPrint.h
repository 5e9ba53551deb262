// The scripts' global print: the base library's print, which also writes each
// line to the developer log.
#pragma once

struct lua_State;

int LuaPrint(lua_State* L);
