// A WinHTTP session, connection or request, closed with WinHttpCloseHandle.
#pragma once

#include "handles/Holder.h"

#include <windows.h>
#include <winhttp.h>

struct WinHttpCloseTraits : ZeroIsEmpty {
    static void close(HINTERNET h) { WinHttpCloseHandle(h); }
};

using WinHttpHandle = Holder<HINTERNET, WinHttpCloseTraits>;
