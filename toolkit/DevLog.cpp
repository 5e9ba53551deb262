#include "toolkit/DevLog.h"

#include "handles/KernelHandle.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <mutex>
#include <vector>

namespace {

struct LogState {
    std::mutex lock;
    DevLogSink sink;
};

LogState& state()
{
    static LogState* s = new LogState; // lives through static destruction
    return *s;
}

void appendToFile(const std::string& utf8)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"ONDREL_LOG_FILE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    const KernelHandle f(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f)
        return;
    DWORD written = 0;
    WriteFile(f.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void deliver(const std::wstring& wide)
{
    std::string utf8 = wideToUtf8(wide.c_str());
    if (utf8.empty() || utf8.back() != '\n')
        utf8 += '\n';
    LogState& s = state();
    // The sink runs under this non-recursive mutex, so it must not log or replace the sink itself.
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.sink)
        s.sink(utf8);
    appendToFile(utf8);
}

} // namespace

void devLog(const char* line)
{
    if (!line)
        return;
    OutputDebugStringA(line);
    deliver(ansiToWide(line));
}

void devLogW(const wchar_t* line)
{
    if (!line)
        return;
    OutputDebugStringW(line);
    deliver(line);
}

void setDevLogSink(DevLogSink sink)
{
    LogState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.sink = std::move(sink);
}
