// One queued notification of a socket node: between its worker threads and
// the UI thread, and (as NOTIFY_PACKET) from the UI thread to the sender.
// The data block belongs to the notification and is freed with it.
#pragma once

#include <cstdlib>
#include <memory>

namespace tavi {

enum SocketNotificationType {
    NOTIFY_CONNECTED = 1,
    NOTIFY_CONNECT_FAILED = 2, // data: NUL-terminated failure text, len without the NUL
    NOTIFY_DISCONNECTED = 3,   // likewise
    NOTIFY_PACKET = 4,         // received: one frame's payload; sent: the bytes as given
};

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using MallocBlock = std::unique_ptr<char, FreeDeleter>;

struct SocketNotification {
    int type = 0;
    MallocBlock data; // malloc'd, or null
    int len = 0;      // bytes in data
};

} // namespace tavi
