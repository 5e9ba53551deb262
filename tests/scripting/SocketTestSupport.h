// Shared pieces of the socket tests: the ports and the event log of the test
// peers that socket.sh starts (tests/scripting/socket_server.py), and frames
// built by hand.
#pragma once

#include "scripting/SocketNode.h"
#include "support/MessagePump.h"

#include <cstdlib>
#include <fstream>
#include <string>

inline int peerPort(const char* name)
{
    const std::string var = std::string("ONDREL_SOCK_") + name;
    const char* value = std::getenv(var.c_str());
    return value ? std::atoi(value) : 0;
}

inline int countPeerEvent(const std::string& line)
{
    const char* path = std::getenv("ONDREL_SOCK_LOG");
    std::ifstream in(path ? path : "");
    int count = 0;
    for (std::string l; std::getline(in, l);)
        count += l == line;
    return count;
}

// Waits until the peers have logged the line more often than before.
inline bool peerLogs(const std::string& line, int before, unsigned ms = 5000)
{
    return pumpUntil([&] { return countPeerEvent(line) > before; }, ms);
}

inline std::string frame(const std::string& payload)
{
    return std::string(1, static_cast<char>(payload.size() >> 8)) +
           std::string(1, static_cast<char>(payload.size() & 0xff)) + payload;
}

inline bool workersEnd(unsigned ms = 3000)
{
    return pumpUntil([] { return tavi::SocketNode::runningThreads() == 0; }, ms);
}
