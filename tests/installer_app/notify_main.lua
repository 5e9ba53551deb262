-- Stands in for the update query: answers at once with the package named in
-- ONDREL_TEST_NOTIFY ("url|md5|size"), as the real query's notify does.
local app = require("app")
local answer = os.getenv("ONDREL_TEST_NOTIFY") or ""
local url, md5, size = answer:match("^(.-)|(.-)|(.-)$")
app.notify("installer", url or "", md5 or "", size or "0", "2.0.0.7")
return function() end
