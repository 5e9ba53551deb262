// An independent reading of a Windows command line by the rules of the C
// runtime and CommandLineToArgvW for the arguments after the program:
// 2n backslashes and a quote give n backslashes and toggle quoting, 2n+1 and
// a quote give n backslashes and a literal quote, other backslashes are
// literal. The program (the first word) ends at its closing quote. With a
// lead-byte test, a double-byte character is one character, as the wide
// parser sees it after the ANSI conversion.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> referenceArgv(const std::string& line, bool (*isLead)(unsigned char) = nullptr)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    // The program.
    std::string program;
    if (i < n && line[i] == '"') {
        for (++i; i < n && line[i] != '"'; ++i)
            program += line[i];
        if (i < n)
            ++i;
    } else {
        for (; i < n && !blank(i); ++i)
            program += line[i];
    }
    args.push_back(program);
    for (;;) {
        while (i < n && blank(i))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(i))) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            if (isLead && isLead(c) && i + 1 < n) {
                arg += line[i];
                arg += line[i + 1];
                i += 2;
            } else if (c == '\\') {
                size_t count = 0;
                while (i < n && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
            } else if (c == '"') {
                quoted = !quoted;
                ++i;
            } else {
                arg += line[i];
                ++i;
            }
        }
        args.push_back(arg);
    }
    return args;
}
