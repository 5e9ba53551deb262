// The script side of one "clientsocket" connection: listens to its node and
// keeps the received payloads until the script takes them. Owned by the
// script's handle; closing the handle deletes it, which closes the node.
#pragma once

#include "scripting/SocketNode.h"
#include "toolkit/TaviWidget.h"

#include <deque>
#include <string>

class SocketNodeWrapper : public TaviWidget, public tavi::SocketNodeListener {
public:
    enum State { kConnecting = 0, kConnected = 1, kConnectFailed = 2 };

    SocketNodeWrapper();
    ~SocketNodeWrapper() override;

    // Logs the notification's name; connected and failed set the state, a
    // packet is kept. A lost connection leaves the state at connected.
    void onNotify(int type, const char* data, int len) override;

    tavi::SocketNode* node = nullptr;
    int state = kConnecting;
    std::deque<std::string> packets; // oldest first
};
