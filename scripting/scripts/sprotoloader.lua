-- Compiled schemas kept in the process-wide slots of sproto.core.
local parser = require "sprotoparser"
local core = require "sproto.core"
local sproto = require "sproto"

local loader = {}

-- Stores a compiled bundle; a bad bundle or slot is an error, and the
-- schema compiled for a refused slot is freed again.
local function store(bundle, index)
    local cobj = core.newproto(bundle)
    if not cobj then
        error("Invalid sproto bundle", 0)
    end
    local ok, err = pcall(core.saveproto, cobj, index)
    if not ok then
        core.deleteproto(cobj)
        error(err, 0)
    end
end

function loader.register(filename, index)
    local f = assert(io.open(filename, "rb"), "Can't open sproto file")
    local text = f:read "a"
    f:close()
    store(parser.parse(assert(text, "Can't open sproto file"), filename), index)
end

function loader.save(bundle, index)
    store(bundle, index)
end

function loader.load(index)
    return sproto.sharenew(core.loadproto(index))
end

return loader
