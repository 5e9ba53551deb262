#include "installer/download/DownloadDecision.h"

#include "installer/download/ContentRange.h"

#include <cstdint>

namespace {

const int kOk = 200;
const int kPartialContent = 206;
const int kRangeNotSatisfiable = 416;

AnswerPlan use(AnswerUse what, std::uint64_t start = 0)
{
    AnswerPlan plan;
    plan.use = what;
    plan.start = start;
    return plan;
}

// A 206 that cannot be placed: with a part on disk the package is asked
// for whole; without one the same request would bring the same answer.
AnswerPlan unusable(std::uint64_t onDisk)
{
    return use(onDisk != 0 ? AnswerUse::AskWhole : AnswerUse::NotPackage);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isBusy(int status)
{
    return status == 502 || status == 503 || status == 504;
}

} // namespace

AnswerPlan planAnswer(const HttpAnswer& answer, std::uint64_t onDisk, std::int64_t size)
{
    if (size < 0)
        return use(AnswerUse::Discard);
    const std::uint64_t whole = static_cast<std::uint64_t>(size);
    switch (answer.status) {
    case kOk:
        // The whole file, whatever was asked. Another length is no proof
        // that the package changed: a login page or a proxy's error says so.
        if (answer.hasLength && answer.length != whole)
            return use(AnswerUse::NotPackage);
        return use(AnswerUse::Write, 0);
    case kPartialContent: {
        ContentRange range;
        if (!answer.hasRange || !parseContentRange(answer.range, &range))
            return unusable(onDisk);
        // The server names the size of what it holds: not the package.
        if (range.complete != whole)
            return use(AnswerUse::Discard);
        if (answer.hasLength && answer.length != range.last - range.first + 1)
            return unusable(onDisk);
        // A gap between the file's end and the body cannot be filled.
        if (range.first > onDisk)
            return unusable(onDisk);
        return use(AnswerUse::Write, range.first);
    }
    case kRangeNotSatisfiable: {
        // "bytes */N": the server's file has N bytes.
        std::uint64_t total = 0;
        if (answer.hasRange && parseUnsatisfiedRange(answer.range, &total) && total != whole)
            return use(AnswerUse::Discard);
        return use(AnswerUse::NotPackage);
    }
    default:
        break;
    }
    if (isRedirect(answer.status) && answer.hasLocation)
        return use(AnswerUse::Redirect);
    if (isBusy(answer.status)) {
        AnswerPlan plan = use(AnswerUse::Retry);
        if (answer.retryAfterSeconds > 0)
            plan.waitMs = answer.retryAfterSeconds >= static_cast<int>(kMaxRetryAfterMs / 1000)
                              ? kMaxRetryAfterMs
                              : static_cast<unsigned>(answer.retryAfterSeconds) * 1000;
        return plan;
    }
    return use(AnswerUse::NotPackage);
}

bool parseContentLength(const std::string& text, std::uint64_t* value)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at == text.size() || text[at] < '0' || text[at] > '9')
        return false;
    std::uint64_t v = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned digit = static_cast<unsigned>(text[at] - '0');
        if (v > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at != text.size())
        return false;
    *value = v;
    return true;
}

int parseRetryAfter(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at == text.size() || text[at] < '0' || text[at] > '9')
        return -1;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value < 1000000 ? value * 10 + (text[at] - '0') : 1000000; // far past any wait
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at == text.size() ? static_cast<int>(value < 1000000 ? value : 1000000) : -1;
}

BodyEnd judgeUnannouncedEnd(std::uint64_t bodyEnd, std::uint64_t received, std::int64_t size)
{
    if (size >= 0 && bodyEnd == static_cast<std::uint64_t>(size))
        return BodyEnd::Complete;
    if (received == kWineBodyCut && size >= 0 && bodyEnd < static_cast<std::uint64_t>(size))
        return BodyEnd::Cut;
    return BodyEnd::NotPackage;
}

AttemptPlan afterAttempt(AttemptState& state, std::uint64_t onDisk, std::int64_t size, bool failed,
                         unsigned atLeastMs)
{
    AttemptPlan plan;
    if (size >= 0 && onDisk == static_cast<std::uint64_t>(size)) {
        plan.next = AttemptNext::Complete;
        return plan;
    }
    const bool brought = onDisk > state.most;
    if (brought) {
        state.most = onDisk;
        state.idle = 0;
    } else {
        ++state.idle;
    }
    if (state.idle >= kMaxIdleAttempts) {
        plan.next = AttemptNext::GiveUp;
        return plan;
    }
    plan.next = AttemptNext::Continue;
    plan.pauseMs = brought && !failed ? 0 : kFirstPauseMs << state.idle;
    if (plan.pauseMs < atLeastMs)
        plan.pauseMs = atLeastMs;
    return plan;
}
