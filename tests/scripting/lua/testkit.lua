-- Helpers of the script tests: hex text and checks of error messages.
local kit = {}

function kit.hex(s)
    return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):sub(1, -2))
end

function kit.unhex(h)
    return (h:gsub("%s*(%x%x)%s*", function(b) return string.char(tonumber(b, 16)) end))
end

-- The exact message, or one that ends with it (behind a position).
function kit.raises(msg, f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, "no error, expected: " .. msg)
    err = tostring(err)
    assert(err == msg or err:sub(-#msg - 2) == ": " .. msg,
        "error '" .. err .. "', expected '" .. msg .. "'")
end

function kit.eq(got, want, what)
    if got ~= want then
        error(string.format("%s: got %s, expected %s", what or "value", tostring(got), tostring(want)), 2)
    end
end

return kit
