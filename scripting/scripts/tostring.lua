-- table.tostring: any value as readable text, tables written out in full.
-- _tostring keeps the library's own tostring even when the global is
-- later replaced.
if _tostring == nil then
    _tostring = tostring
end

local rawtostring = _tostring
local pairs, type, concat = pairs, type, table.concat

local keywords = {}
for w in ([[and break do else elseif end false for function if in local nil not or
            repeat return then true until while]]):gmatch "%a+" do
    keywords[w] = true
end

local function isIdentifier(k)
    return type(k) == "string" and k:match "^[%a_][%w_]*$" ~= nil and not keywords[k]
end

local function scalarText(v)
    local kind = type(v)
    if kind == "string" then
        return '"' .. v .. '"'
    elseif kind == "function" or kind == "userdata" or kind == "thread" then
        return "<" .. rawtostring(v) .. ">"
    end
    return rawtostring(v)
end

local tableText

local function valueText(v, writing)
    if type(v) == "table" then
        return tableText(v, writing)
    end
    return scalarText(v)
end

function tableText(t, writing)
    if writing[t] then
        return "<cycle to " .. rawtostring(t) .. ">"
    end
    writing[t] = true
    local entries, lastIndex = {}, 0
    for k, v in pairs(t) do
        local kind = type(k)
        if kind == "table" then
            k = "[" .. tableText(k, writing) .. "]"
        elseif kind == "boolean" then
            k = "[" .. rawtostring(k) .. "]"
        elseif not isIdentifier(k) then
            if k == lastIndex + 1 then
                lastIndex = k
            else
                k = "[" .. scalarText(k) .. "]"
            end
        end
        local text = valueText(v, writing)
        if type(k) == "string" then
            text = k .. " = " .. text
        end
        entries[#entries + 1] = text
    end
    writing[t] = nil
    return "{" .. concat(entries, ", ") .. "}"
end

function table.tostring(v)
    if type(v) ~= "table" then
        return rawtostring(v)
    end
    return tableText(v, {})
end
