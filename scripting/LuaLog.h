// Script output and script-host errors in the developer log, as wide lines
// "[lua] " plus the text. Safe from any thread; never fails.
#pragma once

#include <cstdio> // the printf flavour of this C library

// The text is UTF-8; a line feed is added when it has none.
void LuaLog(const char* text) noexcept;

// printf-style; the formatted text is cut to 10239 bytes.
void LuaLogF(const char* format, ...) noexcept
#if defined(__MINGW32__)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
