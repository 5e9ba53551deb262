-- A compiled sproto schema as a Lua object with type and protocol caches,
-- and the message host that frames requests and responses with a header.
local core = require "sproto.core"

local sproto = {}
local host = {}

local weak_mt = {__mode = "kv"}
local sproto_mt = {__index = sproto}
local sproto_nogc = {__index = sproto}
local host_mt = {__index = host}

function sproto_mt:__gc()
    core.deleteproto(self.__cobj)
end

local function wrap(cobj, mt)
    return setmetatable({
        __cobj = cobj,
        __tcache = setmetatable({}, weak_mt),
        __pcache = setmetatable({}, weak_mt),
    }, mt)
end

function sproto.new(bundle)
    local cobj = core.newproto(bundle)
    if not cobj then
        error("Invalid sproto bundle", 0)
    end
    return wrap(cobj, sproto_mt)
end

function sproto.sharenew(cobj)
    return wrap(cobj, sproto_nogc)
end

function sproto.parse(text)
    local parser = require "sprotoparser"
    return sproto.new(parser.parse(text))
end

local function querytype(self, typename)
    local t = self.__tcache[typename]
    if not t then
        t = core.querytype(self.__cobj, typename)
        self.__tcache[typename] = t
    end
    return t
end

local function queryproto(self, pname)
    local p = self.__pcache[pname]
    if not p then
        local found, request, response = core.protocol(self.__cobj, pname)
        assert(found, pname .. " not found")
        if type(pname) == "number" then
            p = {request = request, response = response, name = found, tag = pname}
        else
            p = {request = request, response = response, name = pname, tag = found}
        end
        self.__pcache[p.name] = p
        self.__pcache[p.tag] = p
    end
    return p
end

function sproto:host(packagename)
    packagename = packagename or "package"
    return setmetatable({
        __proto = self,
        __package = querytype(self, packagename),
        __session = {},
    }, host_mt)
end

function sproto:exist_type(typename)
    if self.__tcache[typename] then
        return true
    end
    local ok, t = pcall(core.querytype, self.__cobj, typename)
    if ok then
        self.__tcache[typename] = t
        return true
    end
    return false
end

function sproto:encode(typename, tbl)
    return core.encode(querytype(self, typename), tbl)
end

function sproto:decode(typename, ...)
    return core.decode(querytype(self, typename), ...)
end

function sproto:pencode(typename, tbl)
    return core.pack(core.encode(querytype(self, typename), tbl))
end

function sproto:pdecode(typename, ...)
    return core.decode(querytype(self, typename), core.unpack(...))
end

function sproto:exist_proto(pname)
    if self.__pcache[pname] then
        return true
    end
    return core.protocol(self.__cobj, pname) ~= nil
end

function sproto:request_encode(protoname, tbl)
    local p = queryproto(self, protoname)
    if p.request then
        return core.encode(p.request, tbl), p.tag
    end
    return "", p.tag
end

function sproto:response_encode(protoname, tbl)
    local p = queryproto(self, protoname)
    if p.response then
        return core.encode(p.response, tbl)
    end
    return ""
end

function sproto:request_decode(protoname, ...)
    local p = queryproto(self, protoname)
    local result = nil
    if p.request then
        result = core.decode(p.request, ...)
    end
    return result, p.name
end

function sproto:response_decode(protoname, ...)
    local p = queryproto(self, protoname)
    if p.response then
        return core.decode(p.response, ...)
    end
end

sproto.pack = core.pack
sproto.unpack = core.unpack

function sproto:default(typename, kind)
    if kind == nil then
        return core.default(querytype(self, typename))
    elseif kind == "REQUEST" then
        local p = queryproto(self, typename)
        if p.request then
            return core.default(p.request)
        end
    elseif kind == "RESPONSE" then
        local p = queryproto(self, typename)
        if p.response then
            return core.default(p.response)
        end
    else
        error("Invalid type", 0)
    end
end

-- The header of every message, shared by all hosts.
local header_tmp = {}

local function encodeHeader(packagetype, typetag, session, ud)
    header_tmp.type = typetag
    header_tmp.session = session
    header_tmp.ud = ud
    return core.encode(packagetype, header_tmp)
end

local function gen_response(self, response, session)
    return function(args, ud)
        local header = encodeHeader(self.__package, nil, session, ud)
        if response then
            return core.pack(header .. core.encode(response, args))
        end
        return core.pack(header)
    end
end

-- Unpacks a message and reads its header; returns the header values and
-- the body.
local function readHeader(self, ...)
    local bin = core.unpack(...)
    header_tmp.type = nil
    header_tmp.session = nil
    header_tmp.ud = nil
    local _, size = core.decode(self.__package, bin, header_tmp)
    return header_tmp.type, header_tmp.session, header_tmp.ud, bin:sub(size + 1)
end

function host:dispatch(...)
    local typetag, session, ud, content = readHeader(self, ...)
    if typetag then
        local p = queryproto(self.__proto, typetag)
        local result = nil
        if p.request then
            result = core.decode(p.request, content)
        end
        if session then
            return "REQUEST", p.name, result, gen_response(self, p.response, session), session, ud
        end
        return "REQUEST", p.name, result, nil, session, ud
    end
    assert(session, "session not found")
    local response = assert(self.__session[session], "Unknown session")
    self.__session[session] = nil
    if response == true then
        return "RESPONSE", session, nil, ud
    end
    return "RESPONSE", session, core.decode(response, content), ud
end

function host:attach(sp)
    -- Sessions hold types of sp: the host keeps sp alive for them, also
    -- when the caller lets go of the request function.
    self.__attached = self.__attached or {}
    self.__attached[sp] = true
    return function(name, args, session, ud)
        local p = queryproto(sp, name)
        local message = encodeHeader(self.__package, p.tag, session, ud)
        if args then
            message = message .. core.encode(p.request, args)
        end
        message = core.pack(message)
        -- Remembered only once the message exists, so a failed encode
        -- leaves no session waiting for an answer that cannot come.
        if session then
            self.__session[session] = p.response or true
        end
        return message
    end
end

function host:response_decode(protoname, ...)
    local _, _, _, content = readHeader(self, ...)
    return self.__proto:response_decode(protoname, content)
end

return sproto
