// The "sproto.core" module seen from Lua, in a plain state of its own.
#include "scripting/SprotoCore.h"

#include "native/scripting/SprotoTestSupport.h"

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

#include <gtest/gtest.h>

#include <string>

namespace {

// Helpers every chunk can use: hex text, and `raises` that checks the exact
// message of an error (or that it contains `part` when the test passes a
// plain substring with find = true).
const char* kPrelude = R"lua(
core = require "sproto.core"
function hex(s)
  return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):sub(1, -2))
end
function unhex(h)
  return (h:gsub("%s*(%x%x)%s*", function(b) return string.char(tonumber(b, 16)) end))
end
function raises(msg, f, ...)
  local ok, err = pcall(f, ...)
  assert(not ok, "no error, expected: " .. msg)
  assert(err == msg, "error '" .. tostring(err) .. "', expected '" .. msg .. "'")
end
function raisesLike(part, f, ...)
  local ok, err = pcall(f, ...)
  assert(not ok, "no error, expected: " .. part)
  assert(tostring(err):find(part, 1, true), "error '" .. tostring(err) .. "', expected '" .. part .. "'")
end
request = core.newproto(requestBundle)
kinds = core.newproto(kindsBundle)
package = core.querytype(request, "package")
updateRequest = core.querytype(request, "get_update_info.request")
updateResponse = core.querytype(request, "get_update_info.response")
bag = core.querytype(kinds, "bag")
item = core.querytype(kinds, "item")
)lua";

// Each test gets a Lua state of its own, so globals, schemas and the codec's grown buffers do not
// carry over through Lua. Tests hand chunks of Lua to run(); globals set by the prelude are
// visible to later chunks in the same test, while a chunk's locals are gone when it ends.
class SprotoCore : public testing::Test {
protected:
    void SetUp() override
    {
        // The order here matters. The module must stand in package.preload and both bundles must
        // be globals before the prelude runs, because its first line requires the module and later
        // lines build schemas from the bundles. The prelude also rebinds the global name package
        // to a sproto type, so package.preload can be reached by that name only before it.
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "preload");
        lua_pushcfunction(L, luaopen_sproto_core);
        lua_setfield(L, -2, "sproto.core");
        // Pops package and preload; lua_setfield has already taken the function.
        lua_pop(L, 2);
        std::string request = sprototest::requestSchemaBundle();
        std::string kinds = sprototest::kindsSchemaBundle();
        // Bundles contain zero bytes, so they are pushed with their length and not as C strings.
        lua_pushlstring(L, request.data(), request.size());
        lua_setglobal(L, "requestBundle");
        lua_pushlstring(L, kinds.data(), kinds.size());
        lua_setglobal(L, "kindsBundle");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with half the
        // prelude.
        ASSERT_EQ(run(kPrelude), "");
    }
    void TearDown() override { lua_close(L); }

    // Gives "" on success and the error text otherwise, so comparing with "" makes gtest print the
    // Lua message. Both outcomes leave the stack as it was, which lets a test mix run() with
    // direct stack work.
    std::string run(const char* chunk)
    {
        if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            // The text is copied before the pop, because Lua guarantees the pointer only while the
            // value is on the stack.
            std::string err = lua_tostring(L, -1);
            lua_pop(L, 1);
            return err;
        }
        return "";
    }

    lua_State* L = nullptr;
};

TEST_F(SprotoCore, LooksUpProtocolsAndTypes)
{
    // A name looks up the tag and a tag looks up the name, each followed by the request and
    // response types. select("#") tells three results that end in nils (heartbeat has no types)
    // from no results at all (unknown protocol). The tag 1 + (1 << 32) would become 1 if it were
    // cut to 32 bits, so it has to find nothing, while the float 3.0 counts as the integer 3.
    EXPECT_EQ(run(R"lua(
        local tag, req, resp = core.protocol(request, "get_update_info")
        assert(tag == 1 and math.type(tag) == "integer")
        assert(req == updateRequest and resp == updateResponse)
        local name, req1, resp1 = core.protocol(request, 1)
        assert(name == "get_update_info" and req1 == req and resp1 == resp)
        assert(select("#", core.protocol(request, 2)) == 3)
        local hb, none1, none2 = core.protocol(request, 2)
        assert(hb == "heartbeat" and none1 == nil and none2 == nil)
        assert(select("#", core.protocol(request, "nothing")) == 0)
        assert(select("#", core.protocol(request, 99)) == 0)
        assert(select("#", core.protocol(request, 1 + (1 << 32))) == 0)
        assert(core.protocol(request, 3.0) == "unit_test")
        raises("Should be number or string", core.protocol, request, {})
        raises("Need a sproto object", core.protocol, nil, 1)
        raises("type nothing not found", core.querytype, request, "nothing")
        raisesLike("bad argument #2 to ", core.querytype, request, {})
        raises("Need a sproto object", core.querytype, nil, "package")
        raises("Need a sproto object", core.dumpproto)
        raises("Need a sproto object", core.deleteproto)
    )lua"), "");
}

TEST_F(SprotoCore, EncodesTheHeaderAndPacksTheHeartbeat)
{
    // A record starts with a 16-bit field count, then one 16-bit slot per field. A small value v
    // is stored as (v + 1) * 2, so type 1 gives 04 and session 2 gives 06. An odd slot skips tags:
    // 01 stands for the absent type. Packing replaces eight bytes by a mask and the nonzero ones:
    // 02 00 06 00 04 00, padded to eight, has bytes 0, 2 and 4 set, so the mask is 15. Unpacking
    // keeps the padding, which is why decode reports 6 used bytes out of 8.
    EXPECT_EQ(run(R"lua(
        assert(hex(core.encode(package, {type = 1, session = 2})) == "02 00 04 00 06 00")
        assert(hex(core.encode(package, {session = 1})) == "02 00 01 00 04 00")
        local heartbeat = core.encode(package, {type = 2, session = 1})
        local packed = core.pack(heartbeat)
        assert(hex(packed) == "15 02 06 04", hex(packed))
        local plain = core.unpack(packed)
        assert(hex(plain) == "02 00 06 00 04 00 00 00")
        local t, used = core.decode(package, plain)
        assert(t.type == 2 and t.session == 1 and used == 6)
    )lua"), "");
}

TEST_F(SprotoCore, ConvertsValuesAndNamesTheFaultyField)
{
    // The largest inline value is 32766, as (32766 + 1) * 2 is FFFE; 32767 would need 65536, so
    // its slot is 0 and the number follows as a length and four bytes. 2^31 is past the signed
    // 32-bit range and takes eight bytes, while -2^31 still fits in four. Integral floats and
    // numeric strings convert, so 12.0 and "12" both give 1A. In the messages a plain field has
    // index 0 and array elements count from 1. The proxy's session 7 is stored as (7 + 1) * 2, or
    // 10 in hex.
    EXPECT_EQ(run(R"lua(
        local function code(v) return hex(core.encode(updateResponse, {error_code = v})) end
        assert(code(32766) == "01 00 FE FF")
        assert(code(32767) == "01 00 00 00 04 00 00 00 FF 7F 00 00")
        assert(code(2^31) == "01 00 00 00 08 00 00 00 00 00 00 80 00 00 00 00")
        assert(code(-2^31) == "01 00 00 00 04 00 00 00 00 00 00 80")
        assert(code(12.0) == "01 00 1A 00")
        assert(code("12") == "01 00 1A 00")
        raises(".error_code[0] is not an integer (Is a boolean)", core.encode, updateResponse, {error_code = true})
        raises(".error_code[0] is not an integer (Is a number)", core.encode, updateResponse, {error_code = 2.5})

        local r = core.decode(updateRequest, core.encode(updateRequest,
            {phone_plat = 2, client_version = 1001, res_version = "1.0.0.1", login_channel = "test"}))
        assert(r.phone_plat == 2 and r.client_version == "1001" and r.res_version == "1.0.0.1")
        assert(r.login_channel == "test")
        raises(".client_version[0] is not a string (Is a table)", core.encode, updateRequest, {client_version = {}})

        raises(".flags[1] is not a boolean (Is a number)", core.encode, bag, {flags = {1}})
        raises(".*names(1) should be a table (Is a string)", core.encode, bag, {names = "x"})
        raises(".child[0] is not a table (Is a number)", core.encode, bag, {child = 5})
        raises(".nums[2] is not an integer (Is a string)", core.encode, bag, {nums = {1, "x"}})
        raises("Need a sproto_type object", core.encode, nil, {})
        raisesLike("bad argument #2 to ", core.encode, bag, "x")

        -- metamethods apply to plain fields
        local proxy = setmetatable({}, {__index = function(_, k) if k == "session" then return 7 end end})
        assert(hex(core.encode(package, proxy)) == "02 00 01 00 10 00")
    )lua"), "");
}

TEST_F(SprotoCore, RoundTripsEveryKindAndKeyedMaps)
{
    // The items are compared by key and not by bytes, because the order in which Lua walks a table
    // with keys 5 and 9 is not fixed. Decoding files each element under its own id. 2^40 is a
    // float in Lua and has to come back as an integer. Of the two broken records, the first
    // promises five bytes of data that do not follow; the second gives child (tag 2, after a skip
    // of two) three bytes, of which its empty struct uses only two.
    EXPECT_EQ(run(R"lua(
        local value = {
          items = {[5] = {id = 5, name = "five"}, [9] = {id = 9, ok = true}},
          flags = {true, false, true},
          names = {"x", "", "yz"},
          nums = {1, -2, 2^40},
          child = {nums = {}, child = {names = {"deep"}}},
        }
        local bytes = core.encode(bag, value)
        local t, used = core.decode(bag, bytes)
        assert(used == #bytes)
        assert(t.items[5].name == "five" and t.items[5].id == 5 and t.items[9].ok == true)
        assert(t.items[9].name == nil)
        assert(#t.flags == 3 and t.flags[1] and not t.flags[2] and t.flags[3])
        assert(t.names[1] == "x" and t.names[2] == "" and t.names[3] == "yz")
        assert(t.nums[1] == 1 and t.nums[2] == -2 and t.nums[3] == 1 << 40)
        assert(math.type(t.nums[3]) == "integer")
        assert(t.child.nums == nil and t.child.child.names[1] == "deep")

        -- an empty array is left out entirely
        assert(hex(core.encode(bag, {names = {}})) == "00 00")
        assert(core.decode(bag, core.encode(bag, {names = {}})).names == nil)

        -- the key must be present in every element of a keyed array
        raises("Can't find main index (tag=0) in [items]", core.decode, bag,
               core.encode(bag, {items = {{name = "no id"}}}))

        -- decode into a given table, or into a new one
        local mine = {keep = true}
        local same, n = core.decode(package, unhex("02 00 04 00 06 00"), mine)
        assert(same == mine and mine.keep and mine.type == 1 and mine.session == 2 and n == 6)
        local fresh, m = core.decode(package, unhex("02 00 04 00 06 00 00 00"))
        assert(fresh ~= mine and fresh.type == 1 and m == 6)

        raises("decode error", core.decode, package, unhex("01 00 00 00 05 00 00 00"))
        raises("decode error", core.decode, bag, unhex("02 00 03 00 00 00 03 00 00 00 00 00 07"))
        raises("Need a string or userdata", core.decode, package, 5)
        raises("Need a sproto_type object", core.decode, nil, "")
    )lua"), "");
}

// The sample mixes stored forms on purpose: 70000 and 1 << 40 do not fit a slot, the booleans and
// the id 3 do. A changed byte can turn an element's id into another field or a skip, so the
// message about the main index is as valid an outcome as "decode error". The closing collection
// makes Lua walk and free what the failed decodes left behind.
TEST_F(SprotoCore, DamagedRecordsFailCleanly)
{
    // Every cut and every changed byte of a record with all kinds of fields
    // either decodes or raises one of the module's own errors.
    EXPECT_EQ(run(R"lua(
        local bytes = core.encode(bag, {
          items = {[3] = {id = 3, name = "three", ok = false}, [70000] = {id = 70000}},
          flags = {true}, names = {"n"}, nums = {-1, 1 << 40}, child = {flags = {false}}})
        local allowed = {["decode error"] = true, ["Can't find main index (tag=0) in [items]"] = true}
        local function try(data)
          local ok, err = pcall(core.decode, bag, data)
          assert(ok or allowed[err], tostring(err))
        end
        for n = 0, #bytes - 1 do try(bytes:sub(1, n)) end
        for i = 1, #bytes do
          for _, b in ipairs({0, 1, 2, 3, 0x7f, 0x80, 0xff}) do
            try(bytes:sub(1, i - 1) .. string.char(b) .. bytes:sub(i + 1))
          end
        end
        collectgarbage()
    )lua"), "");
}

TEST_F(SprotoCore, RefusesStructsNestedTooDeep)
{
    // wrap() builds by hand the bytes that encode should give for nest(): two slots, a skip of two
    // tags (03) to reach child, slot 0 for data, then the length and the inner record. The
    // comparison at 63 levels proves that both build the same thing, so the decode limit is tested
    // on real nesting and not on a malformed record.
    EXPECT_EQ(run(R"lua(
        local function nest(levels)
          local t = {}
          for _ = 1, levels do t = {child = t} end
          return t
        end
        -- the top table and 63 levels of nested structs are fine, 64 are not
        local ok63 = core.encode(bag, nest(63))
        raises("The table is too deep", core.encode, bag, nest(64))

        local function wrap(levels)
          local r = unhex("00 00")
          for _ = 1, levels do r = unhex("02 00 03 00 00 00") .. string.pack("<I4", #r) .. r end
          return r
        end
        assert(wrap(63) == ok63)
        local t = core.decode(bag, wrap(63))
        for _ = 1, 63 do t = t.child end
        assert(next(t) == nil)
        raises("The table is too deep", core.decode, bag, wrap(64))
    )lua"), "");
}

TEST_F(SprotoCore, BuffersGrowByDoublingAndStay)
{
    // The size is read from the second upvalue of each function, so a change in the order of the
    // upvalues breaks these checks. 200 names of 10 characters with 4-byte lengths take 2800
    // bytes, 2810 with the headers: more than 2050 and less than 4100. A later small encode must
    // not shrink the buffer. In a packed stream a zero mask stands for eight zero bytes, hence 400
    // to 3200, and 2200000 would give 17600000, over the limit. The 5001 bytes are padded to 5008,
    // so seven zeros come back.
    EXPECT_EQ(run(R"lua(
        local function bufferSize(f) local _, size = debug.getupvalue(f, 2) return size end
        assert(bufferSize(core.encode) == 2050)
        local names = {}
        for i = 1, 200 do names[i] = string.format("name %05d", i) end
        local bytes = core.encode(bag, {names = names})
        assert(#bytes > 2050)
        assert(bufferSize(core.encode) == 4100)
        assert(#core.decode(bag, bytes).names == 200)
        core.encode(package, {type = 1})
        assert(bufferSize(core.encode) == 4100)

        local zeros = string.rep("\0", 400)         -- unpacks to 3200 bytes
        assert(core.unpack(zeros) == string.rep("\0", 3200))
        assert(bufferSize(core.unpack) == 4100)
        assert(core.unpack(unhex("15 02 06 04")) == unhex("02 00 06 00 04 00 00 00"))

        local big = string.rep("\1", 5001)
        assert(core.unpack(core.pack(big)) == big .. string.rep("\0", 7))
        assert(bufferSize(core.pack) == 8200)

        raises("object is too large (>16777216)", core.unpack, string.rep("\0", 2200000))
        raises("object is too large (>16777216)", core.pack, string.rep("\1", 16777216))
    )lua"), "");
}

TEST_F(SprotoCore, EncodeInsideAMetamethodKeepsBothRecords)
{
    // The inner record takes 300 * (4 + 11) bytes plus headers, 4510 in all, so it outgrows both
    // 2050 and 4100 while the outer encode is halfway through. The outer result still has to hold
    // type 3 as 08, written before the metamethod ran, and session 4 as 0A, written after it.
    EXPECT_EQ(run(R"lua(
        local names = {}
        for i = 1, 300 do names[i] = string.format("inner %05d", i) end
        local inner
        local outer = setmetatable({type = 3}, {__index = function(_, k)
          if k == "session" then
            inner = core.encode(bag, {names = names})   -- grows the same buffer
            return 4
          end
        end})
        assert(hex(core.encode(package, outer)) == "02 00 08 00 0A 00")
        assert(#core.decode(bag, inner).names == 300)
    )lua"), "");
}

// An encode inside a metamethod hands its block back while the outer call
// keeps doubling, and the outer call then fails: the block that stays behind
// must be as large as the size that stays with it, or the next encode writes
// past its end.
TEST_F(SprotoCore, EncodeBufferKeepsItsSizeAfterNestedEncodeAndError)
{
    // The 400 names need over 5600 bytes, so the outer encode starts again at 4100 and then at
    // 8200. Each pass asks for flags (tag 1) before names (tag 3), so the third request for flags
    // comes in the pass with 8200 bytes, and the error strikes there.
    ASSERT_EQ(run(R"lua(
        local function names(n)
          local t = {}
          for i = 1, n do t[i] = string.format("name %05d", i) end
          return t
        end
        local calls = 0
        local outer = setmetatable({names = names(400)}, {__index = function(_, k)
          if k == "flags" then
            calls = calls + 1
            if calls == 3 then error("stop") end
            core.encode(bag, {names = names(200)})   -- needs 4100 bytes
          end
        end})
        raisesLike("stop", core.encode, bag, outer)   -- would need 8200 bytes
    )lua"), "");
    lua_getglobal(L, "core");
    lua_getfield(L, -1, "encode");
    // Upvalue 1 is the block and upvalue 2 its size. The first push moves the function from -1 to
    // -2, so the second call uses -2.
    ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr);
    ASSERT_NE(lua_getupvalue(L, -2, 2), nullptr);
    lua_Integer size = lua_tointeger(L, -1);
    // The length can be compared only when the upvalue holds a userdata; lua_rawlen then gives the
    // size the block was allocated with.
    if (lua_type(L, -2) == LUA_TUSERDATA) {
        EXPECT_EQ(static_cast<lua_Integer>(lua_rawlen(L, -2)), size);
    }
    // Drops the size, the block, the function and the module table, so run() starts from an empty
    // stack.
    lua_pop(L, 4);
    // 500 names take about 7010 bytes, which lies between 4100 and 8200: a block of 4100 recorded
    // as 8200 would be overrun here without any further growth.
    EXPECT_EQ(run(R"lua(
        local t = {}
        for i = 1, 500 do t[i] = string.format("name %05d", i) end
        assert(#core.decode(bag, core.encode(bag, {names = t})).names == 500)
    )lua"), "");
}

TEST_F(SprotoCore, PacksAnyInputAndRefusesBrokenStreams)
{
    // Nine bytes are padded to two groups. The first is full and goes out as FF, a count of
    // further full groups (00) and the eight bytes; the second has one byte set and becomes 01 09.
    // The refused streams each end early: FF without its count, FF 01 with eight bytes where two
    // groups need sixteen, and a mask of 03 with one byte where two are due.
    EXPECT_EQ(run(R"lua(
        -- nine bytes pack to twelve: more than size + 2 per started 2048
        local nine = unhex("01 02 03 04 05 06 07 08 09")
        assert(hex(core.pack(nine)) == "FF 00 01 02 03 04 05 06 07 08 01 09")
        assert(core.unpack(core.pack(nine)) == nine .. string.rep("\0", 7))
        assert(core.pack("") == "")
        raises("Invalid unpack stream", core.unpack, unhex("FF"))
        raises("Invalid unpack stream", core.unpack, unhex("FF 01 01 02 03 04 05 06 07 08"))
        raises("Invalid unpack stream", core.unpack, unhex("03 01"))
        raises("Need a string or userdata", core.pack, nil)
        raises("Need a string or userdata", core.unpack, {})
    )lua"), "");
}

TEST_F(SprotoCore, TakesUserdataWithItsSize)
{
    // Lua owns the block; once lua_setglobal pops it from the stack, the global keeps it from
    // being collected. A userdata argument needs an explicit size, which may be from 0 up to the
    // block's own length, here 4.
    std::string packed = sprototest::unhex("15 02 06 04");
    void* block = lua_newuserdata(L, packed.size());
    memcpy(block, packed.data(), packed.size());
    lua_setglobal(L, "block");
    EXPECT_EQ(run(R"lua(
        assert(hex(core.unpack(block, 4)) == "02 00 06 00 04 00 00 00")
        assert(core.unpack(block, 0) == "")
        raisesLike("bad argument #2 to ", core.unpack, block, 5)
        raisesLike("bad argument #2 to ", core.unpack, block, -1)
        raisesLike("bad argument #2 to ", core.unpack, block)
        local t = core.decode(package, core.unpack(block, 4))
        assert(t.type == 2)
    )lua"), "");
}

TEST_F(SprotoCore, SchemasAndSlots)
{
    // A string that is no valid bundle gives no results, while an argument of the wrong type
    // raises. Slots run from 0 to 15, and leaving out the index in both saveproto and loadproto
    // reaches the same slot. Only other is deleted: the prelude's globals and the slots still
    // refer to the other two schemas.
    EXPECT_EQ(run(R"lua(
        assert(select("#", core.newproto("not a bundle")) == 0)
        assert(select("#", core.newproto(unhex("00 00"))) == 0)
        raisesLike("bad argument #1 to ", core.newproto, {})

        raises("Invalid global slot index 16", core.saveproto, request, 16)
        raises("Invalid global slot index -1", core.loadproto, -1)
        raises("nil sproto at index 3", core.loadproto, 3)
        core.saveproto(request, 5)
        assert(core.loadproto(5) == request)
        core.saveproto(kinds)
        assert(core.loadproto() == kinds)

        local other = core.newproto(requestBundle)
        assert(other ~= request)
        core.deleteproto(other)
    )lua"), "");
}

TEST_F(SprotoCore, DefaultsOfEveryKind)
{
    // The two next() calls on d.child prove that __type is its only key: a nested struct is named
    // but not filled in. Since bag contains a bag, filling it in would never end. The top table
    // has no __type of its own.
    EXPECT_EQ(run(R"lua(
        local d = core.default(bag)
        assert(type(d.items) == "table" and next(d.items) == nil)
        assert(type(d.flags) == "table" and next(d.flags) == nil)
        assert(type(d.names) == "table" and type(d.nums) == "table")
        assert(d.child.__type == "bag" and next(d.child, "__type") == nil and next(d.child) == "__type")
        assert(d.__type == nil)
        local i = core.default(item)
        assert(i.id == 0 and math.type(i.id) == "integer" and i.name == "" and i.ok == false)
        assert(next(core.default(core.querytype(request, "unit_test.request"))) == nil)
        raises("Need a sproto_type object", core.default)
    )lua"), "");
}

} // namespace
