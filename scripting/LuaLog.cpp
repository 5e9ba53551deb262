#include "scripting/LuaLog.h"

#include "platform/TextConversion.h"
#include "toolkit/DevLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void LuaLog(const char* text) noexcept
{
    // Called from inside Lua's C frames: nothing may escape from here.
    try {
        std::wstring line = L"[lua] " + utf8ToWide(text ? text : "");
        // The prefix keeps the line non-empty, so back() is valid even for null text.
        if (line.back() != L'\n')
            line += L'\n';
        devLogW(line.c_str());
    } catch (...) {
    }
}

void LuaLogF(const char* format, ...) noexcept
{
    char buffer[10240] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = '\0';
    LuaLog(buffer);
}
