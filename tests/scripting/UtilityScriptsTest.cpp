// The utility scripts as the installer loads them: tostring, futil, json.
#include "scripting/LuaScript.h"

#include "LuaScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a new fixture and so its own Lua state, which means globals left by one test
// cannot reach the next. The test bodies are Lua chunks passed to run(), and a chunk passes when
// the returned text is empty. The comparison with "" therefore puts the text of a failed Lua check
// into the test report.
class UtilityScripts : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no chunk runs on a
        // null state or without its helpers.
        ASSERT_NE(host.state(), nullptr);
        // The names are assigned without local on purpose: each run() is a chunk of its own, and
        // only globals carry over from this one to the chunk in the test body.
        ASSERT_EQ(run(R"lua(
            kit = require "testkit"
            raises, eq = kit.raises, kit.eq
            futil = require "futil"
        )lua"), "");
    }
    std::string run(const char* code) { return runLua(host.state(), code); }

    // Declared before host, so it is built first and destroyed last, and outlives the Lua state
    // that may still log.
    LogCapture log;
    LuaScript host;
};

// Covers plain values, list and keyed parts, keys that need brackets, nesting and cycles. Lua
// gives no order for keyed entries, so a table with two of them is accepted in either order.
TEST_F(UtilityScripts, TablesBecomeReadableText)
{
    // The list part ends at the first nil, so {1, nil, 3} gives "{1, [3] = 3}". A key is written
    // bare only if it is a valid Lua name: _ok9 is, while "1a", "a b" and the reserved word "end"
    // get brackets and quotes. Quotes inside a string are not escaped. Case 7 has no expected
    // text, so the loop skips it and it is matched below in both orders. A table that appears
    // twice side by side is written twice; only one that contains itself becomes a cycle mark.
    EXPECT_EQ(run(R"lua(
        local shared = {1}
        local cases = {
            {5, "5"},
            {"plain", "plain"},
            {{}, "{}"},
            {{10, 20, a = "x"}, '{10, 20, a = "x"}'},
            {{1, nil, 3}, "{1, [3] = 3}"},
            {{[2] = "b"}, '{[2] = "b"}'},
            {{[1.5] = 1, [-1] = 2}, nil},
            {{["end"] = 1}, '{["end"] = 1}'},
            {{["1a"] = 2}, '{["1a"] = 2}'},
            {{["a b"] = 2}, '{["a b"] = 2}'},
            {{_ok9 = true}, "{_ok9 = true}"},
            {{q = 'say "hi"'}, '{q = "say "hi""}'},
            {{[true] = 3}, "{[true] = 3}"},
            {{[{1}] = 4}, "{[{1}] = 4}"},
            {{{a = {b = {}}}}, "{{a = {b = {}}}}"},
            {{shared, shared}, "{{1}, {1}}"},
        }
        for i, c in ipairs(cases) do
            if c[2] then
                eq(table.tostring(c[1]), c[2], "case " .. i)
                eq(futil.toStr(c[1]), c[2], "toStr of case " .. i)
            end
        end
        local mixed = table.tostring(cases[7][1])
        assert(mixed == "{[1.5] = 1, [-1] = 2}" or mixed == "{[-1] = 2, [1.5] = 1}", mixed)

        assert(futil.toStr(nil) == nil and futil.toStr(false) == nil)
        assert(futil.tostr == futil.toStr)
        local f = table.tostring({f = print, co = coroutine.create(print)})
        assert(f:match "^{%w+ = <function: [^>]+>, %w+ = <thread: [^>]+>}$"
            or f:match "^{%w+ = <thread: [^>]+>, %w+ = <function: [^>]+>}$", f)
        assert(table.tostring(print):match "^function: ", "a function alone is not bracketed")

        local t = {name = "loop"}
        t.self = t
        local text = table.tostring(t)
        local cycle = 'self = <cycle to ' .. tostring(t) .. '>'
        assert(text == '{name = "loop", ' .. cycle .. '}' or text == '{' .. cycle .. ', name = "loop"}', text)
    )lua"), "");
}

// The script keeps the library's tostring in _tostring. A second load must not overwrite that with
// whatever the global tostring is by then.
TEST_F(UtilityScripts, LoadingTostringAgainKeepsTheLibraryFunction)
{
    // Clearing package.loaded makes require run the script again instead of returning the cached
    // result. The global is pointed at table.tostring first, so a reload that simply saved the
    // current global would be caught by the _tostring check.
    EXPECT_EQ(run(R"lua(
        local library = _tostring
        assert(library == tostring and type(table.tostring) == "function")
        tostring = table.tostring
        package.loaded.tostring = nil
        require "tostring"
        assert(_tostring == library, "_tostring was replaced")
        eq(table.tostring({1}), "{1}")
        eq(table.tostring(7), "7")
        tostring = library
    )lua"), "");
}

// dump(nil) still writes "nil", although futil.toStr(nil) returns nil instead of text.
TEST_F(UtilityScripts, DumpPrintsToTheLog)
{
    ASSERT_EQ(run(R"lua(futil.dump({a = 1}) futil.dump(nil))lua"), "");
    // The whole list is compared, so an additional log line fails the test as well as a wrong one.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[lua] {a = 1}\n", "[lua] nil\n"}));
}

TEST_F(UtilityScripts, TextHelpers)
{
    EXPECT_EQ(run(R"lua(
        eq(futil.ONE_DAY_SEC, 86400) eq(futil.ONE_WEEK_SEC, 604800) eq(futil.TWO_WEEKS_SEC, 1209600)
        for _, c in ipairs {
            {{"%0 has %1%% of %0"}, "%0 has %1% of %0"},
            {{"%0 has %1%% of %0", "a", 50}, "a has 50% of a"},
            {{"100%%", "x"}, "100%"},
            {{"%%1 and %1", "x", "y"}, "%1 and y"},
            {{"%2 missing", "x"}, "%2 missing"},
            {{"%10", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "11"},
        } do
            eq(futil.strformat(table.unpack(c[1])), c[2], c[1][1])
        end

        for _, c in ipairs {
            {"1.0.2", "1.0.10", -1}, {"1.0.10", "1.0.2", 1}, {"2.0.0.1", "2.0.0.1", 0}, {"10", "9", 1},
        } do
            eq(futil.compare_version(c[1], c[2]), c[3], c[1] .. " vs " .. c[2])
        end
        for _, bad in ipairs {{"1.0", "1.0.0"}, {"1.x", "1.0"}, {"", "1"}, {"1..2", "1.0.2"}, {nil, "1"}} do
            assert(not pcall(futil.compare_version, bad[1], bad[2]), tostring(bad[1]))
        end
        eq(futil.get_short_ver("1.2.3.4"), "1.2.3")
        assert(futil.check_config_version("1.2.3.4", "1.2.3") and not futil.check_config_version("1.2.2", "1.2.3"))
        assert(futil.check_config_version("1.0", nil))
        for _, c in ipairs {
            {{min_client_version = "1.2.3"}, "1.2.3.9", true}, {{min_client_version = "1.2.3"}, "1.2.2.9", false},
            {{min_client_version = "1.10.0"}, "1.9.9", false}, {{min_res_version = "9.9.9"}, "1.0.0.1", true},
            {{}, "1.0.0.1", true}, {{min_client_version = ""}, "0.0.1", true},
            {{min_client_version = "1.2.3"}, "junk", false}, {{min_client_version = "1.2"}, "1.2.3", false},
        } do
            eq(futil.check_config_client_version(c[1], c[2]), c[3], "client " .. c[2])
        end
        for _, c in ipairs {
            {{min_res_version = "2.0.1"}, "2.0.1.0", true}, {{min_res_version = "2.0.1"}, "2.0.0.7", false},
            {{min_client_version = "9.9.9"}, "1.0.0.1", true},
        } do
            eq(futil.check_config_res_version(c[1], c[2]), c[3], "res " .. c[2])
        end

        -- Letters, digits and the common CJK block survive; the rest goes.
        eq(futil.filter_spec_chars("ab \u{4E2D}\u{6587}!9\u{3000}\u{9FA6}\u{4E00}\xff\xe4"), "ab\u{4E2D}\u{6587}9\u{4E00}")

        local parts = futil.split("a,,b,", ",")
        assert(#parts == 4 and parts[1] == "a" and parts[2] == "" and parts[3] == "b" and parts[4] == "")
        eq(#futil.split("a.b", "."), 2)
        eq(futil.repl("1.0.0.1", ".", "_"), "1_0_0_1")
        eq(futil.urlencode("a b&\u{4E2D}"), "a%20b%26%E4%B8%AD")
        eq(futil.urldecode(futil.urlencode("x=1&y=\u{4E2D} \u{6587}")), "x=1&y=\u{4E2D} \u{6587}")
        eq(futil.urldecode("a+b"), "a b")
        eq(futil.short_name("\u{4E2D}\u{6587}\u{540D}\u{5B57}", 2), "\u{4E2D}\u{6587}...")
        eq(futil.short_name("ab", 2), "ab")

        for _, c in ipairs {
            {"127.0.0.1", true}, {"255.255.255.255", true}, {"256.0.0.1", false}, {"1.2.3", false},
            {"1.2.3.4.5", false}, {" 1.2.3.4", false}, {"0001.2.3.4", false}, {12, false},
        } do
            eq(futil.isValidIp(c[1]), c[2], tostring(c[1]))
        end
    )lua"), "");
}

// Expected times are built with os.time, which works in local time like the results, so no time
// zone is fixed here. The hour is given each time because os.time takes noon when it is left out.
TEST_F(UtilityScripts, TimeHelpersUseOnlyDatesTheRuntimeKnows)
{
    // Weeks start on Monday, so weekday 7 of the week of December 21 is Sunday the 27th, and
    // monday - 1 belongs to the week before. is_same_weekU starts on Sunday instead: the 27th and
    // 28th share a week, the 26th and 27th do not. getDayTime counts seconds since midnight, 55800
    // for 15:30.
    EXPECT_EQ(run(R"lua(
        -- 2026-12-21 is a Monday; 2026-12-27 the Sunday of the same week.
        local sunday = os.time {year = 2026, month = 12, day = 27, hour = 15, min = 30}
        local monday = os.time {year = 2026, month = 12, day = 21, hour = 0}
        eq(futil.getThisWeekBeginTime(sunday), monday, "week of a Sunday")
        eq(futil.getThisWeekBeginTime(monday), monday, "week of its Monday")
        eq(futil.getThisWeekBeginDate(sunday), "2026-12-21")
        eq(futil.getWeekdayBeginTime(monday + 3600, 7), os.time {year = 2026, month = 12, day = 27, hour = 0})
        eq(futil.getLastWeekBeginTime(sunday), os.time {year = 2026, month = 12, day = 14, hour = 0})
        assert(futil.is_same_week(monday, sunday) and not futil.is_same_week(monday - 1, monday))
        assert(futil.is_same_weekU(sunday, sunday + 86400) and not futil.is_same_weekU(sunday - 86400, sunday))
        assert(futil.isSingleWeek(monday) ~= futil.isSingleWeek(sunday + 86400))
        eq(futil.getDayBeginTime(sunday), os.time {year = 2026, month = 12, day = 27, hour = 0})
        eq(futil.getDayTime(sunday), 15 * 3600 + 30 * 60)
        assert(futil.isSameDay(sunday, sunday - 3600) and not futil.is_same_day(sunday, monday))
        eq(futil.hourBeginTime(sunday), os.time {year = 2026, month = 12, day = 27, hour = 15})
        eq(futil.nextHourBeginTime(sunday), os.time {year = 2026, month = 12, day = 27, hour = 16})
        eq(futil.month_days(2024, 2), 29) eq(futil.month_days(2026, 2), 28) eq(futil.month_days(2026, 12), 31)
        eq(futil.getThisMonthBeginTime(sunday), os.time {year = 2026, month = 12, day = 1, hour = 0})
        eq(futil.getNumOfDate(sunday), 20261227)
        eq(futil.dayStr2Time("20261227"), futil.getDayBeginTime(sunday))
        eq(futil.strToTime("2026-12-27 15:30:00"), sunday)
        eq(futil.strToDate("2026-12-27").day, 27)
        assert(futil.strToTime("tomorrow") == nil)
        assert(futil.anotherDayRefresh(sunday - 86400, sunday, 5) and not futil.anotherDayRefresh(sunday - 3600, sunday, 5))
        assert(futil.anotherWeekRefresh(monday - 1, sunday) and not futil.anotherWeekRefresh(monday + 1, sunday))

        -- Everything that formats the present runs (C89 codes only).
        assert(futil.nowstr():match "^%d%d%d%d%-%d%d%-%d%d %d%d:%d%d:%d%d$", futil.nowstr())
        assert(futil.strTimeTz(sunday):match "^2026%-12%-27T15:30:00[+-]%d%d:%d%d$", futil.strTimeTz(sunday))
        assert(futil.getYesterdayTimeStrFmt():match "^%d%d%d%d%-%d%d%-%d%d$")
        assert(futil.getNextDayInterval() > 0 and futil.getNextDayInterval() <= 86400)
        assert(futil.is_today_ts(futil.now()) and futil.getTodayTimestamp() <= futil.now())
        assert(math.type(futil.getTlogSequence()) == "integer")
        assert(not futil.isTimeBeforeThisWeek(futil.now()))
    )lua"), "");
}

// Random helpers are checked by what holds for every outcome: shuffle by sorting the result again,
// array_rand with a single element, and run_roulette with a single non-zero weight.
TEST_F(UtilityScripts, TableAndNumberHelpers)
{
    // packarr remembers its argument count, so the nil in the middle survives and select counts 3.
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. An id holds the second from bit
    // 22 up, the generator number from bit 10 and the sequence in the low 10 bits. With the clock
    // fixed at 1000 and generator 5, the first id is 4194309120.
    EXPECT_EQ(run(R"lua(
        eq(futil.countTb({1, 2, a = 3}), 3)
        eq(futil.maxn({1, 2, [10] = 3, x = 4}), 10)
        local d = futil.kvlist2dict(futil.dict2kvlist({a = 1, b = 2}))
        assert(d.a == 1 and d.b == 2 and futil.hasSameKeys(d, {a = 0, b = 0}) and not futil.hasSameKeys(d, {a = 0}))
        eq(#futil.dictk2list({a = 1, b = 2}), 2)
        eq(futil.kv2dict({"x", "y"}, {1, 2}).y, 2)
        local n, a, b, c = select("#", futil.unpackarr(futil.packarr(1, nil, 3))), futil.unpackarr(futil.packarr(1, nil, 3))
        assert(n == 3 and a == 1 and b == nil and c == 3)
        eq(futil.strKey2NumKey({["1"] = {["2"] = "x"}})[1][2], "x")
        eq(futil.numKey2StrKey({[1] = "x"})["1"], "x")
        eq(table.concat(futil.slicer({1, 2, 3, 4}, 2, 3), ","), "2,3")
        eq(table.concat(futil.slicer_if({1, 2, 3, 4}, function(v) return v % 2 == 0 end), ","), "2,4")
        local slices = {}
        for s in futil.slice_gen({1, 2, 3, 4, 5}, 2) do slices[#slices + 1] = table.concat(s, ",") end
        eq(table.concat(slices, "|"), "1,2|3,4|5")
        eq(futil.sum({1, 2, 3.5}), 6.5)
        assert(futil.not_empty_array({0}) and not futil.not_empty_array({}) and not futil.not_empty_array("x"))

        eq(futil.round_integer(2.5), 3) eq(futil.round_integer(-2.5), -3) eq(futil.round_integer(2.4), 2)
        eq(futil.tointeger("12"), 12) assert(futil.tointeger("1.5") == nil and futil.tointeger("x") == nil)
        eq(futil.tryToNumber("7"), 7) eq(futil.tryToNumber("x"), "x")
        assert(futil.int2bool(1) and not futil.int2bool(0) and not futil.int2bool(nil))
        eq(futil.gt_min(3, 5), 5) eq(futil.gt_min(7, 5), 7)
        local count = futil.create_cycle_counter(3)
        eq(count() .. count() .. count() .. count(), "1231")

        -- 1024 ids in one second use every sequence number; the next one
        -- borrows the next second instead of repeating an id.
        local gen = futil.uid_gen(5, function() return 1000 end)
        local seen = {}
        for i = 0, 1024 do
            local id = gen()
            assert(not seen[id], "repeated id")
            seen[id] = true
            if i == 0 then eq(id, (1000 << 22) | (5 << 10)) end
            if i == 1023 then eq(id & 1023, 1023) end
            if i == 1024 then eq(id >> 22, 1001) end
        end

        local arr = {1, 2, 3, 4, 5}
        futil.shuffle(arr)
        table.sort(arr)
        eq(table.concat(arr, ","), "1,2,3,4,5")
        local pick = futil.array_rand({"only"})
        eq(pick, "only")
        assert(futil.array_rand({}) == nil)
        eq(futil.run_roulette({0, 5, 0}), 2)
        assert(futil.run_roulette({0, 0}) == nil)

        assert(futil.equal_uid(12, "12") and not futil.equal_uid(nil, nil))
        assert(futil.handle_err("bad"):find("bad", 1, true) and futil.handle_err("bad"):find("traceback"))

        local base, len = futil.short_url_base()
        eq(len, 32) eq(base.len, 32) eq(#base, 32)
        for i = 1, 32 do assert(base[i]:match "^[A-Z0-9]$") end
        raises("short_url_base change disabled!", function() base[1] = "x" end)
        -- The installer carries no md5 module.
        assert(not pcall(futil.short_url, "http://127.0.0.1/"))
    )lua"), "");
}

TEST_F(UtilityScripts, JsonIsTheBuiltInCjson)
{
    // The comparison is by identity, so both names must return the same table. The size is checked
    // as text because a float would print as "1234.0".
    EXPECT_EQ(run(R"lua(
        local json = require "json"
        assert(json == require "cjson")
        local msg = json.decode('{"package_infos":{"url":"u","size":1234},"newest_version":"1.0.0.2"}')
        eq(tostring(msg.package_infos.size), "1234")
        eq(json.decode(json.encode({a = "x"})).a, "x")
    )lua"), "");
}

} // namespace
