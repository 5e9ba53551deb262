#include "installer/download/ContentRange.h"

#include <cstdint>

namespace {

const std::uint64_t kMaxValue = static_cast<std::uint64_t>(INT64_MAX);

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits at `at`, at least one, within 63 bits.
bool readNumber(const std::string& text, std::size_t& at, std::uint64_t* value)
{
    if (at >= text.size() || !isDigit(text[at]))
        return false;
    std::uint64_t v = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        const unsigned digit = static_cast<unsigned>(text[at] - '0');
        if (v > (kMaxValue - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    *value = v;
    return true;
}

bool unitIsBytes(const std::string& text, std::size_t at)
{
    static const char kUnit[] = "bytes";
    if (text.size() - at < sizeof kUnit - 1)
        return false;
    for (std::size_t i = 0; i < sizeof kUnit - 1; ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kUnit[i])
            return false;
    }
    return true;
}

// Past "bytes " and its blanks; false when the text does not start so.
bool skipUnit(const std::string& text, std::size_t& at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (!unitIsBytes(text, at))
        return false;
    at += 5;
    if (at >= text.size() || text[at] != ' ')
        return false;
    while (at < text.size() && text[at] == ' ')
        ++at;
    return true;
}

bool atEnd(const std::string& text, std::size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at == text.size();
}

} // namespace

bool parseContentRange(const std::string& text, ContentRange* range)
{
    std::size_t at = 0;
    if (!skipUnit(text, at))
        return false;
    ContentRange r;
    if (!readNumber(text, at, &r.first) || at >= text.size() || text[at++] != '-' ||
        !readNumber(text, at, &r.last) || at >= text.size() || text[at++] != '/' ||
        !readNumber(text, at, &r.complete))
        return false;
    if (!atEnd(text, at) || r.last < r.first || r.last >= r.complete)
        return false;
    *range = r;
    return true;
}

bool parseUnsatisfiedRange(const std::string& text, std::uint64_t* complete)
{
    std::size_t at = 0;
    std::uint64_t value = 0;
    if (!skipUnit(text, at) || at >= text.size() || text[at++] != '*' || at >= text.size() ||
        text[at++] != '/' || !readNumber(text, at, &value) || !atEnd(text, at))
        return false;
    *complete = value;
    return true;
}
