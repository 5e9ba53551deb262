/*
 * Checks the decisions a download takes without any network: planAnswer says what to do with an
 * HTTP answer, judgeUnannouncedEnd judges a body that came without a length, and afterAttempt
 * chooses whether and when to try again. The header readers for Retry-After and Content-Length are
 * tested beside them. Answers are built by small helpers and fed in as plain values, so waits are
 * compared as numbers and never slept. AttemptState is the one thing that carries over between
 * calls, which makes the order of the attempts part of those tests.
 */
#include "installer/download/DownloadDecision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::int64_t kSize = 3000000;

// A negative length stands for an answer without Content-Length, which differs from a length of 0,
// and a null range for one without Content-Range. The value fields are still set to 0 or "" then,
// so a row differs from another just in what it names.
HttpAnswer answer(int status, long long length = -1, const char* range = nullptr)
{
    HttpAnswer a;
    a.status = status;
    a.hasLength = length >= 0;
    a.length = a.hasLength ? static_cast<std::uint64_t>(length) : 0;
    a.hasRange = range != nullptr;
    a.range = range ? range : "";
    return a;
}

HttpAnswer redirect(int status, bool location)
{
    HttpAnswer a = answer(status, 0);
    a.hasLocation = location;
    return a;
}

// A retryAfter of -1 stands for no usable header, the same value parseRetryAfter gives for text it
// cannot read.
HttpAnswer busy(int status, int retryAfter)
{
    HttpAnswer a = answer(status, 30);
    a.retryAfterSeconds = retryAfter;
    return a;
}

// Lets a failed comparison print words in place of enum numbers. The switch has no default, so a
// compiler can warn when a new enumerator has no name here.
const char* name(AnswerUse use)
{
    switch (use) {
    case AnswerUse::Write:
        return "write";
    case AnswerUse::AskWhole:
        return "ask whole";
    case AnswerUse::Discard:
        return "discard";
    case AnswerUse::NotPackage:
        return "not the package";
    case AnswerUse::Retry:
        return "retry";
    case AnswerUse::Redirect:
        return "redirect";
    }
    return "?";
}

// The part on disk decides what a 206 is worth. With 1000 bytes held, a range from 500 is written
// at 500 over what is there, but one from 2000 would leave a hole, so the whole file is asked for.
// With nothing held, the whole was asked for already, and the same kind of answer ends as
// NotPackage. A well-formed range naming another total means the held part belongs to another
// file, hence Discard.
TEST(DownloadDecision, AnswerIsPlacedAskedAgainOrEnds)
{
    const auto W = AnswerUse::Write;
    const auto A = AnswerUse::AskWhole;
    const auto D = AnswerUse::Discard;
    const auto N = AnswerUse::NotPackage;
    const auto R = AnswerUse::Retry;
    const auto F = AnswerUse::Redirect;
    struct Case {
        const char* what;
        HttpAnswer answer;
        std::uint64_t onDisk;
        std::int64_t size;
        AnswerUse use;
        // One field with two units: a byte offset for Write, milliseconds for Retry. A Retry-After
        // of 5 s gives 5000, one of 3600 s is held to 30000, and a 502 without one gives 0. For
        // other uses it is not compared.
        std::uint64_t start; // for Write; the wait for Retry
    } cases[] = {
        {"200, fresh", answer(200, kSize), 0, kSize, W, 0},
        {"200 without length: judged at its end", answer(200), 0, kSize, W, 0},
        {"200 to a range: from the start, the part skipped", answer(200, kSize), 1000, kSize, W, 0},
        // Another length without a Content-Range is no proof the package changed.
        {"200 longer than announced", answer(200, kSize + 1), 0, kSize, N, 0},
        {"200 shorter than announced", answer(200, kSize - 1), 0, kSize, N, 0},
        {"login page to a range", answer(200, 2048), 12000000, 30000000, N, 0},
        {"206 from the offset", answer(206, kSize - 1000, "bytes 1000-2999999/3000000"), 1000, kSize, W, 1000},
        {"206 without length", answer(206, -1, "bytes 1000-2999999/3000000"), 1000, kSize, W, 1000},
        {"206 piece short of the end", answer(206, 700000, "bytes 1000-700999/3000000"), 1000, kSize, W, 1000},
        {"206 before the offset", answer(206, kSize - 500, "bytes 500-2999999/3000000"), 1000, kSize, W, 500},
        {"206 from byte 0", answer(206, kSize, "bytes 0-2999999/3000000"), 1000, kSize, W, 0},
        {"206 from byte 0 to a fresh request", answer(206, kSize, "bytes 0-2999999/3000000"), 0, kSize, W, 0},
        {"206 after the offset", answer(206, 1000, "bytes 2000-2999/3000000"), 1000, kSize, A, 0},
        {"206 without Content-Range", answer(206, kSize - 1000), 1000, kSize, A, 0},
        {"206 with a malformed range", answer(206, kSize - 1000, "bytes 1000-"), 1000, kSize, A, 0},
        {"206 of unknown size", answer(206, kSize - 1000, "bytes 1000-2999999/*"), 1000, kSize, A, 0},
        {"206 whose length is not its range", answer(206, 10, "bytes 1000-2999999/3000000"), 1000, kSize, A, 0},
        // The server names another size for what it holds.
        {"206 of another total", answer(206, kSize - 1000, "bytes 1000-3000000/3000001"), 1000, kSize, D, 0},
        {"206 of another total, fresh", answer(206, kSize + 1, "bytes 0-3000000/3000001"), 0, kSize, D, 0},
        {"206 unusable, fresh", answer(206, kSize), 0, kSize, N, 0},
        {"206 after byte 0, fresh", answer(206, 10, "bytes 10-19/3000000"), 0, kSize, N, 0},
        // Offsets above 4 GiB keep all their bits.
        {"206 above 4 GiB", answer(206, 65536, "bytes 4294967296-4295032831/4295032832"), 4294967296ULL,
         4295032832LL, W, 4294967296ULL},
        {"206 above 4 GiB, total cut to 32 bits", answer(206, 65536, "bytes 4294967296-4295032831/4295032832"),
         4294967296ULL, 65536, D, 0},
        {"416 naming a shorter file", answer(416, 0, "bytes */3000000"), 3000000, 3000001, D, 0},
        {"416 naming the announced size", answer(416, 0, "bytes */3000001"), 3000000, 3000001, N, 0},
        {"416 naming nothing", answer(416), 3000000, 3000001, N, 0},
        {"404 keeps the part", answer(404, 10), 1000, kSize, N, 0},
        {"500", answer(500), 0, kSize, N, 0},
        {"204", answer(204, 0), 0, kSize, N, 0},
        {"502", busy(502, -1), 1000, kSize, R, 0},
        {"503 with Retry-After", busy(503, 5), 1000, kSize, R, 5000},
        {"504 with a long Retry-After", busy(504, 3600), 0, kSize, R, 30000},
        {"302 left to us", redirect(302, true), 0, kSize, F, 0},
        {"308", redirect(308, true), 1000, kSize, F, 0},
        {"308 without Location", redirect(308, false), 1000, kSize, N, 0},
        {"300", redirect(300, true), 0, kSize, N, 0},
        {"negative size", answer(200, kSize), 0, -1, D, 0},
    };
    for (const Case& c : cases) {
        const AnswerPlan plan = planAnswer(c.answer, c.onDisk, c.size);
        EXPECT_STREQ(name(plan.use), name(c.use)) << c.what;
        // The row's number has a meaning just for these two uses, so the plan's fields are left
        // unchecked for the rest.
        if (c.use == W)
            EXPECT_EQ(plan.start, c.start) << c.what;
        if (c.use == R)
            EXPECT_EQ(plan.waitMs, c.start) << c.what;
    }
}

TEST(DownloadDecision, RetryAfterIsReadAsSecondsOnly)
{
    // 0 is a valid wait and must stay apart from -1, which means unreadable. Large numbers are
    // capped at 1000000, so 99999999999 cannot overflow an int. A date, though HTTP allows it,
    // counts as unreadable.
    const struct {
        const char* text;
        int seconds;
    } cases[] = {
        {"1", 1}, {" 30 ", 30}, {"0", 0}, {"99999999999", 1000000},
        {"", -1}, {"-1", -1}, {"1.5", -1}, {"Fri, 31 Dec 1999 23:59:59 GMT", -1}, {"5s", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRetryAfter(c.text), c.seconds) << c.text;
}

TEST(DownloadDecision, ContentLengthIsDigitsWithin63Bits)
{
    // Outer blanks are dropped, but one inside, as in "12 3", refuses the text. The bound is
    // INT64_MAX although the value is unsigned, so a length can be compared with the signed
    // package size.
    const struct {
        const char* text;
        bool ok;
        std::uint64_t value;
    } cases[] = {
        {"3000000", true, 3000000}, {" 12 ", true, 12}, {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0}, {"", false, 0}, {"-1", false, 0}, {"1e6", false, 0}, {"12 3", false, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t value = 0;
        EXPECT_EQ(parseContentLength(c.text, &value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
}

// A body without Content-Length is the package only at the announced size;
// Wine's cut at 2^31 - 1 bytes is continued instead of judged.
TEST(DownloadDecision, UnannouncedBodyIsJudgedAtItsEnd)
{
    // bodyEnd is the place in the file where the body ended, received what this body brought; they
    // differ when the body did not start at byte 0. Completeness goes by bodyEnd, the cut by
    // received: kWineBodyCut + 1000 is still a cut because exactly kWineBodyCut bytes came. With a
    // package of 1000 bytes the same count is no cut, as nothing is left to continue.
    const struct {
        std::uint64_t bodyEnd, received;
        std::int64_t size;
        BodyEnd judged;
    } cases[] = {
        {3000000, 3000000, 3000000, BodyEnd::Complete},
        {3000000, 2999000, 3000000, BodyEnd::Complete}, // after a skipped part
        {2999000, 2999000, 3000000, BodyEnd::NotPackage},
        {2048, 2048, 30000000, BodyEnd::NotPackage},
        {kWineBodyCut, kWineBodyCut, 3000000000LL, BodyEnd::Cut},
        {kWineBodyCut + 1000, kWineBodyCut, 3000000000LL, BodyEnd::Cut},
        {kWineBodyCut, kWineBodyCut, 1000, BodyEnd::NotPackage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeUnannouncedEnd(c.bodyEnd, c.received, c.size), c.judged) << c.bodyEnd << " of " << c.size;
}

// Attempts of one download in a row: what the file holds after each, and
// whether it failed; the plan after each.
struct Step {
    std::uint64_t onDisk;
    bool failed;
    AttemptNext next;
    // Compared just when the next step is Continue.
    unsigned pauseMs;
};

const char* name(AttemptNext next)
{
    switch (next) {
    case AttemptNext::Complete:
        return "complete";
    case AttemptNext::Continue:
        return "continue";
    case AttemptNext::GiveUp:
        return "give up";
    }
    return "?";
}

// An attempt counts as idle unless the file grows past the most it has held. In "fetched again
// after a start over" the mark is 700000 after the first attempt, so sizes of 0, 600000 and again
// 700000 are three idle attempts: pauses of 2 s and 4 s, then the end. Passing the mark clears the
// count; the next attempt then follows at once after a clean end, or after 1 s when it failed.
TEST(DownloadDecision, AttemptsContinueWhileTheyBringBytes)
{
    const auto C = AttemptNext::Continue;
    const auto G = AttemptNext::GiveUp;
    const auto K = AttemptNext::Complete;
    struct Case {
        const char* what;
        std::uint64_t resumed;
        std::vector<Step> steps;
    } cases[] = {
        {"whole at once", 0, {{3000000, false, K, 0}}},
        {"pieces follow at once", 0,
         {{700000, false, C, 0}, {1400000, false, C, 0}, {3000000, false, K, 0}}},
        {"resets pause 1 s while they bring bytes", 0,
         {{500000, true, C, 1000}, {1000000, true, C, 1000}, {3000000, true, K, 0}}},
        {"silent server: three attempts, 2 s and 4 s between", 0,
         {{0, true, C, 2000}, {0, true, C, 4000}, {0, true, G, 0}}},
        {"a reset, then nothing: 1 s, 2 s, 4 s", 0,
         {{500000, true, C, 1000}, {500000, true, C, 2000}, {500000, true, C, 4000},
          {500000, true, G, 0}}},
        {"clean ends without bytes pause too", 0,
         {{700000, false, C, 0}, {700000, false, C, 2000}, {700000, false, C, 4000},
          {700000, false, G, 0}}},
        {"bytes in between start the count again", 0,
         {{0, true, C, 2000}, {0, true, C, 4000}, {10, true, C, 1000}, {10, true, C, 2000},
          {10, true, C, 4000}, {10, true, G, 0}}},
        // The resumed part is not new; neither are bytes fetched again
        // after a start over until the file passes what it held.
        {"the resumed part is not new", 1000, {{1000, true, C, 2000}, {1001, false, C, 0}}},
        {"fetched again after a start over", 0,
         {{700000, true, C, 1000}, {0, false, C, 2000}, {600000, true, C, 4000},
          {700000, true, G, 0}}},
        {"complete even after idle attempts", 0,
         {{0, true, C, 2000}, {0, true, C, 4000}, {3000000, false, K, 0}}},
    };
    for (const Case& c : cases) {
        // One state lives through all steps of a case, starting with the resumed bytes as its
        // mark. With 1000 resumed, a first attempt that ends at 1000 is idle and one that ends at
        // 1001 is not.
        AttemptState state(c.resumed);
        int i = 0;
        for (const Step& s : c.steps) {
            // Takes the size of the file after the attempt, not the bytes the attempt brought. A
            // full file is Complete even when the attempt failed.
            const AttemptPlan plan = afterAttempt(state, s.onDisk, 3000000, s.failed);
            EXPECT_STREQ(name(plan.next), name(s.next)) << c.what << ", attempt " << i;
            if (s.next == AttemptNext::Continue)
                EXPECT_EQ(plan.pauseMs, s.pauseMs) << c.what << ", attempt " << i;
            ++i;
        }
    }
}

// A busy server's Retry-After lengthens the pause, never shortens it, and
// busy answers count toward the same bound.
TEST(DownloadDecision, RetryAfterLengthensThePause)
{
    // The longer of the two waits wins: 5000 over the first idle pause of 2000, then the idle
    // pause of 4000 over 1000. The third idle attempt gives up although the server asked for
    // another 30 s.
    AttemptState state;
    EXPECT_EQ(afterAttempt(state, 0, 3000000, true, 5000).pauseMs, 5000u);
    EXPECT_EQ(afterAttempt(state, 0, 3000000, true, 1000).pauseMs, 4000u);
    EXPECT_EQ(afterAttempt(state, 0, 3000000, true, 30000).next, AttemptNext::GiveUp);
}

// The longest a download can wait on a server that never answers: three
// attempts ended by the 30 s watchdog and the pauses between them, 96 s.
TEST(DownloadDecision, SilentServerEndsWithinTwoMinutes)
{
    AttemptState state;
    unsigned waited = 0;
    int attempts = 0;
    for (;;) {
        // Added before the plan is known, so the attempt that gives up counts too: 30000 + 2000 +
        // 30000 + 4000 + 30000 = 96000.
        waited += 30000;
        ++attempts;
        const AttemptPlan plan = afterAttempt(state, 0, 3000000, true);
        if (plan.next != AttemptNext::Continue)
            break;
        waited += plan.pauseMs;
        // Ends the test if the plan never gives up; the loop has no other bound.
        ASSERT_LT(attempts, 100);
    }
    EXPECT_EQ(attempts, kMaxIdleAttempts);
    EXPECT_EQ(waited, 96000u);
}

} // namespace
