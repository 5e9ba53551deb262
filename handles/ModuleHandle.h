// A loaded module (also one loaded as a data file), freed with FreeLibrary.
#pragma once

#include "handles/Holder.h"

#include <windows.h>

struct FreeLibraryTraits : ZeroIsEmpty {
    static void close(HMODULE m) { FreeLibrary(m); }
};

using ModuleHandle = Holder<HMODULE, FreeLibraryTraits>;
