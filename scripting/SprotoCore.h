// The "sproto.core" Lua module: schema bundles, encode/decode of messages
// against them, and the pack/unpack compression of the wire bytes.
#pragma once

extern "C" {
#include "lua.h"

// Registers the module's functions in a new table and returns it (one value);
// the script host opens it under the name "sproto.core".
int luaopen_sproto_core(lua_State* L);
}
