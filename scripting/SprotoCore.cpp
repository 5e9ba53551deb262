// The "sproto.core" module. Lua is built as C, so its errors are longjmp:
// nothing in this file keeps a C++ object with a destructor in a frame that
// a Lua error can cross.
#include "scripting/SprotoCore.h"

#include "scripting/SprotoSchema.h"

extern "C" {
#include "lauxlib.h"
}

#include <cstring>

namespace {

constexpr int kMaxDepth = 64;                 // nested structs below the top record
constexpr size_t kInitialBuffer = 2050;
constexpr size_t kMaxBuffer = 16777216;
constexpr int kSlots = 16;
constexpr int kEncodeStack = 136;
constexpr int kDecodeStack = 200;
constexpr int kLevelStack = 8;                // what one nested level pushes at most

sproto* g_slots[kSlots];

// ---- arguments

sproto* checkSchema(lua_State* L, int index)
{
    void* p = lua_touserdata(L, index);
    if (!p)
        luaL_error(L, "Need a sproto object");
    return static_cast<sproto*>(p);
}

sproto_type* checkType(lua_State* L, int index)
{
    void* p = lua_touserdata(L, index);
    if (!p)
        luaL_error(L, "Need a sproto_type object");
    return static_cast<sproto_type*>(p);
}

// "data": a string, or a userdata followed by its size. Returns the index of
// the last argument that the data took.
int checkData(lua_State* L, int index, const void** data, size_t* size)
{
    int t = lua_type(L, index);
    if (t == LUA_TSTRING) {
        *data = lua_tolstring(L, index, size);
        return index;
    }
    if (t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA) {
        *data = lua_touserdata(L, index);
        lua_Integer n = luaL_checkinteger(L, index + 1);
        luaL_argcheck(L, n >= 0, index + 1, "size must not be negative");
        // A full userdata knows its block: never read past it.
        if (t == LUA_TUSERDATA)
            luaL_argcheck(L, static_cast<lua_Unsigned>(n) <= lua_rawlen(L, index), index + 1,
                          "size exceeds the userdata");
        *size = static_cast<size_t>(n);
        return index + 1;
    }
    luaL_error(L, "Need a string or userdata");
    return index;
}

lua_Integer checkSlot(lua_State* L, int index)
{
    lua_Integer slot = luaL_optinteger(L, index, 0);
    if (slot < 0 || slot >= kSlots)
        luaL_error(L, "Invalid global slot index %I", static_cast<LUAI_UACINT>(slot));
    return slot;
}

// ---- the buffer of encode, pack and unpack: upvalue 1 the block, upvalue 2 its size

unsigned char* currentBuffer(lua_State* L, size_t* size)
{
    *size = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(2)));
    return static_cast<unsigned char*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The buffer of pack or unpack, doubled until it holds `need` bytes; a new
// one replaces the old for every later call.
unsigned char* growBuffer(lua_State* L, size_t need, size_t* size)
{
    unsigned char* buffer = currentBuffer(L, size);
    size_t n = *size;
    while (n < need) {
        n *= 2;
        if (n > kMaxBuffer)
            luaL_error(L, "object is too large (>%d)", static_cast<int>(kMaxBuffer));
    }
    if (n == *size)
        return buffer;
    void* p = lua_newuserdata(L, n);
    lua_pushvalue(L, -1);
    lua_replace(L, lua_upvalueindex(1));
    lua_pushinteger(L, static_cast<lua_Integer>(n));
    lua_replace(L, lua_upvalueindex(2));
    *size = n;
    return static_cast<unsigned char*>(p);
}

// ---- encode

struct EncodeState {
    lua_State* L;
    int table;           // stack index of the table being encoded
    int arrayIndex;      // stack index of the table of the array being encoded
    int deep;
};

ptrdiff_t encodeCallback(const sproto_field_args* args);

ptrdiff_t encodeValue(EncodeState* self, const sproto_field_args* args)
{
    lua_State* L = self->L;
    switch (args->type) {
    case SPROTO_TINTEGER: {
        int isInteger = 0;
        lua_Integer v = lua_tointegerx(L, -1, &isInteger);
        if (!isInteger)
            luaL_error(L, ".%s[%d] is not an integer (Is a %s)", args->name, args->index,
                       luaL_typename(L, -1));
        lua_pop(L, 1);
        if (v >= INT32_MIN && v <= INT32_MAX) {
            int32_t small = static_cast<int32_t>(v);
            std::memcpy(args->value, &small, 4);
            return 4;
        }
        int64_t big = static_cast<int64_t>(v);
        std::memcpy(args->value, &big, 8);
        return 8;
    }
    case SPROTO_TBOOLEAN: {
        if (!lua_isboolean(L, -1))
            luaL_error(L, ".%s[%d] is not a boolean (Is a %s)", args->name, args->index,
                       luaL_typename(L, -1));
        int32_t v = lua_toboolean(L, -1);
        std::memcpy(args->value, &v, 4);
        lua_pop(L, 1);
        return 4;
    }
    case SPROTO_TSTRING: {
        int t = lua_type(L, -1);
        if (t != LUA_TSTRING && t != LUA_TNUMBER)
            luaL_error(L, ".%s[%d] is not a string (Is a %s)", args->name, args->index,
                       luaL_typename(L, -1));
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (len > args->length) {
            lua_pop(L, 1);
            return -1;   // no room: the caller retries in a larger buffer
        }
        std::memcpy(args->value, s, len);
        lua_pop(L, 1);
        return static_cast<ptrdiff_t>(len) + 1;
    }
    case SPROTO_TSTRUCT: {
        if (!lua_istable(L, -1))
            luaL_error(L, ".%s[%d] is not a table (Is a %s)", args->name, args->index,
                       luaL_typename(L, -1));
        if (self->deep + 1 >= kMaxDepth)
            luaL_error(L, "The table is too deep");
        luaL_checkstack(L, kLevelStack, nullptr);
        EncodeState sub;
        sub.L = L;
        sub.table = lua_gettop(L);
        sub.arrayIndex = 0;
        sub.deep = self->deep + 1;
        ptrdiff_t r = sproto_encode(args->structType, args->value, args->length, encodeCallback, &sub);
        lua_settop(L, sub.table - 1);
        return r < 0 ? -1 : r;
    }
    default:
        luaL_error(L, "Invalid field type %d", args->type);
        return -1;
    }
}

ptrdiff_t encodeCallback(const sproto_field_args* args)
{
    EncodeState* self = static_cast<EncodeState*>(args->context);
    lua_State* L = self->L;
    if (args->index == 0) {
        lua_getfield(L, self->table, args->name);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return 0;
        }
        return encodeValue(self, args);
    }
    bool keyed = args->type == SPROTO_TSTRUCT && args->key >= 0;
    if (args->index == 1) {
        // The array's table (and the traversal key of a keyed one) stays on
        // the stack until the array ends.
        lua_getfield(L, self->table, args->name);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return 0;
        }
        if (!lua_istable(L, -1))
            luaL_error(L, ".*%s(%d) should be a table (Is a %s)", args->name, args->index,
                       luaL_typename(L, -1));
        self->arrayIndex = lua_gettop(L);
        if (keyed)
            lua_pushnil(L);
    }
    // A keyed array of structs goes in traversal order (the key stays for the
    // next step), any other array by index up to the first nil.
    bool element = keyed ? lua_next(L, self->arrayIndex) != 0
                         : lua_rawgeti(L, self->arrayIndex, args->index) != LUA_TNIL;
    if (!element) {
        lua_settop(L, self->arrayIndex - 1);
        return 0;
    }
    return encodeValue(self, args);
}

int l_encode(lua_State* L)
{
    sproto_type* st = checkType(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    luaL_checkstack(L, kEncodeStack, nullptr);
    lua_settop(L, 2);
    // The buffer is checked out while the callback runs: a metamethod that
    // encodes again gets a block of its own instead of writing into ours.
    // After an error the size is kept and the block made anew.
    size_t size;
    unsigned char* buffer = currentBuffer(L, &size);
    if (buffer)
        lua_pushvalue(L, lua_upvalueindex(1));
    else
        buffer = static_cast<unsigned char*>(lua_newuserdata(L, size));
    int base = lua_gettop(L);
    lua_pushnil(L);
    lua_replace(L, lua_upvalueindex(1));
    for (;;) {
        EncodeState self;
        self.L = L;
        self.table = 2;
        self.arrayIndex = 0;
        self.deep = 0;
        ptrdiff_t r = sproto_encode(st, buffer, size, encodeCallback, &self);
        lua_settop(L, base);
        if (r >= 0) {
            lua_pushvalue(L, base);
            lua_replace(L, lua_upvalueindex(1));
            lua_pushinteger(L, static_cast<lua_Integer>(size));
            lua_replace(L, lua_upvalueindex(2));
            lua_pushlstring(L, reinterpret_cast<const char*>(buffer), static_cast<size_t>(r));
            return 1;
        }
        if (size > kMaxBuffer / 2)
            return luaL_error(L, "object is too large (>%d)", static_cast<int>(kMaxBuffer));
        size *= 2;
        buffer = static_cast<unsigned char*>(lua_newuserdata(L, size));
        lua_replace(L, base);
        // The size is kept at once, so that a failed call leaves the larger
        // buffer behind. A block that a nested encode handed back meanwhile
        // has a size of its own: it goes, so that block and size always agree.
        lua_pushnil(L);
        lua_replace(L, lua_upvalueindex(1));
        lua_pushinteger(L, static_cast<lua_Integer>(size));
        lua_replace(L, lua_upvalueindex(2));
    }
}

// ---- decode

struct DecodeState {
    lua_State* L;
    int result;          // stack index of the table being filled
    int array;           // stack index of the slot holding the current array table
    int keySlot;         // stack index of the slot that catches the map key
    int mainIndex;       // tag of the field that keys this element, or -1
    int deep;
};

// Prepares the decode of one record into the table at `result`; the two stack
// slots pushed behind it hold the current array and the key of a keyed element.
void startRecord(lua_State* L, DecodeState* state, int result, int mainIndex, int deep)
{
    state->L = L;
    state->result = result;
    lua_pushnil(L);
    state->array = lua_gettop(L);
    lua_pushnil(L);
    state->keySlot = lua_gettop(L);
    state->mainIndex = mainIndex;
    state->deep = deep;
}

ptrdiff_t decodeCallback(const sproto_field_args* args)
{
    DecodeState* self = static_cast<DecodeState*>(args->context);
    lua_State* L = self->L;
    if (args->index == 1) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, self->result, args->name);
        lua_replace(L, self->array);
    }
    switch (args->type) {
    case SPROTO_TINTEGER: {
        uint64_t v;
        std::memcpy(&v, args->value, 8);
        lua_pushinteger(L, static_cast<lua_Integer>(v));
        break;
    }
    case SPROTO_TBOOLEAN: {
        uint64_t v;
        std::memcpy(&v, args->value, 8);
        lua_pushboolean(L, v != 0);
        break;
    }
    case SPROTO_TSTRING:
        lua_pushlstring(L, static_cast<const char*>(args->value), args->length);
        break;
    case SPROTO_TSTRUCT: {
        if (self->deep + 1 >= kMaxDepth)
            luaL_error(L, "The table is too deep");
        luaL_checkstack(L, kLevelStack, nullptr);
        bool keyed = args->index > 0 && args->key >= 0;
        lua_newtable(L);
        int element = lua_gettop(L);
        DecodeState sub;
        startRecord(L, &sub, element, keyed ? args->key : -1, self->deep + 1);
        ptrdiff_t r = sproto_decode(args->structType, args->value, args->length, decodeCallback, &sub);
        if (r < 0 || static_cast<size_t>(r) != args->length) {
            lua_settop(L, element - 1);
            return -1;
        }
        if (keyed) {
            if (lua_isnil(L, sub.keySlot))
                luaL_error(L, "Can't find main index (tag=%d) in [%s]", args->key, args->name);
            lua_pushvalue(L, sub.keySlot);
            lua_pushvalue(L, element);
            lua_settable(L, self->array);
            lua_settop(L, element - 1);
            return 0;
        }
        lua_settop(L, element);
        break;
    }
    default:
        luaL_error(L, "Invalid type");
    }
    if (self->mainIndex >= 0 && args->tag == self->mainIndex && args->index == 0
        && args->type != SPROTO_TSTRUCT) {
        lua_pushvalue(L, -1);
        lua_replace(L, self->keySlot);
    }
    if (args->index > 0)
        lua_rawseti(L, self->array, args->index);
    else
        lua_setfield(L, self->result, args->name);
    return 0;
}

int l_decode(lua_State* L)
{
    sproto_type* st = checkType(L, 1);
    const void* data = nullptr;
    size_t size = 0;
    int last = checkData(L, 2, &data, &size);
    luaL_checkstack(L, kDecodeStack, nullptr);
    if (lua_gettop(L) > last && lua_istable(L, -1)) {
        lua_pushvalue(L, -1);
    } else {
        lua_newtable(L);
    }
    int result = lua_gettop(L);
    DecodeState self;
    startRecord(L, &self, result, -1, 0);
    ptrdiff_t r = sproto_decode(st, data, size, decodeCallback, &self);
    if (r < 0)
        return luaL_error(L, "decode error");
    lua_settop(L, result);
    lua_pushinteger(L, static_cast<lua_Integer>(r));
    return 2;
}

// ---- pack, unpack

int l_pack(lua_State* L)
{
    const void* data = nullptr;
    size_t size = 0;
    checkData(L, 1, &data, &size);
    size_t bound = sproto_pack_bound(size);
    if (bound > kMaxBuffer)
        return luaL_error(L, "object is too large (>%d)", static_cast<int>(kMaxBuffer));
    size_t bufferSize;
    unsigned char* buffer = growBuffer(L, bound, &bufferSize);
    ptrdiff_t r = sproto_pack(data, size, buffer, bufferSize);
    if (r < 0 || static_cast<size_t>(r) > bound)
        return luaL_error(L, "packing error, return size = %d", static_cast<int>(r));
    lua_pushlstring(L, reinterpret_cast<const char*>(buffer), static_cast<size_t>(r));
    return 1;
}

int l_unpack(lua_State* L)
{
    const void* data = nullptr;
    size_t size = 0;
    checkData(L, 1, &data, &size);
    size_t bufferSize;
    unsigned char* buffer = currentBuffer(L, &bufferSize);
    ptrdiff_t r = sproto_unpack(data, size, buffer, bufferSize);
    if (r < 0)
        return luaL_error(L, "Invalid unpack stream");
    if (static_cast<size_t>(r) > bufferSize) {
        if (static_cast<size_t>(r) > kMaxBuffer)
            return luaL_error(L, "object is too large (>%d)", static_cast<int>(kMaxBuffer));
        buffer = growBuffer(L, static_cast<size_t>(r), &bufferSize);
        r = sproto_unpack(data, size, buffer, bufferSize);
        if (r < 0 || static_cast<size_t>(r) > bufferSize)
            return luaL_error(L, "Invalid unpack stream");
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(buffer), static_cast<size_t>(r));
    return 1;
}

// ---- schema

int l_newproto(lua_State* L)
{
    size_t size = 0;
    const char* bundle = luaL_checklstring(L, 1, &size);
    sproto* s = sproto_from_bundle(bundle, size);
    if (!s)
        return 0;
    lua_pushlightuserdata(L, s);
    return 1;
}

int l_deleteproto(lua_State* L)
{
    sproto_free(checkSchema(L, 1));
    return 0;
}

int l_dumpproto(lua_State* L)
{
    sproto_dump(checkSchema(L, 1));
    return 0;
}

int l_querytype(lua_State* L)
{
    sproto* s = checkSchema(L, 1);
    const char* name = luaL_checkstring(L, 2);
    sproto_type* st = sproto_querytype(s, name);
    if (!st)
        return luaL_error(L, "type %s not found", name);
    lua_pushlightuserdata(L, st);
    return 1;
}

void pushType(lua_State* L, sproto_type* st)
{
    if (st)
        lua_pushlightuserdata(L, st);
    else
        lua_pushnil(L);
}

int l_protocol(lua_State* L)
{
    sproto* s = checkSchema(L, 1);
    const sproto_protocol* p = nullptr;
    int t = lua_type(L, 2);
    if (t == LUA_TNUMBER) {
        lua_Integer tag = luaL_checkinteger(L, 2);
        p = sproto_protocol_by_tag(s, tag);
        if (!p)
            return 0;
        lua_pushstring(L, p->name);
    } else if (t == LUA_TSTRING) {
        int tag = sproto_protocol_tag(s, lua_tostring(L, 2));
        if (tag < 0)
            return 0;
        p = sproto_protocol_by_tag(s, tag);
        if (!p)
            return 0;
        lua_pushinteger(L, tag);
    } else {
        return luaL_error(L, "Should be number or string");
    }
    pushType(L, p->request);
    pushType(L, p->response);
    return 3;
}

int l_saveproto(lua_State* L)
{
    void* s = lua_touserdata(L, 1);
    lua_Integer slot = checkSlot(L, 2);
    g_slots[slot] = static_cast<sproto*>(s);
    return 0;
}

int l_loadproto(lua_State* L)
{
    lua_Integer slot = checkSlot(L, 1);
    if (!g_slots[slot])
        return luaL_error(L, "nil sproto at index %d", static_cast<int>(slot));
    lua_pushlightuserdata(L, g_slots[slot]);
    return 1;
}

// default: every field once through the encoder, which is told that each is
// absent; the callback records the field's default on the way.
ptrdiff_t defaultCallback(const sproto_field_args* args)
{
    lua_State* L = static_cast<lua_State*>(args->context);
    if (args->index > 0) {
        lua_newtable(L);
    } else {
        switch (args->type) {
        case SPROTO_TINTEGER:
            lua_pushinteger(L, 0);
            break;
        case SPROTO_TBOOLEAN:
            lua_pushboolean(L, 0);
            break;
        case SPROTO_TSTRING:
            lua_pushliteral(L, "");
            break;
        case SPROTO_TSTRUCT:
            lua_createtable(L, 0, 1);
            lua_pushstring(L, args->structType->name);
            lua_setfield(L, -2, "__type");
            break;
        default:
            lua_pushnil(L);
            break;
        }
    }
    lua_setfield(L, -2, args->name);
    return 0;
}

int l_default(lua_State* L)
{
    sproto_type* st = checkType(L, 1);
    size_t need = 2 + 2 * static_cast<size_t>(st->maxn > 0 ? st->maxn : 0);
    size_t size = 64;
    while (size < need)
        size *= 2;
    void* scratch = lua_newuserdata(L, size);
    lua_newtable(L);
    if (sproto_encode(st, scratch, size, defaultCallback, L) < 0)
        return luaL_error(L, "Invalid default");
    return 1;
}

} // namespace

extern "C" int luaopen_sproto_core(lua_State* L)
{
    luaL_checkversion(L);
    const luaL_Reg functions[] = {
        {"newproto", l_newproto},
        {"deleteproto", l_deleteproto},
        {"dumpproto", l_dumpproto},
        {"querytype", l_querytype},
        {"decode", l_decode},
        {"protocol", l_protocol},
        {"loadproto", l_loadproto},
        {"saveproto", l_saveproto},
        {"default", l_default},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    const luaL_Reg buffered[] = {
        {"encode", l_encode},
        {"pack", l_pack},
        {"unpack", l_unpack},
    };
    for (const luaL_Reg& f : buffered) {
        lua_newuserdata(L, kInitialBuffer);
        lua_pushinteger(L, static_cast<lua_Integer>(kInitialBuffer));
        lua_pushcclosure(L, f.func, 2);
        lua_setfield(L, -2, f.name);
    }
    return 1;
}
