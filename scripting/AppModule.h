// The script module "app": app.notify(resultName, url, md5, size,
// newestVersion) reports the update query's answer to the installer as
// "EVENT_NOTIFY" on the source of the LuaScript that owns the state.
#pragma once

struct lua_State;

extern "C" int luaopen_app(lua_State* L);
