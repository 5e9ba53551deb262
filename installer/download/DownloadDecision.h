// What the download does with each answer and after each attempt; free of
// Windows, so that the rules are tested as tables.
#pragma once

#include <cstdint>
#include <string>

// What an answer's status line and headers said.
struct HttpAnswer {
    int status = 0;
    bool hasLength = false;
    std::uint64_t length = 0; // Content-Length
    bool hasRange = false;
    std::string range; // Content-Range, as sent
    bool hasLocation = false;
    int retryAfterSeconds = -1; // Retry-After in seconds; -1: none or a date
};

enum class AnswerUse {
    Write,      // the body goes into the file from `start` on
    AskWhole,   // the answer is dropped; the package is asked for without a range
    Discard,    // the server shows another package: file and sidecar go, the download ends
    NotPackage, // not the package (an error or login page): the download ends, the part stays
    Retry,      // a busy server: a failed attempt, continued after at least waitMs
    Redirect,   // a redirect that WinHTTP left to us: asked for where Location points
};

struct AnswerPlan {
    AnswerUse use = AnswerUse::NotPackage;
    std::uint64_t start = 0;
    unsigned waitMs = 0;
};

// The longest Retry-After that is waited for.
const unsigned kMaxRetryAfterMs = 30000;

// onDisk: the bytes the file holds; size: the package's size as announced.
// A body is only ever appended: what it brings before the file's end is
// skipped, so no answer overwrites what the file holds.
AnswerPlan planAnswer(const HttpAnswer& answer, std::uint64_t onDisk, std::int64_t size);

// A Content-Length value: decimal digits only (blanks around them), within
// 63 bits; false for anything else, which counts as no length.
bool parseContentLength(const std::string& text, std::uint64_t* value);

// Retry-After as delta seconds; -1 for anything else (an HTTP date among them).
int parseRetryAfter(const std::string& text);

enum class BodyEnd {
    Complete,   // the answer had the package's size
    Cut,        // Wine's WinHTTP ended it at 2^31 - 1 bytes: the rest is asked for
    NotPackage, // another size than announced
};

// Wine's WinHTTP ends every body after this many bytes without an error.
const std::uint64_t kWineBodyCut = 2147483647;

// A body that came without Content-Length has ended cleanly; bodyEnd: where
// in the whole file it ended; received: the bytes this answer brought.
BodyEnd judgeUnannouncedEnd(std::uint64_t bodyEnd, std::uint64_t received, std::int64_t size);

enum class AttemptNext {
    Complete, // the file holds the package's size
    Continue, // ask for the rest after pauseMs
    GiveUp,   // too many attempts in a row brought nothing
};

struct AttemptPlan {
    AttemptNext next = AttemptNext::GiveUp;
    unsigned pauseMs = 0;
};

// Carried from attempt to attempt of one download. An attempt brings new
// bytes only when the file grows past the most it has held.
struct AttemptState {
    explicit AttemptState(std::uint64_t onDisk = 0) : most(onDisk) {}
    std::uint64_t most;
    int idle = 0; // attempts in a row that brought nothing
};

const int kMaxIdleAttempts = 3;
const unsigned kFirstPauseMs = 1000;

// An attempt has ended: its body ended (failed false) or its connection,
// read or time-out failed, or the server was busy (failed true). A body that
// ended cleanly and brought bytes is continued at once; one that broke off
// after bringing bytes after 1 s; after the first attempt in a row that
// brought nothing 2 s, after the second 4 s, and the third ends the
// download. atLeastMs (a busy server's Retry-After) lengthens the pause.
AttemptPlan afterAttempt(AttemptState& state, std::uint64_t onDisk, std::int64_t size, bool failed,
                         unsigned atLeastMs = 0);

// Redirects followed in a row before an answer that is none; more end the
// download.
const int kMaxRedirects = 10;
