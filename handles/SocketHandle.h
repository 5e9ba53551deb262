// A Winsock socket, closed with closesocket. INVALID_SOCKET is what a failed
// socket() gives; zero is what an empty holder holds (Winsock hands out
// kernel handle values, never zero), so both mean "no socket".
#pragma once

#include "handles/Holder.h"

#include <winsock2.h>

struct CloseSocketTraits {
    static bool valid(SOCKET s) { return s != 0 && s != INVALID_SOCKET; }
    static void close(SOCKET s) { closesocket(s); }
};

using SocketHandle = Holder<SOCKET, CloseSocketTraits>;
