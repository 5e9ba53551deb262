-- Compiles sproto schema text into the schema bundle that sproto.core reads.
local lpeg = require "lpeg"
local table = require "table"

local P, R, S, C, Cc, Ct, Cmt, V = lpeg.P, lpeg.R, lpeg.S, lpeg.C, lpeg.Cc, lpeg.Ct, lpeg.Cmt, lpeg.V
local format, pack, concat = string.format, string.pack, table.concat

local parser = {}

-- Where the match got furthest; the error line is counted from it, so
-- backtracking never miscounts.
local furthest = 1

local function mark(_, pos)
    if pos > furthest then
        furthest = pos
    end
    return true
end
local M = Cmt(P(true), mark)

local newline = P "\r\n" + P "\n"
local comment = P "#" * (1 - newline) ^ 0
local blank = S " \t" + newline + comment
local blank0 = blank ^ 0 * M
local blank1 = blank ^ 1 * M

local alpha = R("az", "AZ") + P "_"
local word = C(alpha * (alpha + R "09") ^ 0) * M
local typename = C(alpha * (alpha + R "09") ^ 0 * (P "." * alpha * (alpha + R "09") ^ 0) ^ 0) * M
local tag = (R "09" ^ 1 / tonumber) * M

local function node(kind, pattern)
    return Ct(Cc(kind) * pattern) / function(t)
        t.kind = t[1]
        return t
    end
end

-- Captures: type {kind, name, items}, field {kind, name, tag, array, typename, key},
-- protocol {kind, name, tag, items} with items {kind, part, typename or body}.
local grammar = P {
    "schema",
    schema = blank0 * Ct(((V "typedef" + V "protocol") * blank0) ^ 0) * -1,
    body = P "{" * M * blank0 * Ct(((V "field" + V "typedef") * blank0) ^ 0) * P "}" * M,
    typedef = node("type", P "." * M * word * blank0 * V "body"),
    key = P "(" * M * blank0 * word * blank0 * P ")" * M,
    field = node("field", word * blank1 * tag * blank0 * P ":" * M * blank0
        * (P "*" * M * Cc(true) + Cc(false)) * typename * (blank0 * V "key" + Cc(nil))),
    part = node("part", C(P "request" + P "response") * M * blank1
        * (V "body" / function(items) return {items = items} end + typename)),
    protocol = node("protocol", word * blank1 * tag * blank0 * P "{" * M * blank0
        * Ct((V "part" * blank0) ^ 0) * P "}" * M),
}

local function fail(...)
    error(format(...), 0)
end

local builtin = {integer = 0, boolean = 1, string = 2}

-- Byte order whatever the C locale's collation says.
local function byteLess(a, b)
    local n = math.min(#a, #b)
    for i = 1, n do
        local x, y = a:byte(i), b:byte(i)
        if x ~= y then
            return x < y
        end
    end
    return #a < #b
end

local collectType

-- Fields {name, tag, array, typename, key}; nested types go into types.
local function collectBody(types, fullname, items)
    local fields, names, tags = {}, {}, {}
    for _, item in ipairs(items) do
        if item.kind == "type" then
            collectType(types, fullname .. "." .. item[2], item[3])
        else
            local name, ftag, array, tname, key = item[2], item[3], item[4], item[5], item[6]
            if names[name] then
                fail("redefine %s in type %s", name, fullname)
            end
            if tags[ftag] then
                fail("redefine tag %d in type %s", ftag, fullname)
            end
            if key and not array then
                fail("Map key %s on field %s that is not an array in type %s", key, name, fullname)
            end
            names[name], tags[ftag] = true, true
            fields[#fields + 1] = {name = name, tag = ftag, array = array, typename = tname, key = key}
        end
    end
    table.sort(fields, function(a, b) return a.tag < b.tag end)
    return fields
end

function collectType(types, fullname, items)
    if types[fullname] then
        fail("redefined %s", fullname)
    end
    types[fullname] = true -- claimed before the nested types are read
    types[fullname] = collectBody(types, fullname, items)
end

local function collect(tree)
    local types, protocols, order = {}, {}, {}
    for _, item in ipairs(tree) do
        if item.kind == "type" then
            collectType(types, item[2], item[3])
        else
            local name = item[2]
            if protocols[name] then
                fail("redefined %s", name)
            end
            local proto = {name = name, tag = item[3]}
            for _, part in ipairs(item[4]) do
                local which, value = part[2], part[3]
                if proto[which] then
                    fail("redefine %s in protocol %s", which, name)
                end
                if type(value) == "table" then
                    local inline = name .. "." .. which
                    collectType(types, inline, value.items)
                    proto[which] = inline
                else
                    proto[which] = value
                end
            end
            protocols[name] = proto
            order[#order + 1] = proto
        end
    end
    return types, protocols, order
end

-- In text order, so a repeated tag is reported at its second use.
local function checkProtocols(types, order)
    local tags = {}
    for _, p in ipairs(order) do
        local name = p.name
        if tags[p.tag] then
            fail("redefined protocol tag %d at %s", p.tag, name)
        end
        tags[p.tag] = true
        if p.request and not types[p.request] then
            fail("Undefined request type %s in protocol %s", p.request, name)
        end
        if p.response and not types[p.response] then
            fail("Undefined response type %s in protocol %s", p.response, name)
        end
    end
end

-- Field type names resolve from the innermost scope outwards.
local function resolveTypes(types)
    for fullname, fields in pairs(types) do
        for _, f in ipairs(fields) do
            local tname = f.typename
            if not builtin[tname] then
                local scope, found = fullname, nil
                while true do
                    local candidate = scope and (scope .. "." .. tname) or tname
                    if types[candidate] then
                        found = candidate
                        break
                    end
                    if not scope then
                        break
                    end
                    scope = scope:match "^(.*)%.[^.]*$"
                end
                if not found then
                    fail("Undefined type %s in type %s", tname, fullname)
                end
                f.typename = found
            end
        end
    end
end

-- A record from its header slots and data parts.
local function record(slots, parts)
    local out = {pack("<I2", #slots)}
    for _, s in ipairs(slots) do
        out[#out + 1] = pack("<I2", s)
    end
    for _, p in ipairs(parts) do
        out[#out + 1] = pack("<s4", p)
    end
    return concat(out)
end

local function inline(v)
    return (v + 1) * 2
end

local function array(records)
    local out = {}
    for i, r in ipairs(records) do
        out[i] = pack("<s4", r)
    end
    return concat(out)
end

local function fieldRecord(f, index, types, builtinTags)
    local slots, parts = {0}, {f.name}
    local b = builtin[f.typename]
    if b then
        slots[2], slots[3] = inline(b), 1
    else
        slots[2], slots[3] = 1, inline(index[f.typename])
    end
    slots[4] = inline(f.tag)
    if f.array then
        slots[5] = inline(1)
        if f.key then
            if b then
                fail("Map key %s on an array of %s in field %s", f.key, f.typename, f.name)
            end
            local keytag = builtinTags[f.typename][f.key]
            if not keytag then
                fail("Invalid map index :%s", f.key)
            end
            slots[6] = inline(keytag)
        end
    end
    return record(slots, parts)
end

local function emit(types, protocols)
    local names = {}
    for name in pairs(types) do
        names[#names + 1] = name
    end
    if #names == 0 then
        if next(protocols) then
            fail("Protocols need at least one type")
        end
        return "\0\0"
    end
    table.sort(names, byteLess)
    local index, builtinTags = {}, {}
    for i, name in ipairs(names) do
        index[name] = i - 1
        local tags = {}
        for _, f in ipairs(types[name]) do
            if builtin[f.typename] then
                tags[f.name] = f.tag
            end
        end
        builtinTags[name] = tags
    end
    local typeRecords = {}
    for i, name in ipairs(names) do
        local fields = types[name]
        if #fields == 0 then
            typeRecords[i] = record({0}, {name})
        else
            local frecs = {}
            for j, f in ipairs(fields) do
                frecs[j] = fieldRecord(f, index, types, builtinTags)
            end
            typeRecords[i] = record({0, 0}, {name, array(frecs)})
        end
    end
    local plist = {}
    for _, p in pairs(protocols) do
        plist[#plist + 1] = p
    end
    if #plist == 0 then
        return record({0}, {array(typeRecords)})
    end
    table.sort(plist, function(a, b) return a.tag < b.tag end)
    local protoRecords = {}
    for i, p in ipairs(plist) do
        local slots = {0, inline(p.tag)}
        if p.request or p.response then
            slots[3] = p.request and inline(index[p.request]) or 1
            if p.response then
                slots[4] = inline(index[p.response])
            end
        end
        protoRecords[i] = record(slots, {p.name})
    end
    return record({0, 0}, {array(typeRecords), array(protoRecords)})
end

local function lineOf(text, pos)
    local line = 1
    for _ in text:sub(1, pos - 1):gmatch "\n" do
        line = line + 1
    end
    return line
end

function parser.parse(text, filename)
    filename = filename or "=text"
    furthest = 1
    local tree = lpeg.match(grammar, text)
    if not tree then
        fail("syntax error at [%s] line (%d)", filename, lineOf(text, furthest))
    end
    local types, protocols, order = collect(tree)
    checkProtocols(types, order)
    resolveTypes(types)
    return emit(types, protocols)
end

function parser.dump(bundle)
    local line = {}
    for i = 1, #bundle do
        line[#line + 1] = format("%02X ", bundle:byte(i))
        if i % 16 == 0 then
            print(concat(line))
            line = {}
        elseif i % 8 == 0 then
            line[#line + 1] = "- "
        end
    end
    if #line > 0 then
        print(concat(line))
    end
end

return parser
