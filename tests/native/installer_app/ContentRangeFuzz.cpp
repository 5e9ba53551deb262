// Any text as a Content-Range: a range that is read is well formed, prints
// back to a text that reads the same, and the answer built from it is placed
// only within what the file holds.
#include "installer/download/ContentRange.h"
#include "installer/download/DownloadDecision.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    std::uint64_t onDisk;
    std::memcpy(&onDisk, data, 8);
    onDisk %= 1ULL << 40;
    const std::string text(reinterpret_cast<const char*>(data) + 8, size - 8);

    ContentRange r;
    if (parseContentRange(text, &r)) {
        if (r.first > r.last || r.last >= r.complete || r.complete > INT64_MAX)
            abort();
        const std::string again = "bytes " + std::to_string(r.first) + "-" +
                                  std::to_string(r.last) + "/" + std::to_string(r.complete);
        ContentRange back;
        if (!parseContentRange(again, &back) || back.first != r.first || back.last != r.last ||
            back.complete != r.complete)
            abort();
    }

    HttpAnswer answer;
    answer.status = 206;
    answer.hasRange = true;
    answer.range = text;
    const std::int64_t packageSize = static_cast<std::int64_t>(onDisk + 4096);
    const AnswerPlan plan = planAnswer(answer, onDisk, packageSize);
    if (plan.use == AnswerUse::Write) {
        // Written only where the file holds bytes, of the package's size.
        if (plan.start > onDisk || r.first != plan.start ||
            r.complete != static_cast<std::uint64_t>(packageSize))
            abort();
    }
    if (plan.use == AnswerUse::AskWhole && onDisk == 0)
        abort(); // nothing held: asking whole is the same request again
    std::uint64_t total = 0;
    if (parseUnsatisfiedRange(text, &total) && (total > INT64_MAX || parseContentRange(text, &r)))
        abort(); // one text is never both forms
    return 0;
}
