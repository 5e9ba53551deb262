#include "scripting/ClientSocketModule.h"

#include "scripting/SocketDelayResumer.h"
#include "scripting/SocketNode.h"
#include "scripting/SocketNodeWrapper.h"
#include "scripting/UsleepDelay.h"

#include <lua.hpp>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>

// Lua errors are longjmp: the functions that can raise keep no object with a
// destructor in their frame; the C++ work happens in noexcept helpers.
namespace {

// The wrappers that connect handed out and close has not yet freed, so that
// a stale or made-up handle is an error and not a wild pointer.
std::set<SocketNodeWrapper*>& liveWrappers()
{
    static std::set<SocketNodeWrapper*> live;
    return live;
}

SocketNodeWrapper* findWrapper(lua_Integer handle) noexcept
{
    auto* wrapper = reinterpret_cast<SocketNodeWrapper*>(static_cast<intptr_t>(handle));
    return liveWrappers().count(wrapper) ? wrapper : nullptr;
}

SocketNodeWrapper* checkWrapper(lua_State* L, int arg)
{
    SocketNodeWrapper* wrapper = findWrapper(luaL_checkinteger(L, arg));
    if (!wrapper)
        luaL_argerror(L, arg, "invalid socket handle");
    return wrapper;
}

// Waits on the UI thread, without dispatching messages, until the receiver
// has reported, and never longer than the connect time-out: a resolver that
// does not answer in time fails like a refused connection.
lua_Integer connectWrapper(const char* host, lua_Integer port) noexcept
{
    try {
        std::unique_ptr<SocketNodeWrapper> wrapper(new SocketNodeWrapper);
        const int nodePort = port < 0 || port > 65535 ? -1 : static_cast<int>(port);
        const ULONGLONG deadline = GetTickCount64() + tavi::SocketNode::kConnectTimeoutMs;
        wrapper->node = tavi::SocketNode::create(host, nodePort, wrapper.get());
        while (wrapper->state == SocketNodeWrapper::kConnecting && !wrapper->node->isClosed()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                // The receiver may still sit in the resolver; closed, the
                // node ends it as soon as it comes back.
                wrapper->node->close();
                wrapper->onNotify(tavi::NOTIFY_CONNECT_FAILED, nullptr, 0);
                break;
            }
            Sleep(static_cast<DWORD>(std::min<ULONGLONG>(10, deadline - now)));
            wrapper->node->update(0.01f);
        }
        if (wrapper->state != SocketNodeWrapper::kConnected)
            return 0; // the node closed itself in the update that failed
        liveWrappers().insert(wrapper.get());
        return static_cast<lua_Integer>(reinterpret_cast<intptr_t>(wrapper.release()));
    } catch (...) {
        return 0;
    }
}

void takePacket(SocketNodeWrapper* wrapper) noexcept
{
    const size_t len = wrapper->packets.front().size();
    wrapper->packets.pop_front();
    wrapper->node->packetTaken(static_cast<int>(len));
}

void sendBytes(SocketNodeWrapper* wrapper, const char* data, size_t len) noexcept
{
    wrapper->node->send(data, static_cast<int>(len));
}

void closeWrapper(SocketNodeWrapper* wrapper) noexcept
{
    liveWrappers().erase(wrapper);
    delete wrapper;
}

void armResume(unsigned ms) noexcept
{
    try {
        SocketDelayResumer::resumeAfter(ms);
    } catch (...) {
    }
}

int socketConnect(lua_State* L)
{
    const char* host = luaL_checkstring(L, 1);
    const lua_Integer port = luaL_checkinteger(L, 2);
    lua_pushinteger(L, connectWrapper(host, port));
    return 1;
}

int socketRecv(lua_State* L)
{
    SocketNodeWrapper* wrapper = checkWrapper(L, 1);
    if (wrapper->packets.empty())
        return 0;
    // Pushed before it is taken out: a failed push leaves the packet queued.
    lua_pushlstring(L, wrapper->packets.front().data(), wrapper->packets.front().size());
    takePacket(wrapper);
    return 1;
}

int socketSend(lua_State* L)
{
    SocketNodeWrapper* wrapper = checkWrapper(L, 1);
    size_t len = 0;
    const char* data = luaL_checklstring(L, 2, &len);
    luaL_argcheck(L, len <= INT_MAX, 2, "data too long");
    sendBytes(wrapper, data, len);
    return 0;
}

int socketClose(lua_State* L)
{
    const lua_Integer handle = luaL_checkinteger(L, 1);
    if (handle == 0)
        return 0;
    SocketNodeWrapper* wrapper = checkWrapper(L, 1);
    closeWrapper(wrapper);
    return 0;
}

int socketUsleep(lua_State* L)
{
    armResume(usleepToMilliseconds(luaL_checknumber(L, 1)));
    return 0;
}

const luaL_Reg socketFunctions[] = {
    {"connect", socketConnect},
    {"recv", socketRecv},
    {"send", socketSend},
    {"close", socketClose},
    {"usleep", socketUsleep},
    {nullptr, nullptr},
};

} // namespace

extern "C" int luaopen_clientsocket(lua_State* L)
{
    luaL_newlib(L, socketFunctions);
    return 1;
}
