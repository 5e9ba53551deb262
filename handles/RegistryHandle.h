// An open registry key, closed with RegCloseKey. The predefined roots
// (HKEY_LOCAL_MACHINE and the others) are never held.
#pragma once

#include "handles/Holder.h"

#include <windows.h>

struct RegCloseKeyTraits : ZeroIsEmpty {
    static void close(HKEY k) { RegCloseKey(k); }
};

using RegistryHandle = Holder<HKEY, RegCloseKeyTraits>;
