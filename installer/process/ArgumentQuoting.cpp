#include "installer/process/ArgumentQuoting.h"

namespace {

bool needsQuotes(const std::string& arg)
{
    return arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string::npos;
}

} // namespace

std::string quoteArgument(const std::string& arg, bool always, LeadBytePredicate isLeadByte)
{
    if (!always && !needsQuotes(arg))
        return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (size_t i = 0; i < arg.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(arg[i]);
        if (isLeadByte && isLeadByte(c) && i + 1 < arg.size()) {
            out.append(backslashes, '\\');
            backslashes = 0;
            out += arg[i];
            out += arg[++i];
        } else if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
            backslashes = 0;
            out += '"';
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
            out += arg[i];
        }
    }
    out.append(backslashes * 2, '\\'); // before the closing quote
    out += '"';
    return out;
}
