// The developer log: every line goes to the debugger output and, when the
// environment names a file in ONDREL_LOG_FILE, is appended there as UTF-8
// (Wine hides debugger output). Tests may also install an in-process sink.
#pragma once

#include <functional>
#include <string>

// Narrow lines are in the thread's ANSI code page.
void devLog(const char* line);
void devLogW(const wchar_t* line);

// Receives each line as UTF-8; null removes the sink.
using DevLogSink = std::function<void(const std::string& utf8Line)>;
void setDevLogSink(DevLogSink sink);
