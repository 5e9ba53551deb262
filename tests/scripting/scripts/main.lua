-- Stands in for the update query: a coroutine run in slices, each slice
-- reporting its number through app.notify. Slice 3 raises, and this
-- main_coroutine passes the error on to the host's resumer.
local slices = 0
local co = coroutine.create(function()
    while true do
        slices = slices + 1
        app.notify("installer", "slice", "", slices, "")
        if slices == 3 then
            error("boom in slice 3")
        end
        coroutine.yield()
    end
end)

function main_coroutine()
    local ok, err = coroutine.resume(co)
    if not ok then
        error(err, 0)
    end
end

main_coroutine()
