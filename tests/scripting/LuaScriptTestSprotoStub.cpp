// Stand-in for the sproto module until its branch is merged.
#include "scripting/SprotoCore.h"

extern "C" int luaopen_sproto_core(lua_State* L)
{
    lua_createtable(L, 0, 0);
    return 1;
}
