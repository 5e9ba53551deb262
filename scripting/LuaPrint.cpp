#include "scripting/LuaPrint.h"

#include "scripting/LuaLog.h"

#include <lua.hpp>

#include <cstring>

namespace {
constexpr size_t kLineLimit = 10240; // the log line stays below this
}

// Raises Lua errors: no object with a destructor may live in this frame.
int LuaPrint(lua_State* L)
{
    char line[kLineLimit + 1];
    size_t length = 0;
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t pieceLength = 0;
        const char* piece = lua_tolstring(L, -1, &pieceLength);
        if (!piece)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) {
            lua_writestring("\t", 1);
            if (length + 1 < kLineLimit)
                line[length++] = '\t';
        }
        lua_writestring(piece, pieceLength);
        // A piece that does not fit is left out of the log line as a whole.
        if (length + pieceLength < kLineLimit) {
            std::memcpy(line + length, piece, pieceLength);
            length += pieceLength;
        }
        lua_pop(L, 1);
    }
    lua_writeline();
    if (length + 1 < kLineLimit)
        line[length++] = '\n';
    line[length] = '\0';
    LuaLog(line);
    return 0;
}
