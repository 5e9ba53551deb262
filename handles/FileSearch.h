// A search of a folder's entries (FindFirstFileW), ended with FindClose.
// Both null and INVALID_HANDLE_VALUE mean "no search".
#pragma once

#include "handles/Holder.h"

#include <windows.h>

struct FindCloseTraits {
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};

using FileSearch = Holder<HANDLE, FindCloseTraits>;
