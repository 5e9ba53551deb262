#include "installer/download/DownloadDecision.h"

#include "installer/download/ContentRange.h"

namespace {

const int kOk = 200;
const int kPartialContent = 206;
const int kRangeNotSatisfiable = 416;

// An answer that cannot be placed: with a part on disk the package is
// asked for whole; without one there is nothing better to ask for.
AnswerPlan unusable(std::uint64_t onDisk)
{
    AnswerPlan plan;
    plan.use = onDisk != 0 ? AnswerUse::StartOver : AnswerUse::End;
    return plan;
}

AnswerPlan use(AnswerUse what, std::uint64_t start = 0)
{
    AnswerPlan plan;
    plan.use = what;
    plan.start = start;
    return plan;
}

} // namespace

AnswerPlan planAnswer(const HttpAnswer& answer, std::uint64_t onDisk, std::int64_t size)
{
    if (size < 0)
        return use(AnswerUse::Discard);
    const std::uint64_t whole = static_cast<std::uint64_t>(size);
    switch (answer.status) {
    case kOk:
        // The whole file, whatever was asked: it must be the package's size.
        if (answer.hasLength && answer.length != whole)
            return use(AnswerUse::Discard);
        return use(AnswerUse::Write, 0);
    case kPartialContent: {
        ContentRange range;
        if (!answer.hasRange || !parseContentRange(answer.range, &range))
            return unusable(onDisk);
        if (answer.hasLength && answer.length != range.last - range.first + 1)
            return unusable(onDisk);
        if (range.complete != whole)
            // Asked for whole, the answer would be the same size again.
            return onDisk != 0 ? use(AnswerUse::StartOver) : use(AnswerUse::Discard);
        // A gap between the file's end and the body cannot be filled.
        if (range.first > onDisk)
            return unusable(onDisk);
        return use(AnswerUse::Write, range.first);
    }
    case kRangeNotSatisfiable:
        // No byte past our part: the server's file is no longer than it.
        return use(onDisk != 0 ? AnswerUse::Discard : AnswerUse::End);
    default:
        return use(AnswerUse::End);
    }
}

AttemptPlan afterAttempt(AttemptState& state, std::uint64_t onDisk, std::int64_t size, bool failed)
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
    return plan;
}
