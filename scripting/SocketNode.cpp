#include "scripting/SocketNode.h"

#include "handles/KernelHandle.h"
#include "handles/SocketHandle.h"
#include "scripting/LuaLog.h"
#include "scripting/PacketFrame.h"
#include "scripting/Win32Mutex.h"
#include "toolkit/Event.h"
#include "toolkit/Timer.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <process.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {

namespace {

using Queue = std::deque<SocketNotification>;

// The worker threads look at their stop word this often while they wait on
// the network, so that a close or the process end never waits long for them.
constexpr DWORD kPollMs = 50;
constexpr DWORD kSenderIdleMs = 16;
// How often a receiver at the limit looks whether the UI thread has handed
// its packets on.
constexpr DWORD kHandOnWaitMs = 16;
// Far more than the update query ever waits for; a peer that keeps sending
// what nobody reads loses its connection instead of filling the memory.
// Each packet counts with what keeping it costs besides its payload, so that
// a stream of empty frames is bounded too.
constexpr size_t kUnreadLimit = 1 << 20;
constexpr size_t kPacketCost = 64;

enum ThreadState { kRunning = 0, kStopAsked = 1, kEndedByItself = 2 };

std::atomic<bool> processExiting{false};
std::atomic<SocketNode::Resolver> resolver{nullptr};
std::atomic<int> liveThreads{0};

// The connection's socket, shared by the receiver, the sender and the node.
// Any of them may shut it down; the handle is closed once, when the last
// holder lets go, so no thread can ever use a handle value that was already
// closed (and perhaps reused for another socket of the process).
class SharedSocket {
public:
    explicit SharedSocket(SocketHandle s) : socket_(std::move(s)) {}

    SOCKET get() const { return socket_.get(); }
    void shutdownBoth()
    {
        if (!shutDown_.exchange(true))
            shutdown(socket_.get(), SD_BOTH);
    }

private:
    const SocketHandle socket_;
    std::atomic<bool> shutDown_{false};
};
using SocketRef = std::shared_ptr<SharedSocket>;

// Each context is shared by the node and its thread; whichever lets go last
// frees it, so exactly one side does.
struct SendContext {
    Win32Mutex mutex; // guards the fields below
    Queue queue;      // NOTIFY_PACKET items only
    int state = kRunning;
    SocketRef socket; // null until the receiver hands it over, and after the sender ended
};

struct RecvContext {
    RecvContext(const char* h, int p, std::shared_ptr<SendContext> s) : host(h ? h : ""), port(p), send(std::move(s))
    {
    }
    const std::string host;
    const int port;
    Win32Mutex mutex; // guards the fields below
    Queue queue;
    size_t unread = 0; // cost of the packets queued or handed on and not yet taken
    int state = kRunning;
    SocketRef socket; // null until connected, and after the connection ended
    const std::shared_ptr<SendContext> send;
};

// printf into a malloc'd, NUL-terminated notification text of any length.
SocketNotification textNotification(int type, const char* format, ...)
{
    SocketNotification n;
    n.type = type;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int len = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (len >= 0) {
        n.data.reset(static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1)));
        if (n.data) {
            vsnprintf(n.data.get(), static_cast<size_t>(len) + 1, format, again);
            n.len = len;
        }
    }
    va_end(again);
    return n;
}

bool stopAsked(RecvContext& ctx)
{
    std::lock_guard<Win32Mutex> hold(ctx.mutex);
    return ctx.state == kStopAsked || processExiting;
}

bool stopAsked(SendContext& ctx)
{
    std::lock_guard<Win32Mutex> hold(ctx.mutex);
    return ctx.state == kStopAsked || processExiting;
}

// A failure of the receiver before or after connecting: one notification,
// then the thread has ended by itself (unless the node gave up on it first).
void endReceiver(RecvContext& ctx, SocketNotification failure)
{
    std::lock_guard<Win32Mutex> hold(ctx.mutex);
    ctx.socket.reset();
    if (ctx.state == kStopAsked)
        return;
    ctx.state = kEndedByItself;
    if (!processExiting)
        ctx.queue.push_back(std::move(failure));
}

bool systemResolve(const char* host, unsigned char address[4])
{
    const hostent* h = gethostbyname(host);
    if (!h || h->h_addrtype != AF_INET || h->h_length != 4 || !h->h_addr_list || !h->h_addr_list[0])
        return false;
    std::memcpy(address, h->h_addr_list[0], 4);
    return true;
}

bool resolveIPv4(const std::string& host, in_addr& out)
{
    if (host.empty()) // gethostbyname("") would answer with the local host
        return false;
    const SocketNode::Resolver resolve = resolver.load();
    unsigned char address[4];
    if (!(resolve ? resolve : systemResolve)(host.c_str(), address))
        return false;
    std::memcpy(&out, address, sizeof out);
    return true;
}

void setNonBlocking(SOCKET s)
{
    u_long on = 1;
    const int result = ioctlsocket(s, FIONBIO, &on);
    if (result != 0)
        printf("ioctlsocket failed with error: %ld\n", static_cast<long>(result));
}

int socketError(SOCKET s)
{
    int error = 0;
    int size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
        return WSAGetLastError();
    return error;
}

constexpr int kStopped = -1;

// 0 when connected, kStopped when the node gave up first, otherwise the
// Winsock error (WSAETIMEDOUT at the deadline, which the name resolution has
// already used its part of). The socket stays non-blocking: both threads wait
// with select in short slices.
int connectWithTimeout(RecvContext& ctx, SOCKET s, const sockaddr_in& address, ULONGLONG deadline)
{
    if (stopAsked(ctx))
        return kStopped;
    if (GetTickCount64() >= deadline)
        return WSAETIMEDOUT;
    setNonBlocking(s);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return 0;
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS)
        return error;
    for (;;) {
        if (stopAsked(ctx))
            return kStopped;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return WSAETIMEDOUT;
        const ULONGLONG slice = std::min<ULONGLONG>(kPollMs, deadline - now);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv{0, static_cast<long>(slice * 1000)};
        const int ready = select(0, nullptr, &writable, &failed, &tv);
        if (ready == SOCKET_ERROR)
            return WSAGetLastError();
        if (FD_ISSET(s, &failed)) {
            const int soError = socketError(s);
            return soError ? soError : WSAECONNREFUSED;
        }
        if (FD_ISSET(s, &writable))
            return socketError(s);
    }
}

// 1 ready, 0 not yet, SOCKET_ERROR on failure.
int waitFor(SOCKET s, bool forWriting)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{0, static_cast<long>(kPollMs * 1000)};
    return select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &tv);
}

// The socket connected to the peer and handed to the node, or null when the
// receiver has ended: its failure is queued, or the node gave up first.
// Name resolution and connecting share one deadline.
SocketRef connectToPeer(RecvContext& ctx, char (&ip)[16])
{
    const ULONGLONG deadline = GetTickCount64() + SocketNode::kConnectTimeoutMs;
    const std::string& host = ctx.host;
    SocketHandle raw(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!raw) {
        endReceiver(ctx, textNotification(NOTIFY_CONNECT_FAILED, "Create socket failed: errno = %d",
                                          WSAGetLastError()));
        return nullptr;
    }
    SocketRef socket = std::make_shared<SharedSocket>(std::move(raw));

    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!resolveIPv4(host, address.sin_addr)) {
        endReceiver(ctx, textNotification(NOTIFY_CONNECT_FAILED, "gethostbyname failed: addr = \"%s\"", host.c_str()));
        return nullptr;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.sin_addr);
    snprintf(ip, sizeof ip, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);

    // htons would quietly wrap a port out of range onto another one.
    int error = WSAEADDRNOTAVAIL;
    if (ctx.port >= 0 && ctx.port <= 65535) {
        address.sin_port = htons(static_cast<u_short>(ctx.port));
        error = connectWithTimeout(ctx, socket->get(), address, deadline);
    }
    if (error == kStopped)
        return nullptr; // the node gave up first, or the process ends
    if (error != 0) {
        endReceiver(ctx, textNotification(NOTIFY_CONNECT_FAILED, "connect failed: errono = %i, addr = \"%s\", ip = %s",
                                          error, host.c_str(), ip));
        return nullptr;
    }

    {
        std::lock_guard<Win32Mutex> hold(ctx.mutex);
        if (ctx.state == kStopAsked || processExiting) {
            socket->shutdownBoth();
            return nullptr;
        }
        ctx.socket = socket;
        SocketNotification connected;
        connected.type = NOTIFY_CONNECTED;
        ctx.queue.push_back(std::move(connected));
    }
    {
        // Only to a sender that still runs: one that has stopped would keep
        // the socket open in its context for the rest of the process.
        std::lock_guard<Win32Mutex> hold(ctx.send->mutex);
        if (ctx.send->state == kRunning)
            ctx.send->socket = socket;
    }
    return socket;
}

enum class Queued { All, OverLimit, Stopped };

// Moves the batch's packets to the node's queue. While the limit of unread
// packets is reached by packets the node has not handed on yet, it waits
// for them to be handed on (a busy UI thread is not a listener that keeps
// them); once it is reached by packets that the listener was given and
// kept, the packet and the rest are dropped.
Queued queuePackets(RecvContext& ctx, Queue& batch)
{
    Queued result = Queued::All;
    for (size_t next = 0; next < batch.size();) {
        {
            std::lock_guard<Win32Mutex> hold(ctx.mutex);
            if (ctx.state == kStopAsked || processExiting) {
                result = Queued::Stopped;
                break;
            }
            for (; next < batch.size(); ++next) {
                const size_t cost = static_cast<size_t>(batch[next].len) + kPacketCost;
                if (ctx.unread + cost > kUnreadLimit)
                    break;
                ctx.unread += cost;
                ctx.queue.push_back(std::move(batch[next]));
            }
            if (next < batch.size() && ctx.queue.empty()) {
                result = Queued::OverLimit;
                break;
            }
        }
        if (next < batch.size())
            Sleep(kHandOnWaitMs);
    }
    batch.clear();
    return result;
}

// Splits the stream into packets until the connection ends or the node
// gives up on it.
void receivePackets(RecvContext& ctx, SharedSocket& socket, const char* ip)
{
    PacketFrameReader reader;
    Queue batch;
    const auto lost = [&](int code) {
        socket.shutdownBoth();
        endReceiver(ctx, textNotification(NOTIFY_DISCONNECTED, "recv failed: errono = %i, addr = \"%s\", ip = %s",
                                          code, ctx.host.c_str(), ip));
    };
    const auto toBatch = [&](const char* payload, size_t len) {
        SocketNotification packet;
        packet.type = NOTIFY_PACKET;
        packet.data.reset(static_cast<char*>(std::malloc(len ? len : 1)));
        if (!packet.data)
            throw std::bad_alloc();
        std::memcpy(packet.data.get(), payload, len);
        packet.len = static_cast<int>(len);
        batch.push_back(std::move(packet));
    };
    for (;;) {
        if (stopAsked(ctx)) {
            socket.shutdownBoth(); // the peer sees the end also at process exit
            return;
        }
        const int ready = waitFor(socket.get(), false);
        if (ready == 0)
            continue;
        const int received = ready == SOCKET_ERROR
                                 ? SOCKET_ERROR
                                 : recv(socket.get(), reader.freeSpace(), static_cast<int>(reader.freeSize()), 0);
        if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (received <= 0) {
            lost(received == 0 ? 0 : WSAGetLastError());
            return;
        }
        // A frame announcing more than fits the buffer can never complete:
        // the stream ends here instead of waiting for bytes that cannot fit.
        const bool usable = reader.commit(static_cast<size_t>(received), toBatch);
        const Queued queued = queuePackets(ctx, batch);
        if (queued == Queued::Stopped) {
            socket.shutdownBoth();
            return;
        }
        if (queued == Queued::OverLimit || !usable) {
            lost(queued == Queued::All ? WSAEMSGSIZE : WSAENOBUFS);
            return;
        }
    }
}

void runReceiver(RecvContext& ctx)
{
    char ip[16] = "";
    const SocketRef socket = connectToPeer(ctx, ip);
    if (socket)
        receivePackets(ctx, *socket, ip);
}

// False when the connection failed; true when done or asked to stop.
bool sendAll(SendContext& ctx, SOCKET s, const char* data, int len)
{
    while (len > 0) {
        const int sent = ::send(s, data, len, 0);
        if (sent > 0) {
            data += sent;
            len -= sent;
            continue;
        }
        if (sent == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        do {
            if (stopAsked(ctx))
                return true;
        } while (waitFor(s, true) == 0);
    }
    return true;
}

void runSender(SendContext& ctx)
{
    for (;;) {
        Queue batch;
        SocketRef socket;
        {
            std::lock_guard<Win32Mutex> hold(ctx.mutex);
            if (ctx.state != kRunning || processExiting)
                break;
            if (ctx.socket && !ctx.queue.empty()) {
                batch.swap(ctx.queue);
                socket = ctx.socket;
            }
        }
        if (!socket) {
            Sleep(kSenderIdleMs);
            continue;
        }
        for (SocketNotification& item : batch) {
            if (!item.data || item.len <= 0)
                continue;
            if (!sendAll(ctx, socket->get(), item.data.get(), item.len)) {
                // Later data is dropped with the batch; the receiver notices
                // the broken connection and reports it.
                socket->shutdownBoth();
                std::lock_guard<Win32Mutex> hold(ctx.mutex);
                ctx.socket.reset();
                if (ctx.state == kRunning)
                    ctx.state = kEndedByItself;
                return;
            }
            if (stopAsked(ctx))
                break;
        }
    }
    std::lock_guard<Win32Mutex> hold(ctx.mutex);
    ctx.socket.reset();
    ctx.queue.clear();
}

// Worker threads are detached as far as the node is concerned: close never
// waits for them. At process exit, though, they are told to stop and given a
// moment to shut their connections down, so that none runs on while the
// runtime tears the process down.
class WorkerThreads {
public:
    static WorkerThreads& instance()
    {
        static WorkerThreads threads;
        return threads;
    }

    template <class Context, void (*Run)(Context&)>
    bool start(const std::shared_ptr<Context>& ctx)
    {
        auto* arg = new std::shared_ptr<Context>(ctx);
        ++liveThreads;
        const uintptr_t h = _beginthreadex(nullptr, 0, &entry<Context, Run>, arg, 0, nullptr);
        if (!h) {
            --liveThreads;
            delete arg;
            return false;
        }
        forgetEnded();
        handles_.emplace_back(reinterpret_cast<HANDLE>(h));
        return true;
    }

private:
    WorkerThreads() = default;
    ~WorkerThreads()
    {
        processExiting = true;
        const ULONGLONG deadline = GetTickCount64() + 1000;
        for (KernelHandle& h : handles_) {
            const ULONGLONG now = GetTickCount64();
            WaitForSingleObject(h.get(), now < deadline ? static_cast<DWORD>(deadline - now) : 0);
            h.reset();
        }
    }

    template <class Context, void (*Run)(Context&)>
    static unsigned __stdcall entry(void* arg)
    {
        std::shared_ptr<Context> ctx = std::move(*static_cast<std::shared_ptr<Context>*>(arg));
        delete static_cast<std::shared_ptr<Context>*>(arg);
        try {
            Run(*ctx);
        } catch (...) {
            endAfterFailure(*ctx);
        }
        ctx.reset();
        --liveThreads;
        return 0;
    }

    static void endAfterFailure(RecvContext& ctx) noexcept
    {
        // Out of memory: report what can be reported, so that a waiting
        // connect never waits for ever.
        try {
            std::lock_guard<Win32Mutex> hold(ctx.mutex);
            const bool wasConnected = static_cast<bool>(ctx.socket);
            if (ctx.socket)
                ctx.socket->shutdownBoth();
            ctx.socket.reset();
            if (ctx.state == kRunning) {
                ctx.state = kEndedByItself;
                SocketNotification n;
                n.type = wasConnected ? NOTIFY_DISCONNECTED : NOTIFY_CONNECT_FAILED;
                ctx.queue.push_back(std::move(n));
            }
        } catch (...) {
        }
    }
    static void endAfterFailure(SendContext& ctx) noexcept
    {
        std::lock_guard<Win32Mutex> hold(ctx.mutex);
        if (ctx.socket)
            ctx.socket->shutdownBoth();
        ctx.socket.reset();
        if (ctx.state == kRunning)
            ctx.state = kEndedByItself;
    }

    void forgetEnded()
    {
        for (auto h = handles_.begin(); h != handles_.end();)
            h = WaitForSingleObject(h->get(), 0) == WAIT_OBJECT_0 ? handles_.erase(h) : h + 1;
    }

    std::vector<KernelHandle> handles_; // touched on the UI thread only
};

bool winsockStarted = false;

} // namespace

class SocketNode::Impl : public EventListener {
public:
    explicit Impl(SocketNode* node) : owner(node)
    {
        timer.events().subscribe(this);
        if (!winsockStarted) {
            winsockStarted = true; // never retried, never cleaned up
            WSADATA data;
            if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
                LuaLogF("Init Windows Socket Failed");
        }
    }

    ~Impl() override
    {
        destroying = true;
        close();
        timer.events().removeAllListeners();
    }

    void onEvent(const char* source, const char* event, intptr_t, intptr_t) override
    {
        if (std::strcmp(source, "timer") == 0 && std::strcmp(event, "timeout") == 0)
            owner->update(100.0f);
    }

    void start(const char* host, int port)
    {
        send = std::make_shared<SendContext>();
        if (!WorkerThreads::instance().start<SendContext, runSender>(send))
            send->state = kEndedByItself; // what is queued stays until close
        recv = std::make_shared<RecvContext>(host, port, send);
        if (!WorkerThreads::instance().start<RecvContext, runReceiver>(recv)) {
            recv->state = kEndedByItself;
            recv->queue.push_back(textNotification(NOTIFY_CONNECT_FAILED, "Create thread failed: errno = %lu",
                                                   static_cast<unsigned long>(GetLastError())));
        }
        timer.start(100);
    }

    void update()
    {
        if (closed || !recv)
            return;
        bool receiverEnded = false;
        Queue batch;
        {
            std::lock_guard<Win32Mutex> hold(recv->mutex);
            receiverEnded = recv->state == kEndedByItself;
            batch.swap(recv->queue);
        }
        SocketNode* node = owner;
        node->retain(); // a listener may drop the last other reference
        for (const SocketNotification& n : batch) {
            // A listener that closed the node gets nothing more.
            if (listener)
                listener->onNotify(n.type, n.data.get(), n.len);
        }
        batch.clear();
        if (receiverEnded)
            close();
        node->release(); // may delete this Impl: nothing of it is touched after
    }

    void close()
    {
        if (closed)
            return;
        closed = true;
        listener = nullptr;
        timer.stop();
        if (recv) {
            std::lock_guard<Win32Mutex> hold(recv->mutex);
            if (recv->socket)
                recv->socket->shutdownBoth(); // the receiver lets go of it within 50 ms
            recv->socket.reset();
            if (recv->state == kRunning)
                recv->state = kStopAsked;
            recv->queue.clear();
        }
        recv.reset();
        if (send) {
            std::lock_guard<Win32Mutex> hold(send->mutex);
            if (send->state == kRunning)
                send->state = kStopAsked;
            send->queue.clear();
        }
        send.reset();
        if (!destroying)
            owner->autorelease();
    }

    SocketNode* owner;
    Timer timer{"timer"};
    std::shared_ptr<RecvContext> recv;
    std::shared_ptr<SendContext> send;
    bool closed = false;
    bool destroying = false;
    SocketNodeListener* listener = nullptr;
};

SocketNode::SocketNode() : TaviWidget("SocketNode"), impl_(new Impl(this)) {}

SocketNode::~SocketNode()
{
    impl_.reset();
}

SocketNode* SocketNode::create(const char* host, int port, SocketNodeListener* listener)
{
    std::unique_ptr<SocketNode> node(new SocketNode);
    node->impl_->listener = listener;
    node->impl_->start(host, port);
    node->autorelease();
    return node.release();
}

void SocketNode::send(const char* data, int len)
{
    Impl& impl = *impl_;
    if (impl.closed || !impl.send || !data || len <= 0)
        return;
    SocketNotification item;
    item.type = NOTIFY_PACKET;
    item.data.reset(static_cast<char*>(std::malloc(static_cast<size_t>(len))));
    if (!item.data)
        return;
    std::memcpy(item.data.get(), data, static_cast<size_t>(len));
    item.len = len;
    std::lock_guard<Win32Mutex> hold(impl.send->mutex);
    impl.send->queue.push_back(std::move(item));
}

void SocketNode::update(float)
{
    impl_->update();
}

void SocketNode::close()
{
    impl_->close();
}

void SocketNode::packetTaken(int len)
{
    Impl& impl = *impl_;
    if (impl.closed || !impl.recv || len < 0)
        return;
    const size_t cost = static_cast<size_t>(len) + kPacketCost;
    std::lock_guard<Win32Mutex> hold(impl.recv->mutex);
    impl.recv->unread -= std::min(impl.recv->unread, cost);
}

bool SocketNode::isClosed() const
{
    return impl_->closed;
}

void SocketNode::setResolver(Resolver r)
{
    resolver = r;
}

int SocketNode::runningThreads()
{
    return liveThreads;
}

} // namespace tavi
