// Shared by the screenshot demos: the event log that the driving script
// reads, and the stop file (or deadline) that ends a run.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace demo {

inline const char* logPath = nullptr;

inline void logLine(const std::string& line)
{
    if (FILE* f = std::fopen(logPath, "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class StopCheck {
public:
    StopCheck(const char* stopPath, ULONGLONG ms) : stopPath_(stopPath), deadline_(GetTickCount64() + ms) {}
    // The script asked for the end, or the run took too long.
    bool due() const
    {
        return GetFileAttributesA(stopPath_) != INVALID_FILE_ATTRIBUTES || GetTickCount64() > deadline_;
    }

private:
    const char* stopPath_;
    ULONGLONG deadline_;
};

} // namespace demo
