// The sproto scripts as the installer loads them: schema text to bundle,
// the schema object, the message host over the real codec, the loader.
#include "scripting/LuaScript.h"

#include "LuaScriptTestSupport.h"
#include "native/scripting/SprotoTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The names are globals on purpose, since each chunk is compiled separately and could not see the
// locals of this one.
const char* kPrelude = R"lua(
kit = require "testkit"
sproto = require "sproto"
parser = require "sprotoparser"
core = require "sproto.core"
schema = require "updateschema"
hex, unhex, raises, eq = kit.hex, kit.unhex, kit.raises, kit.eq
)lua";

// Runs the scripts in the state of a LuaScript host, where require must find them along with the
// native codec. Each test gets a new host, so sessions and loaded modules start afresh.
class SprotoScripts : public testing::Test {
protected:
    void SetUp() override
    {
        // Later steps use the state directly, so a host without one has to stop the test here.
        ASSERT_NE(host.state(), nullptr);
        setGlobal("requestBundle", sprototest::requestSchemaBundle());
        setGlobal("kindsBundle", sprototest::kindsSchemaBundle());
        ASSERT_EQ(run(kPrelude), "");
    }
    // Takes the length from the string, since the bundles are binary and contain zero bytes.
    // lua_setglobal pops the value again, so the stack stays level.
    void setGlobal(const char* name, const std::string& bytes)
    {
        lua_pushlstring(host.state(), bytes.data(), bytes.size());
        lua_setglobal(host.state(), name);
    }
    // The tests read an empty result as success and any other text as the Lua error.
    std::string run(const char* code) { return runLua(host.state(), code); }

    // Declared before host, so it is built first and destroyed last and outlives everything the
    // host may log.
    LogCapture log;
    LuaScript host;
};

// The s2c bundle is spelled out byte by byte, so its nested lengths must agree. The entry for type
// is 12 hex (18) bytes and that for session 15 hex (21); with a 4-byte length each they make 2F
// (47). Six bytes of slots, the name with its length (4 + 7) and the field list with its length (4
// + 47) give 44 hex (68), and one more length gives 48. The leading count is 1 because a schema
// without protocols has only the group of types.
TEST_F(SprotoScripts, UpdateSchemaCompilesToTheBundleLayout)
{
    // requestBundle is written record by record by the test writer, which
    // knows nothing of the parser.
    EXPECT_EQ(run(R"lua(
        local c2s = parser.parse(schema.c2s)
        eq(hex(c2s), hex(requestBundle), "c2s bundle")
        local s2c = parser.parse(schema.s2c)
        eq(hex(s2c), "01 00 00 00 48 00 00 00 44 00 00 00 02 00 00 00 00 00 07 00 00 00 "
            .. hex("package") .. " 2F 00 00 00 "
            .. "12 00 00 00 04 00 00 00 02 00 01 00 02 00 04 00 00 00 " .. hex("type") .. " "
            .. "15 00 00 00 04 00 00 00 02 00 01 00 04 00 07 00 00 00 " .. hex("session"), "s2c bundle")
        assert(core.newproto(c2s) and core.newproto(s2c))
    )lua"), "");
}

TEST_F(SprotoScripts, EveryKindOfFieldMatchesHandLaidBundles)
{
    // Both texts declare things out of order, and the bundle must still list types by name and
    // fields by tag. That order fixes the type indexes: bag is 0 and item is 1, whatever comes
    // first in the text. In the field items, type 1, tag 1 and the array flag are each stored as
    // 04, and the key as 02, because id has tag 0. In ping, 0C is tag 5, 01 skips the absent
    // request and 04 is the response type 1. An empty text does compile, but its bundle 00 00 is
    // refused when a schema is made from it.
    EXPECT_EQ(run(R"lua(
        -- Same bundle as the test writer's, from text with comments, CR LF,
        -- tabs, a self-reference, a keyed array and a response-only protocol.
        local kinds = parser.parse(table.concat({
            "# every kind of field",
            "peek 7 { response item }",
            ".bag {",
            "\tnums 5 : *integer",
            "\titems 0 : *item(id)   flags 1:*boolean",
            "\tchild 2 : bag names 3 : *string",
            "}",
            ".item { id 0 : integer name 1 : string ok 2 : boolean }",
        }, "\r\n"))
        eq(hex(kinds), hex(kindsBundle), "kinds bundle")

        -- Laid out by hand: bag (index 0) { items 1 : *item(id) },
        -- item (1) { id 0 : integer  tags 2 : *string }, ping 5 { response item }.
        local items = unhex "06 00 00 00 01 00 04 00 04 00 04 00 02 00 05 00 00 00" .. "items"
        local bag = unhex "02 00 00 00 00 00 03 00 00 00" .. "bag" .. unhex "1B 00 00 00 17 00 00 00" .. items
        local id = unhex "04 00 00 00 02 00 01 00 02 00 02 00 00 00" .. "id"
        local tags = unhex "05 00 00 00 06 00 01 00 06 00 04 00 04 00 00 00" .. "tags"
        local item = unhex "02 00 00 00 00 00 04 00 00 00" .. "item"
            .. unhex "2C 00 00 00 10 00 00 00" .. id .. unhex "14 00 00 00" .. tags
        local ping = unhex "04 00 00 00 0C 00 01 00 04 00 04 00 00 00" .. "ping"
        local fixture = unhex "02 00 00 00 00 00 72 00 00 00 2C 00 00 00" .. bag .. unhex "3E 00 00 00" .. item
            .. unhex "16 00 00 00 12 00 00 00" .. ping
        local text = ".item { tags 2 : *string id 0 : integer }\n.bag { items 1 : *item(id) }\nping 5 { response item }"
        eq(hex(parser.parse(text)), hex(fixture), "hand-laid bundle")

        -- Types only: a group of one slot; nothing at all: 00 00.
        eq(hex(parser.parse(".a {}")), "01 00 00 00 0D 00 00 00 09 00 00 00 01 00 00 00 01 00 00 00 61", "type only")
        eq(hex(parser.parse(" # nothing\n")), "00 00", "empty schema")
        raises("Invalid sproto bundle", sproto.parse, "")
    )lua"), "");
}

// A name is tried in the scope where it is used and then in each enclosing one. From outer.mid,
// item finds outer.item before the top-level item, and mid finds outer.mid itself. From other, the
// same word item gives the top-level type. The inline request acts as a scope named call.request,
// so its own item wins there. Array fields carry no type name in their default, so top is only
// checked to be empty.
TEST_F(SprotoScripts, TypeNamesResolveFromTheInnermostScope)
{
    // default() names the struct type that a field resolved to.
    EXPECT_EQ(run(R"lua(
        local sp = sproto.parse [[
            .item { x 0 : integer }
            .outer {
                .item { y 0 : integer }
                .mid {
                    a 0 : item
                    b 1 : outer.item
                    c 2 : mid
                }
                here 0 : item
                top 1 : *item
            }
            .other { there 0 : item  deep 1 : outer.mid }
            call 1 { request { .item { z 0 : string } i 0 : item } response outer.mid }
        ]]
        local d = sp:default("outer.mid")
        eq(d.a.__type, "outer.item", "a")
        eq(d.b.__type, "outer.item", "b")
        eq(d.c.__type, "outer.mid", "c")
        eq(sp:default("outer").here.__type, "outer.item", "here")
        eq(next(sp:default("outer").top), nil, "array default")
        eq(sp:default("other").there.__type, "item", "there")
        eq(sp:default("call", "REQUEST").i.__type, "call.request.item", "inline")
        eq(sp:default("call", "RESPONSE").a.__type, "outer.item", "response")
    )lua"), "");
}

TEST_F(SprotoScripts, ParseErrorsNameTheirCause)
{
    EXPECT_EQ(run(R"lua(
        local cases = {
            {".a {\n  x 0 : integer\n  y : integer\n}", "syntax error at [=text] line (3)"},
            {".a {\r\n# note\r\n x 0 integer }", "syntax error at [=text] line (3)"},
            {".a { x 0 : integer }\n.b {", "syntax error at [=text] line (2)"},
            {"a 1 { request }", "syntax error at [=text] line (1)"},
            {".a { x 0 : *integer(k }", "syntax error at [=text] line (1)"},
            {".a { x 0 : 9b }", "syntax error at [=text] line (1)"},
            {".a {} .a {}", "redefined a"},
            {".a { .b {} } .a.b {}", "syntax error at [=text] line (1)"},
            {".a { .b {} .b {} }", "redefined a.b"},
            {"p 1 {} p 2 {}", "redefined p"},
            {"p 1 { request {} } .p { .request {} }", "redefined p.request"},
            {".a { x 0 : integer x 1 : string }", "redefine x in type a"},
            {".a { x 0 : integer y 0 : string }", "redefine tag 0 in type a"},
            {".a {} p 1 { request a request a }", "redefine request in protocol p"},
            {".a {} p 1 { response a response {} }", "redefine response in protocol p"},
            {".a { x 0 : b(id) } .b { id 0 : integer }", "Map key id on field x that is not an array in type a"},
            {".a {} p 1 {} q 1 {}", "redefined protocol tag 1 at q"},
            {".a {} p 1 { request b }", "Undefined request type b in protocol p"},
            {".a {} p 1 { response a.b }", "Undefined response type a.b in protocol p"},
            {".a { x 0 : b }", "Undefined type b in type a"},
            {".a { .c { x 0 : a.b } }", "Undefined type a.b in type a.c"},
            {".a { x 0 : *b(nope) } .b { id 0 : integer }", "Invalid map index :nope"},
            {".a { x 0 : *b(sub) } .b { sub 0 : b }", "Invalid map index :sub"},
            {".a { x 0 : *integer(id) }", "Map key id on an array of integer in field x"},
            {"p 1 {}", "Protocols need at least one type"},
        }
        for _, c in ipairs(cases) do
            local ok, err = pcall(parser.parse, c[1])
            assert(not ok, "parsed: " .. c[1])
            eq(err, c[2], c[1])
        end
        eq(select(2, pcall(parser.parse, "\n\n.x", "update.sproto")), "syntax error at [update.sproto] line (3)")
        -- Inline values are 16-bit: a tag of 32767 cannot be written.
        assert(not pcall(parser.parse, ".a { x 32767 : integer }"))
        assert(pcall(parser.parse, ".a { x 32766 : integer }"))
    )lua"), "");
}

// Each round makes one to three edits that delete a character, insert a piece or overwrite with
// one. The fixed seed repeats the same texts on each run with the same Lua, so a failure can be
// reproduced, and the failing text is part of the message. The bundle 00 00 is let through because
// newproto gives nothing for it. The patterns are anchored with ^ so that a script fault, which
// begins with a position, does not match; only "integer overflow" is searched anywhere. The last
// check keeps the test from passing when nearly all texts are refused.
TEST_F(SprotoScripts, MutatedSchemasCompileOrFailWithAMessage)
{
    // Damaged texts either give a bundle that the reader takes, or one of
    // the parser's own messages; never a script fault.
    EXPECT_EQ(run(R"lua(
        local base = [[
.package { type 0 : integer session 1 : integer }
.item { id 0 : integer name 1 : string .sub { x 0 : *boolean } s 2 : sub }
.bag { items 0 : *item(id) more 1 : *item.sub }
get 1 { request { a 0 : *string } response bag }
ping 2 {}
]]
        local known = {"^syntax error at %[", "^redefined ", "^redefine ", "^Map key ", "^Undefined ",
            "^Invalid map index :", "^Protocols need", "integer overflow"}
        local pieces = {" ", "\n", "{", "}", ".", ":", "*", "(", ")", "#", "0", "7", "a", "item", "sub",
            "integer", "request", "response"}
        math.randomseed(7)
        local compiled = 0
        for _ = 1, 3000 do
            local t = base
            for _ = 1, math.random(1, 3) do
                local i, p = math.random(1, #t), pieces[math.random(#pieces)]
                local op = math.random(3)
                if op == 1 then t = t:sub(1, i - 1) .. t:sub(i + 1)
                elseif op == 2 then t = t:sub(1, i - 1) .. p .. t:sub(i)
                else t = t:sub(1, i - 1) .. p .. t:sub(i + #p) end
            end
            local ok, r = pcall(parser.parse, t)
            if ok then
                compiled = compiled + 1
                assert(r == "\0\0" or core.newproto(r), "bundle refused for: " .. t)
            else
                local mine = false
                for _, k in ipairs(known) do mine = mine or tostring(r):find(k) ~= nil end
                assert(mine, tostring(r) .. " for: " .. t)
            end
        end
        assert(compiled > 100, "too few texts compiled: " .. compiled)
    )lua"), "");
}

TEST_F(SprotoScripts, DumpPrintsHexRows)
{
    // 18 bytes fill one row of 16, with a dash after the eighth, and leave two for a second row;
    // \171 is AB in hex. The dump has to succeed before its output is compared.
    ASSERT_EQ(run(R"lua(parser.dump(string.rep("\1", 17) .. "\171"))lua"), "");
    std::vector<std::string> want{
        "[lua] 01 01 01 01 01 01 01 01 - 01 01 01 01 01 01 01 01 \n",
        "[lua] 01 AB \n",
    };
    // The whole capture is compared, so any other line logged during the test would fail it, and
    // the space at the end of each row counts.
    EXPECT_EQ(log.lines(), want);
}

TEST_F(SprotoScripts, SchemaObjectEncodesThroughItsCaches)
{
    // Protocols can be named by name or by tag. Where a protocol has no type on one side, as with
    // heartbeat, encoding gives an empty string, request_decode gives nil and the name, and
    // response_decode gives no results at all. The body for phone_plat 2 is one slot, (2 + 1) * 2
    // = 06. The packed samples either have exactly eight bytes, so they come back unpadded, or
    // report 6 used bytes out of 8. The items are passed as a plain list at 1 and 2 and come back
    // under their ids 7 and 9.
    EXPECT_EQ(run(R"lua(
        local sp = sproto.new(requestBundle)
        assert(sp:exist_type("package") and not sp:exist_type("nothing"))
        assert(sp:exist_proto("heartbeat") and sp:exist_proto(1))
        assert(not sp:exist_proto("nothing") and not sp:exist_proto(99))
        raises("type nothing not found", sp.encode, sp, "nothing", {})

        local header = sp:encode("package", {type = 1, session = 2})
        eq(hex(header), "02 00 04 00 06 00")
        local t, used = sp:decode("package", header)
        assert(t.type == 1 and t.session == 2 and used == 6)
        eq(hex(sp:pencode("package", {type = 2, session = 1})), "15 02 06 04")
        t, used = sp:pdecode("package", unhex "15 02 06 04")
        assert(t.type == 2 and t.session == 1 and used == 6)
        eq(sproto.unpack(sproto.pack("\1\0\0\0\0\0\0\2")), "\1\0\0\0\0\0\0\2")

        local body, tag = sp:request_encode("get_update_info", {phone_plat = 2})
        eq(tag, 1)
        eq(hex(body), "01 00 06 00")
        local req, name = sp:request_decode(1, body)
        assert(req.phone_plat == 2 and name == "get_update_info")
        local nothing, tag2 = sp:request_encode("heartbeat", {})
        assert(nothing == "" and tag2 == 2)
        eq(sp:response_encode("heartbeat", {}), "")
        local none, hb = sp:request_decode("heartbeat", "")
        assert(none == nil and hb == "heartbeat")
        assert(select("#", sp:response_decode("heartbeat", "")) == 0)
        local resp, n = sp:response_decode("unit_test", sp:response_encode("unit_test", {error_code = 5}))
        assert(resp.error_code == 5 and n == 4)
        raises("nothing not found", sp.request_encode, sp, "nothing", {})
        raises("42 not found", sp.request_decode, sp, 42, "")

        local kinds = sproto.new(kindsBundle)
        local d = kinds:default("bag")
        eq(d.child.__type, "bag")
        assert(next(d.child, "__type") == nil and next(d.nums) == nil and d.__type == nil)
        local r = kinds:default("peek", "RESPONSE")
        assert(r.id == 0 and r.name == "" and r.ok == false)
        assert(select("#", kinds:default("peek", "REQUEST")) == 0)
        raises("Invalid type", kinds.default, kinds, "peek", "BOTH")

        -- A keyed array decodes into a map by the key field.
        local bag = kinds:decode("bag", kinds:encode("bag", {items = {{id = 7, name = "a"}, {id = 9}}}))
        assert(bag.items[7].name == "a" and bag.items[9].id == 9)
    )lua"), "");
}

// The inner block drops the first wrapper while cobj still refers to the schema. Lua calls
// finalisers at the end of a full collection, so had the wrapper one that deleted the schema,
// again would work on freed data. Wrappers from sproto.new do own their schema, which the last two
// lines tell apart by __gc.
TEST_F(SprotoScripts, SharedSchemaHasNoFinaliser)
{
    // Collecting a shared wrapper must leave the schema usable.
    EXPECT_EQ(run(R"lua(
        local cobj = core.newproto(requestBundle)
        do local shared = sproto.sharenew(cobj) assert(shared:exist_type("package")) end
        collectgarbage() collectgarbage()
        local again = sproto.sharenew(cobj)
        eq(hex(again:encode("package", {session = 1})), "02 00 01 00 04 00")
        assert(getmetatable(sproto.new(requestBundle)).__gc)
        assert(getmetatable(again).__gc == nil)
    )lua"), "");
}

// Plays both ends of a connection in one state. The client's host speaks s2c and sends through
// attach with c2s; the server's host speaks c2s. A message is a package header and a body joined
// together and packed as one, and the header's used length tells where the body begins.
TEST_F(SprotoScripts, HostFramesRequestsAndMatchesResponses)
{
    // The update is a 6-byte header, a 10-byte slot part and strings of 11, 11 and 8 bytes with
    // their lengths: 46 in all, padded to 48, hence the two zeros. A header without a type is a
    // response, so pong has the skip 01 where the heartbeat has 06. An answered session is
    // removed, so the same pong fails the second time; \20 stands for session 9, which was never
    // sent. In the last check the request has no body, but the padding after its 4-byte header
    // reads as an empty record of 2 bytes.
    EXPECT_EQ(run(R"lua(
        local client = sproto.new(parser.parse(schema.s2c)):host "package"
        local request = client:attach(sproto.new(parser.parse(schema.c2s)))

        local heartbeat = request("heartbeat", nil, 1)
        eq(hex(heartbeat), "15 02 06 04", "heartbeat")
        eq(client.__session[1], true, "heartbeat session")

        local update = request("get_update_info", {phone_plat = 2, client_version = "1.0.0.1",
            res_version = "1.0.0.1", login_channel = "test"}, 2)
        local plain = "02 00 04 00 06 00 04 00 06 00 00 00 00 00 00 00 07 00 00 00 " .. hex("1.0.0.1")
            .. " 07 00 00 00 " .. hex("1.0.0.1") .. " 04 00 00 00 " .. hex("test")
        eq(hex(sproto.unpack(update)), plain .. " 00 00", "get_update_info on the wire")

        -- The server's side of the same schema answers both.
        local server = sproto.new(parser.parse(schema.c2s)):host "package"
        local kind, name, args, respond, session, ud = server:dispatch(heartbeat)
        assert(kind == "REQUEST" and name == "heartbeat" and args == nil and session == 1 and ud == nil)
        local pong = respond()
        eq(hex(pong), "15 02 01 04")
        kind, name, args, respond, session = server:dispatch(update)
        assert(kind == "REQUEST" and name == "get_update_info" and session == 2)
        assert(args.phone_plat == 2 and args.client_version == "1.0.0.1" and args.login_channel == "test")
        local answer = respond({error_code = 0, attach_msg = '{"newest_version":"1.0.0.2"}'})

        -- Answers in either order; each session once.
        local k, s, body, u = client:dispatch(answer)
        assert(k == "RESPONSE" and s == 2 and body.error_code == 0 and u == nil)
        eq(body.attach_msg, '{"newest_version":"1.0.0.2"}')
        k, s, body = client:dispatch(pong)
        assert(k == "RESPONSE" and s == 1 and body == nil)
        assert(next(client.__session) == nil)
        raises("Unknown session", client.dispatch, client, pong)
        raises("Unknown session", client.dispatch, client, sproto.pack("\2\0\1\0\20\0"))
        raises("session not found", client.dispatch, client, sproto.pack("\0\0"))

        -- A request without a session wants no answer.
        kind, name, args, respond, session = server:dispatch(request("unit_test", {}))
        assert(kind == "REQUEST" and name == "unit_test" and next(args) == nil and respond == nil and session == nil)

        -- The host's own schema has no protocols: a request from the server
        -- cannot be dispatched.
        raises("1 not found", client.dispatch, client, update)

        -- host:response_decode skips the header.
        local decoded, used = server:response_decode("unit_test", request("unit_test"))
        assert(next(decoded) == nil and used == 2)
    )lua"), "");
}

// A session is entered only after the message has been encoded, and is taken out before the body
// of its answer is decoded. Errors in the packing or the header come before the lookup, so they
// cannot cost a waiting session.
TEST_F(SprotoScripts, FailedMessagesLeaveTheSessionsAlone)
{
    // Heartbeat has no request type, so even an empty table of arguments fails, where nil is
    // accepted. The header \2\0\0\0 announces two fields with data, and after padding to eight
    // bytes only two are left, too few for a length. In the last message \16 is (7 + 1) * 2, so it
    // is a proper answer to session 7, but its error_code has a data length of 0, which no integer
    // can have.
    EXPECT_EQ(run(R"lua(
        local client = sproto.new(parser.parse(schema.s2c)):host()
        local request = client:attach(sproto.new(requestBundle))
        request("get_update_info", {}, 7)
        -- The encode fails: no message, and no session waits for an answer.
        raises("Need a sproto_type object", request, "heartbeat", {}, 8)
        raises(".phone_plat[0] is not an integer (Is a boolean)", request, "get_update_info", {phone_plat = true}, 9)
        raises("nothing not found", request, "nothing", nil, 10)
        assert(client.__session[7] and not client.__session[8] and not client.__session[9] and not client.__session[10])
        raises("Invalid unpack stream", client.dispatch, client, "\255")
        raises("decode error", client.dispatch, client, sproto.pack("\2\0\0\0"))
        assert(client.__session[7])
        -- A response whose body is broken: its session is already forgotten.
        raises("decode error", client.dispatch, client, sproto.pack("\2\0\1\0\16\0\1\0\0\0\0\0\0\0\0\0"))
        assert(client.__session[7] == nil)
    )lua"), "");
}

// The probe holds its value weakly, so it tells whether the schema is alive without keeping it so.
// Once send() returns, only the client's entry for session 4 can still lead to it; were it
// collected, its finaliser would free the response type that the entry needs. The answer comes
// from a second client and server with the same protocols. It fits the first client because a
// response carries just the session number, 4 in both, and no protocol name.
TEST_F(SprotoScripts, PendingSessionsKeepTheirSchemaAlive)
{
    // The caller lets go of the request function and its schema while an
    // answer is awaited; the session's response type must stay valid.
    EXPECT_EQ(run(R"lua(
        local client = sproto.new(parser.parse(schema.s2c)):host()
        local probe = setmetatable({}, {__mode = "v"})
        local function send()
            local sp = sproto.new(parser.parse(schema.c2s))
            probe.sp = sp
            client:attach(sp)("unit_test", {}, 4)
        end
        send()
        collectgarbage() collectgarbage()
        assert(probe.sp, "the attached schema was collected")
        local other = sproto.new(parser.parse(schema.s2c)):host()
        local server = sproto.new(requestBundle):host()
        local _, _, _, respond = server:dispatch(other:attach(sproto.new(requestBundle))("unit_test", {}, 4))
        local kind, session, body = client:dispatch(respond({error_code = 3}))
        assert(kind == "RESPONSE" and session == 4 and body.error_code == 3)
    )lua"), "");
}

// Register reads and compiles a file into a slot, save does the same from a bundle, and load wraps
// what the slot holds. The wrapper has no finaliser, so dropping it leaves the schema in the slot
// for the next load.
TEST_F(SprotoScripts, LoaderSharesSchemasThroughSlots)
{
    EXPECT_EQ(run(R"lua(
        local loader = require "sprotoloader"
        local dir = assert(os.getenv("TEMP") or os.getenv("TMP"), "no temporary folder")
        local path = dir .. "\\ondrel-loader-test.sproto"
        local f = assert(io.open(path, "wb"))
        f:write(schema.c2s)
        f:close()
        loader.register(path, 3)
        local sp = loader.load(3)
        eq(hex(sp:encode("package", {type = 1, session = 2})), "02 00 04 00 06 00")
        assert(getmetatable(sp).__gc == nil)

        f = assert(io.open(path, "wb"))
        f:write("\n.broken {")
        f:close()
        eq(select(2, pcall(loader.register, path, 4)), "syntax error at [" .. path .. "] line (2)")
        os.remove(path)
        raises("Can't open sproto file", loader.register, path, 4)

        loader.save(kindsBundle, 15)
        assert(loader.load(15):exist_type("bag"))
        raises("Invalid global slot index 16", loader.save, kindsBundle, 16)
        raises("Invalid sproto bundle", loader.save, "\0\0", 5)
        raises("nil sproto at index 5", loader.load, 5)
    )lua"), "");
}

} // namespace
