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
};

enum class AnswerUse {
    Write,     // the body goes into the file from `start` on
    StartOver, // the answer is dropped, the file emptied, the package asked for whole
    Discard,   // the server holds another size: file and sidecar go, the download ends
    End,       // no body for us: the download ends, keeping what the file holds
};

struct AnswerPlan {
    AnswerUse use = AnswerUse::End;
    std::uint64_t start = 0;
};

// onDisk: the bytes the file holds, and the offset that a Range asked for
// when it is not 0; size: the package's size as announced.
AnswerPlan planAnswer(const HttpAnswer& answer, std::uint64_t onDisk, std::int64_t size);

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
// bytes only when the file grows past the most it has held, so that bytes
// fetched again after a start over or an overlapping range do not count.
struct AttemptState {
    explicit AttemptState(std::uint64_t onDisk = 0) : most(onDisk) {}
    std::uint64_t most;
    int idle = 0; // attempts in a row that brought nothing
};

const int kMaxIdleAttempts = 3;
const unsigned kFirstPauseMs = 1000;

// An attempt has ended: its body ended (failed false) or its connection,
// read or time-out failed (failed true). A body that ended cleanly and
// brought bytes is continued at once; otherwise the pause doubles with each
// attempt in a row that brought nothing: 1 s, 2 s, 4 s.
AttemptPlan afterAttempt(AttemptState& state, std::uint64_t onDisk, std::int64_t size, bool failed);
