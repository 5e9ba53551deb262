-- String, time, table and number helpers shared by the scripts.
-- Dates use C89 strftime codes only: the runtime refuses the others.
require "json"
require "tostring"

local futil = {}

futil.ONE_DAY_SEC = 86400
futil.ONE_WEEK_SEC = 604800
futil.TWO_WEEKS_SEC = 1209600

local ONE_DAY, ONE_WEEK = futil.ONE_DAY_SEC, futil.ONE_WEEK_SEC

-- ---- text of values

function futil.toStr(v)
    if not v then
        return nil
    end
    return table.tostring(v)
end
futil.tostr = futil.toStr

function futil.dump(v)
    print(futil.toStr(v))
end

-- ---- text

function futil.split(str, sep)
    sep = sep or ","
    local out, from = {}, 1
    if sep == "" then
        for c in str:gmatch "." do
            out[#out + 1] = c
        end
        return out
    end
    while true do
        local s, e = str:find(sep, from, true)
        if not s then
            out[#out + 1] = str:sub(from)
            return out
        end
        out[#out + 1] = str:sub(from, s - 1)
        from = e + 1
    end
end

-- Replaces every plain occurrence of old by new.
function futil.repl(str, old, new)
    if old == "" then
        return str
    end
    return table.concat(futil.split(str, old), new)
end

-- "%%" is "%", "%n" the (n+1)-th extra argument.
function futil.strformat(fmt, ...)
    local args = table.pack(...)
    return (fmt:gsub("%%(%%?)(%d*)", function(percent, n)
        if percent == "%" then
            return "%" .. n
        end
        if n == "" then
            return "%"
        end
        local i = tonumber(n) + 1
        if i > args.n then
            return "%" .. n
        end
        return tostring(args[i])
    end))
end

function futil.urlencode(s)
    return (tostring(s):gsub("[^%w%-_%.~]", function(c)
        return string.format("%%%02X", c:byte())
    end))
end

function futil.urldecode(s)
    s = tostring(s):gsub("%+", " ")
    return (s:gsub("%%(%x%x)", function(h)
        return string.char(tonumber(h, 16))
    end))
end

-- One UTF-8 character (or a stray byte) at a time.
local utf8char = "[\0-\127\194-\244][\128-\191]*"

function futil.filter_spec_chars(s)
    local out = {}
    for c in s:gmatch(utf8char) do
        if c:match "^%w$" then
            out[#out + 1] = c
        elseif #c == 3 then
            local ok, cp = pcall(utf8.codepoint, c)
            if ok and cp >= 0x4E00 and cp <= 0x9FA5 then
                out[#out + 1] = c
            end
        end
    end
    return table.concat(out)
end

-- The first n characters, with "..." when the name is longer.
function futil.short_name(name, n)
    local chars = {}
    for c in tostring(name):gmatch(utf8char) do
        chars[#chars + 1] = c
    end
    if #chars <= n then
        return name
    end
    return table.concat(chars, "", 1, n) .. "..."
end

-- Version numbers as a list of integers, or nil when the text is no version.
function futil.parse_version(ver)
    if type(ver) ~= "string" and type(ver) ~= "number" then
        return nil
    end
    ver = tostring(ver)
    if not ver:match "^%d+[%.%d]*$" or ver:find "%.%." or ver:sub(-1) == "." then
        return nil
    end
    local parts = {}
    for p in ver:gmatch "%d+" do
        parts[#parts + 1] = math.tointeger(tonumber(p))
        if not parts[#parts] then
            return nil
        end
    end
    return parts
end

-- The first three numbers: "1.2.3.4" gives "1.2.3".
function futil.get_short_ver(ver)
    local parts = futil.parse_version(ver)
    if not parts then
        return nil
    end
    return table.concat(parts, ".", 1, math.min(3, #parts))
end

function futil.compare_version(a, b)
    local va, vb = futil.parse_version(a), futil.parse_version(b)
    if not va or not vb then
        error(string.format("invalid version %s or %s", tostring(a), tostring(b)), 2)
    end
    if #va ~= #vb then
        error(string.format("versions %s and %s differ in their number of parts", a, b), 2)
    end
    for i = 1, #va do
        if va[i] ~= vb[i] then
            return va[i] > vb[i] and 1 or -1
        end
    end
    return 0
end

-- ---- time and date

function futil.now()
    return os.time()
end

function futil.nowstr()
    return os.date "%Y-%m-%d %H:%M:%S"
end

-- Seconds east of UTC of the local zone at time t.
local function zoneOffset(t)
    local here, utc = os.date("*t", t), os.date("!*t", t)
    utc.isdst = here.isdst
    return os.time(here) - os.time(utc)
end

function futil.strTimeTz(t)
    t = t or os.time()
    local off = zoneOffset(t)
    local sign = off < 0 and "-" or "+"
    off = math.abs(off)
    return os.date("%Y-%m-%dT%H:%M:%S", t) .. string.format("%s%02d:%02d", sign, off // 3600, off % 3600 // 60)
end

function futil.getYesterdayTimeStrFmt(fmt)
    return os.date(fmt or "%Y-%m-%d", os.time() - ONE_DAY)
end

function futil.getTimeByDate(year, month, day, hour, min, sec)
    return os.time {year = year, month = month, day = day, hour = hour or 0, min = min or 0, sec = sec or 0}
end

function futil.getDayBeginTime(t)
    local d = os.date("*t", t or os.time())
    return os.time {year = d.year, month = d.month, day = d.day, hour = 0}
end

function futil.getDayTime(t)
    t = t or os.time()
    return t - futil.getDayBeginTime(t)
end

function futil.getTodayTimestamp()
    return futil.getDayBeginTime(os.time())
end

function futil.getNextDayInterval(t)
    t = t or os.time()
    local d = os.date("*t", t)
    return os.time {year = d.year, month = d.month, day = d.day + 1, hour = 0} - t
end

function futil.getThisMonthBeginTime(t)
    local d = os.date("*t", t or os.time())
    return os.time {year = d.year, month = d.month, day = 1, hour = 0}
end

function futil.month_days(year, month)
    return os.date("*t", os.time {year = year, month = month + 1, day = 0, hour = 12}).day
end

function futil.get_month_begin_time(year, month)
    return os.time {year = year, month = month, day = 1, hour = 0}
end

function futil.getTimeByYear(year)
    return os.time {year = year, month = 1, day = 1, hour = 0}
end

-- Weeks begin on Monday (1); Sunday is day 7.
local function weekday(t)
    local w = os.date("*t", t).wday - 1
    return w == 0 and 7 or w
end

function futil.getWeekdayBeginTime(t, day)
    t = t or os.time()
    local d = os.date("*t", t)
    return os.time {year = d.year, month = d.month, day = d.day - weekday(t) + (day or 1), hour = 0}
end

function futil.getThisWeekBeginTime(t)
    return futil.getWeekdayBeginTime(t, 1)
end

function futil.getThisWeekBeginDate(t)
    return os.date("%Y-%m-%d", futil.getThisWeekBeginTime(t))
end

function futil.getLastWeekBeginTime(t)
    local d = os.date("*t", futil.getThisWeekBeginTime(t))
    return os.time {year = d.year, month = d.month, day = d.day - 7, hour = 0}
end

-- Whole weeks since the Monday 1970-01-05, counted from 0.
local function weekNumber(t)
    local b = os.date("*t", futil.getThisWeekBeginTime(t))
    local days = os.time {year = b.year, month = b.month, day = b.day, hour = 12}
    local first = os.time {year = 1970, month = 1, day = 5, hour = 12}
    return (days - first) // ONE_WEEK
end

function futil.isSingleWeek(t)
    return weekNumber(t or os.time()) % 2 == 1
end

function futil.isTimeBeforeThisWeek(t)
    return t < futil.getThisWeekBeginTime(os.time())
end

function futil.isSameDay(a, b)
    return os.date("%Y%m%d", a) == os.date("%Y%m%d", b or os.time())
end
futil.is_same_day = futil.isSameDay

function futil.is_same_week(a, b)
    return futil.getThisWeekBeginTime(a) == futil.getThisWeekBeginTime(b or os.time())
end

-- Weeks beginning on Sunday.
local function sundayWeekBegin(t)
    local d = os.date("*t", t)
    return os.time {year = d.year, month = d.month, day = d.day - (d.wday - 1), hour = 0}
end

function futil.is_same_weekU(a, b)
    return sundayWeekBegin(a) == sundayWeekBegin(b or os.time())
end

function futil.hourBeginTime(t)
    local d = os.date("*t", t or os.time())
    return os.time {year = d.year, month = d.month, day = d.day, hour = d.hour}
end

function futil.nextHourBeginTime(t)
    local d = os.date("*t", t or os.time())
    return os.time {year = d.year, month = d.month, day = d.day, hour = d.hour + 1}
end

function futil.getTlogSequence()
    return os.time()
end

-- "2026-12-21" as a date table; nil for other text.
function futil.strToDate(str)
    local y, m, d = tostring(str):match "^(%d+)-(%d+)-(%d+)"
    if not y then
        return nil
    end
    return {year = tonumber(y), month = tonumber(m), day = tonumber(d)}
end

-- "2026-12-21 08:30:00" (time optional) as a time stamp.
function futil.strToTime(str)
    local y, m, d, rest = tostring(str):match "^(%d+)-(%d+)-(%d+)(.*)$"
    if not y then
        return nil
    end
    local h, mi, s = rest:match "^%s+(%d+):(%d+):?(%d*)$"
    if rest ~= "" and not h then
        return nil
    end
    return futil.getTimeByDate(tonumber(y), tonumber(m), tonumber(d), tonumber(h), tonumber(mi), tonumber(s))
end

-- The day as the number YYYYMMDD.
function futil.getNumOfDate(t)
    return math.tointeger(tonumber(os.date("%Y%m%d", t or os.time())))
end

-- "20261221" (or the number) as the time stamp of that day's start.
function futil.dayStr2Time(str)
    local y, m, d = tostring(str):match "^(%d%d%d%d)(%d%d)(%d%d)$"
    if not y then
        return nil
    end
    return futil.getTimeByDate(tonumber(y), tonumber(m), tonumber(d))
end
futil.getTimeByRankID = futil.dayStr2Time

-- Whether a daily refresh at the given hour lies after last and not after now.
function futil.anotherDayRefresh(last, now, hour)
    now = now or os.time()
    local refresh = futil.getDayBeginTime(now) + (hour or 0) * 3600
    if refresh > now then
        refresh = refresh - ONE_DAY
    end
    return last < refresh
end

-- The same for a weekly refresh on a weekday (1 Monday ... 7 Sunday).
function futil.anotherWeekRefresh(last, now, day, hour)
    now = now or os.time()
    local refresh = futil.getWeekdayBeginTime(now, day or 1) + (hour or 0) * 3600
    if refresh > now then
        refresh = refresh - ONE_WEEK
    end
    return last < refresh
end

function futil.is_today_ts(ts)
    return futil.isSameDay(ts, os.time())
end

-- ---- tables

function futil.countTb(t)
    local n = 0
    for _ in pairs(t or {}) do
        n = n + 1
    end
    return n
end

function futil.dict2kvlist(d)
    local out = {}
    for k, v in pairs(d) do
        out[#out + 1] = {k, v}
    end
    return out
end

function futil.dictk2list(d)
    local out = {}
    for k in pairs(d) do
        out[#out + 1] = k
    end
    return out
end

function futil.kvlist2dict(list)
    local out = {}
    for _, kv in ipairs(list) do
        out[kv[1]] = kv[2]
    end
    return out
end

function futil.kv2dict(keys, values)
    local out = {}
    for i, k in ipairs(keys) do
        out[k] = values[i]
    end
    return out
end

function futil.addkv2list(list, k, v)
    list[#list + 1] = {k, v}
    return list
end

function futil.maxn(t)
    local n = 0
    for k in pairs(t) do
        if math.type(k) == "integer" and k > n then
            n = k
        end
    end
    return n
end

function futil.packarr(...)
    return table.pack(...)
end

function futil.unpackarr(t)
    return table.unpack(t, 1, t.n or #t)
end

function futil.firstkv(t)
    return next(t)
end

-- Calls fn(key, value, depth) for every pair, nested tables included.
function futil.traverseTable(t, fn, depth, seen)
    depth, seen = depth or 0, seen or {}
    if seen[t] then
        return
    end
    seen[t] = true
    for k, v in pairs(t) do
        fn(k, v, depth)
        if type(v) == "table" then
            futil.traverseTable(v, fn, depth + 1, seen)
        end
    end
end

function futil.hasSameKeys(a, b)
    for k in pairs(a) do
        if b[k] == nil then
            return false
        end
    end
    for k in pairs(b) do
        if a[k] == nil then
            return false
        end
    end
    return true
end

-- Keys that are decimal texts become numbers (as JSON objects need).
function futil.strKey2NumKey(t)
    if type(t) ~= "table" then
        return t
    end
    local out = {}
    for k, v in pairs(t) do
        out[type(k) == "string" and math.tointeger(tonumber(k)) or k] = futil.strKey2NumKey(v)
    end
    return out
end

function futil.numKey2StrKey(t)
    if type(t) ~= "table" then
        return t
    end
    local out = {}
    for k, v in pairs(t) do
        out[type(k) == "number" and tostring(k) or k] = futil.numKey2StrKey(v)
    end
    return out
end

function futil.getSelectedVals(t, keys)
    local out = {}
    for i, k in ipairs(keys) do
        out[i] = t[k]
    end
    return out
end

function futil.slicer(arr, from, to)
    local out = {}
    for i = from or 1, to or #arr do
        out[#out + 1] = arr[i]
    end
    return out
end

function futil.slicer_if(arr, pred)
    local out = {}
    for _, v in ipairs(arr) do
        if pred(v) then
            out[#out + 1] = v
        end
    end
    return out
end

-- An iterator over consecutive slices of at most size elements.
function futil.slice_gen(arr, size)
    local at = 1
    return function()
        if at > #arr then
            return nil
        end
        local s = futil.slicer(arr, at, math.min(at + size - 1, #arr))
        at = at + size
        return s
    end
end

function futil.sum(arr)
    local s = 0
    for _, v in ipairs(arr) do
        s = s + v
    end
    return s
end

function futil.not_empty_array(t)
    return type(t) == "table" and t[1] ~= nil
end

-- ---- numbers and random choice

function futil.round_integer(x)
    return math.tointeger(x >= 0 and math.floor(x + 0.5) or math.ceil(x - 0.5))
end

function futil.tointeger(x)
    local n = tonumber(x)
    return n and math.tointeger(n)
end

function futil.tryToNumber(x)
    return tonumber(x) or x
end

function futil.int2bool(x)
    return x ~= nil and x ~= 0 and x ~= false
end

function futil.gt_min(x, min)
    return x > min and x or min
end

-- A counter that runs 1, 2, ... max and starts again at 1.
function futil.create_cycle_counter(max)
    local n = 0
    return function()
        n = n % max + 1
        return n
    end
end

-- Identifiers: time << 22 | node << 10 | sequence (at most 1023 per time
-- unit; a full unit borrows the next one).
function futil.uid_gen(node, clock)
    clock = clock or os.time
    node = node & 0xFFF
    local last, seq = -1, 0
    return function()
        local t = clock()
        if t > last then
            last, seq = t, 0
        else
            seq = seq + 1
            if seq > 1023 then
                last, seq = last + 1, 0
            end
        end
        return (last << 22) | (node << 10) | seq
    end
end

function futil.array_rand(arr)
    if #arr == 0 then
        return nil
    end
    return arr[math.random(#arr)]
end

function futil.shuffle(arr)
    for i = #arr, 2, -1 do
        local j = math.random(i)
        arr[i], arr[j] = arr[j], arr[i]
    end
    return arr
end

-- The index of a weight, chosen in proportion to the weights.
function futil.run_roulette(weights)
    local total = futil.sum(weights)
    if total <= 0 then
        return nil
    end
    local r = math.random() * total
    for i, w in ipairs(weights) do
        r = r - w
        if r < 0 then
            return i
        end
    end
    return #weights
end

-- ---- other

function futil.isValidIp(ip)
    if type(ip) ~= "string" then
        return false
    end
    local parts = {ip:match "^(%d+)%.(%d+)%.(%d+)%.(%d+)$"}
    if #parts ~= 4 then
        return false
    end
    for _, p in ipairs(parts) do
        if #p > 3 or tonumber(p) > 255 then
            return false
        end
    end
    return true
end

-- The push alias of a player.
function futil.get_xg_alias(uid)
    return tostring(uid)
end

function futil.equal_uid(a, b)
    return a ~= nil and b ~= nil and tostring(a) == tostring(b)
end

function futil.handle_err(err)
    return debug.traceback(coroutine.running(), tostring(err), 2)
end

-- Whether a short version reaches a configured minimum (no minimum: yes).
function futil.check_config_version(shortVer, minVer)
    if minVer == nil or minVer == "" then
        return true
    end
    local ok, r = pcall(futil.compare_version, futil.get_short_ver(shortVer), futil.get_short_ver(minVer))
    return ok and r >= 0
end

-- Whether an entry of the game's content configuration (a table) applies to
-- this client: its min_client_version against the version of the whole
-- client package, its min_res_version against the version of the hot-updated
-- resources (the two versions the update query sends). An entry without the
-- key applies to every version.
function futil.check_config_client_version(conf, clientVersion)
    return futil.check_config_version(clientVersion, conf.min_client_version)
end

function futil.check_config_res_version(conf, resVersion)
    return futil.check_config_version(resVersion, conf.min_res_version)
end

local URL_PREFIX = "ondrel#url"
local URL_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"

-- Four codes of six characters from the MD5 of the text.
function futil.short_url(text)
    local md5 = require "md5"
    local digest = md5.sumhexa(URL_PREFIX .. text)
    local codes = {}
    for q = 0, 3 do
        local n = tonumber(digest:sub(q * 8 + 1, q * 8 + 8), 16) & 0x3FFFFFFF
        local code = {}
        for i = 1, 6 do
            local c = n & 31
            code[i] = URL_CHARS:sub(c + 1, c + 1)
            n = n >> 5
        end
        codes[q + 1] = table.concat(code)
    end
    return codes
end

local urlBase = setmetatable({}, {
    __index = function(_, i)
        if i == "len" then
            return #URL_CHARS
        end
        if math.type(i) == "integer" and i >= 1 and i <= #URL_CHARS then
            return URL_CHARS:sub(i, i)
        end
    end,
    __newindex = function()
        error("short_url_base change disabled!", 2)
    end,
    __len = function()
        return #URL_CHARS
    end,
})

-- The alphabet of short_url (view[1] ... view[len]) and its length.
function futil.short_url_base()
    return urlBase, #URL_CHARS
end

return futil
