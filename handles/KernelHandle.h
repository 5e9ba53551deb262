// A kernel object's handle (file, process, thread, mutex), closed with
// CloseHandle. Both null and INVALID_HANDLE_VALUE mean "no handle".
#pragma once

#include "handles/Holder.h"

#include <windows.h>

struct CloseHandleTraits {
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};

using KernelHandle = Holder<HANDLE, CloseHandleTraits>;
