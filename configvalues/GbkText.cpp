#include "configvalues/GbkText.h"

namespace {

bool isLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool isTrail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

} // namespace

std::string escapeGbkTrailBytes(const char* data, std::size_t size)
{
    std::string out;
    out.reserve(size + size / 16);
    enum { Code, String, LineComment, BlockComment } state = Code;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        const unsigned char next = i + 1 < size ? static_cast<unsigned char>(data[i + 1]) : 0;
        out += static_cast<char>(c);
        switch (state) {
        case Code:
            if (c == '"')
                state = String;
            else if (c == '/' && next == '/')
                state = LineComment;
            else if (c == '/' && next == '*') {
                out += data[++i];
                state = BlockComment;
            }
            break;
        case String:
            if (c == '"') {
                state = Code;
            } else if (c == '\\' && i + 1 < size) {
                out += data[++i];
            } else if (isLead(c) && i + 1 < size && isTrail(next)) {
                ++i;
                out += next == '\\' ? std::string("\\\\") : std::string(1, static_cast<char>(next));
            }
            break;
        case LineComment:
            if (c == '\n' || c == '\r')
                state = Code;
            break;
        case BlockComment:
            if (c == '*' && next == '/') {
                out += data[++i];
                state = Code;
            }
            break;
        }
    }
    return out;
}

bool isGbkText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
            continue;
        if (!isLead(c) || i + 1 >= text.size() || !isTrail(static_cast<unsigned char>(text[i + 1])))
            return false;
        ++i;
    }
    return true;
}
