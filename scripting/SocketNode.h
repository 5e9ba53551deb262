// The installer's TCP client connection. A receiver thread resolves the
// host, connects and splits the stream into PacketFrame payloads; a sender
// thread writes queued bytes unchanged. Both hand their results over through
// queues that a 100 ms timer drains on the UI thread, which then calls the
// one listener. The UI thread never waits on the network.
#pragma once

#include "scripting/SocketNotification.h"
#include "toolkit/TaviWidget.h"

#include <memory>

namespace tavi {

class SocketNodeListener {
public:
    // On the UI thread, for each notification in queue order; data is valid
    // only during the call. Never called once the node is closed.
    virtual void onNotify(int type, const char* data, int len) = 0;

protected:
    ~SocketNodeListener() = default;
};

class SocketNode : public TaviWidget {
public:
    // Starts connecting in the background and returns at once. The node is
    // handed to the AutoReleasePool (reference count 1) and lives until the
    // process ends. A port outside 0-65535 fails to connect.
    static SocketNode* create(const char* host, int port, SocketNodeListener* listener);
    // Name resolution and connection attempt together end within this time.
    static constexpr unsigned kConnectTimeoutMs = 3000;
    // Turns a host name into an IPv4 address (network order). Tests put a
    // stand-in here, since the system's resolver cannot be made to hang;
    // null restores gethostbyname. Set it before nodes are created.
    using Resolver = bool (*)(const char* host, unsigned char address[4]);
    static void setResolver(Resolver resolver);
    ~SocketNode() override;

    // Queues a copy of the bytes for the sender; they go out unframed once the
    // connection exists. Does nothing on a closed node.
    void send(const char* data, int len);
    // The listener has handed a delivered packet of len bytes on (or dropped
    // it). Until then it counts against the connection's limit of unread
    // packets (1 MiB, payloads and a little for each packet): a peer that
    // sends past the limit loses the connection, reported as
    // NOTIFY_DISCONNECTED.
    void packetTaken(int len);
    // Delivers what the threads queued; the node closes itself when the
    // receiver has ended. The argument is not used.
    virtual void update(float elapsed);
    // Ends the connection and the threads without waiting for them; the
    // listener is forgotten. Only the first call has an effect.
    void close();
    bool isClosed() const;

    // Worker threads of all nodes that have not ended yet (for tests).
    static int runningThreads();

    class Impl;

private:
    SocketNode();

    std::unique_ptr<Impl> impl_;
};

} // namespace tavi
