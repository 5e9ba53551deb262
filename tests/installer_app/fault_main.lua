-- Stands in for the update query on the fault roads: leaves a mark that the
-- query ran (ONDREL_TEST_MARK), then answers at once with the package in
-- ONDREL_TEST_NOTIFY ("url|md5|size"), as the real query's notify does.
local app = require("app")
local mark = os.getenv("ONDREL_TEST_MARK")
if mark and mark ~= "" then
    local f = io.open(mark, "w")
    if f then
        f:write("queried\n")
        f:close()
    end
end
local answer = os.getenv("ONDREL_TEST_NOTIFY") or ""
local url, md5, size = answer:match("^(.-)|(.-)|(.-)$")
app.notify("installer", url or "", md5 or "", size or "0", "2.0.0.7")
return function() end
