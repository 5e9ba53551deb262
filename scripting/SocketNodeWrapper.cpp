/*
 * Turns the node's notifications, delivered on the UI thread, into a connection state and a queue
 * of payloads that can be read later.
 */
#include "scripting/SocketNodeWrapper.h"

#include "toolkit/DevLog.h"

#include <new>

SocketNodeWrapper::SocketNodeWrapper() : TaviWidget("SocketNodeWrapper") {}

SocketNodeWrapper::~SocketNodeWrapper()
{
    // The node stays in the AutoReleasePool; closed, it never calls back.
    if (node)
        node->close();
}

void SocketNodeWrapper::onNotify(int type, const char* data, int len)
{
    switch (type) {
    case tavi::NOTIFY_CONNECTED:
        devLog("NOTIFY_CONNECTED\n");
        state = kConnected;
        break;
    case tavi::NOTIFY_CONNECT_FAILED:
        devLog("NOTIFY_CONNECT_FAILED\n");
        state = kConnectFailed;
        break;
    case tavi::NOTIFY_DISCONNECTED:
        devLog("NOTIFY_DISCONNECTED\n");
        break;
    case tavi::NOTIFY_PACKET:
        devLog("NOTIFY_PACKET\n");
        try {
            // The bytes are copied because data is valid only during this call; an empty frame
            // still adds an empty string.
            packets.emplace_back(data ? data : "", data && len > 0 ? static_cast<size_t>(len) : 0);
        } catch (const std::bad_alloc&) {
            devLog("NOTIFY_PACKET dropped: out of memory\n");
            // A dropped packet must give its cost back here, or it would count as unread: 100
            // bytes release 164.
            if (node)
                node->packetTaken(len);
        }
        break;
    default:
        break;
    }
}
