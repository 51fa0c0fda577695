// Message handlers that close, remove and add connections while the layer is delivering to them.
#include "net_test_support.h"

#include "engine/net/net_message.h"
#include "engine/net/network.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using nettest::OpenClient;
using nettest::OpenServer;
using nettest::Pattern;
using nettest::PumpUntil;
using nettest::RecordingHandler;

constexpr int kTestType = 5;

// Records, then runs the test's reaction to a message that is not a connect message.
class ReactingHandler : public RecordingHandler {
public:
    std::function<void(int socketId, int value)> react;
    const NET_ADDRESS* peerOfThisCall = nullptr;

    void HandleMessage(int socketId, int messageLength, const uint8_t* message, const NET_ADDRESS* peer) override {
        RecordingHandler::HandleMessage(socketId, messageLength, message, peer);
        const NET_MESSAGE_HEADER header = ReadNetMessageHeader(message);
        peerOfThisCall = peer;
        if (header.type == kTestType && react) react(socketId, header.value);
    }
};

// A listening server and a network for its clients.
struct ServerAndClients {
    ReactingHandler serverHandler;
    RecordingHandler clientHandler;
    GNetwork server{{}, &serverHandler};
    GNetwork client{{}, &clientHandler};
    int port = 0;

    ServerAndClients() { OpenServer(server, &port); }
};

bool Contains(const GNetwork& network, const GNetSocketWindows* socket) {
    return std::any_of(network.connections.begin(), network.connections.end(),
                       [&](const auto& entry) { return entry->socket.get() == socket; });
}

// Queues the messages and sends them with one send, so they reach the peer together.
void SendTogether(GNetwork& network, GNetSocketWindows& socket, int count) {
    for (int value = 1; value <= count; ++value) {
        const auto payload = Pattern(40, static_cast<uint32_t>(value));
        const int total = GNetSocket::BuildMessage(static_cast<int>(payload.size()), network, value, kTestType,
                                                   payload.data());
        ASSERT_TRUE(socket.sendBuffer.Store(network.messageBuffer.data(), total));
    }
    ASSERT_EQ(socket.Send(), 0);
    ASSERT_EQ(socket.sendBuffer.Waiting(), 0);
}

size_t CountTestMessages(const RecordingHandler& handler) {
    return static_cast<size_t>(std::count_if(handler.delivered.begin(), handler.delivered.end(),
                                             [](const auto& d) { return d.type == kTestType; }));
}

TEST(NetHandlerReentry, ClosingTheDeliveringConnectionStopsItsDelivery) {
    struct Case {
        const char* name;
        bool remove;        // RemoveSocket, else Close on the socket
        bool windowEvent;   // delivered through HandleSocketEvent, else through PollSockets
    };
    for (const Case& test : {Case{"close, poll", false, false}, Case{"remove, poll", true, false},
                             Case{"close, event", false, true}, Case{"remove, event", true, true}}) {
        SCOPED_TRACE(test.name);
        ServerAndClients net;
        ReactingHandler& serverHandler = net.serverHandler;
        GNetwork& server = net.server;
        GNetwork& client = net.client;
        GNetSocketWindows* outgoing = OpenClient(client, net.port);
        ASSERT_TRUE(PumpUntil([&] { return !serverHandler.delivered.empty(); }, {&server, &client}));
        GNetSocketWindows* accepted = nettest::AcceptedSocket(server);
        ASSERT_NE(accepted, nullptr);

        int reactions = 0;
        int waitingBehindFirst = 0;
        serverHandler.react = [&](int, int) {
            ++reactions;
            waitingBehindFirst = accepted->receiveBuffer.Waiting();
            if (test.remove)
                EXPECT_TRUE(server.RemoveSocket(accepted));
            else
                accepted->Close();
            EXPECT_LT(accepted->handle, 0);  // closed at once, whatever happens to the entry
        };
        SendTogether(client, *outgoing, 5);
        const int handle = accepted->handle;
        if (test.windowEvent) {
            // The bytes are on loopback already; wait for the socket to be readable first.
            ASSERT_TRUE(PumpUntil([&] {
                pollfd p{handle, POLLIN, 0};
                return ::poll(&p, 1, 0) == 1;
            }, {}));
            server.HandleSocketEvent(handle, NET_EVENT_READ);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return reactions > 0; }, {&server}));
        }
        EXPECT_EQ(reactions, 1);
        EXPECT_EQ(waitingBehindFirst, 4 * (kNetHeaderSize + 40));  // the rest came in the same read
        EXPECT_EQ(CountTestMessages(serverHandler), 1u);
        if (test.remove) {
            EXPECT_FALSE(Contains(server, accepted));  // gone once the pass ended
        } else {
            EXPECT_EQ(accepted->receiveBuffer.Waiting(), 0);  // the rest was dropped
        }
        // The client sees the connection end; nothing more reaches the server's handler.
        ASSERT_TRUE(PumpUntil([&] { return outgoing->handle < 0; }, {&server, &client}));
        EXPECT_EQ(CountTestMessages(serverHandler), 1u);
        EXPECT_EQ(server.connections.size(), test.remove ? 1u : 2u);
    }
}

TEST(NetHandlerReentry, HandlerRemovesAnotherConnectionAndAddsOneDuringThePollPass) {
    ServerAndClients net;
    ReactingHandler& serverHandler = net.serverHandler;
    GNetwork& server = net.server;
    GNetwork& client = net.client;
    const int port = net.port;
    GNetSocketWindows* first = OpenClient(client, port);
    GNetSocketWindows* second = OpenClient(client, port);
    ASSERT_TRUE(PumpUntil([&] { return serverHandler.delivered.size() == 2; }, {&server, &client}));
    ASSERT_EQ(server.connections.size(), 3u);
    // Tell the two accepted connections apart.
    GNetSocketWindows* acceptedA = server.connections[1]->socket.get();
    GNetSocketWindows* acceptedB = server.connections[2]->socket.get();
    acceptedA->id = server.connections[1]->id = 10;
    acceptedB->id = server.connections[2]->id = 11;

    GNetSocketWindows* removed = nullptr;
    GNetSocketWindows* added = nullptr;
    serverHandler.react = [&](int socketId, int) {
        if (removed) return;
        removed = socketId == 10 ? acceptedB : acceptedA;
        EXPECT_TRUE(server.RemoveSocket(removed));
        EXPECT_FALSE(server.RemoveSocket(removed));
        // Enough additions to move the list's storage while the pass goes over it.
        for (int i = 0; i < 8; ++i) added = OpenClient(server, port);
    };
    // Both accepted connections become readable before the server polls again.
    SendTogether(client, *first, 3);
    SendTogether(client, *second, 3);
    ASSERT_TRUE(PumpUntil([&] {
        pollfd p[2] = {{acceptedA->handle, POLLIN, 0}, {acceptedB->handle, POLLIN, 0}};
        return ::poll(p, 2, 0) == 2 && (p[0].revents & POLLIN) && (p[1].revents & POLLIN);
    }, {}));
    server.PollSockets();
    ASSERT_NE(removed, nullptr);
    EXPECT_FALSE(Contains(server, removed));
    EXPECT_EQ(CountTestMessages(serverHandler), 3u);  // only the survivor's
    const int survivorId = removed == acceptedA ? 11 : 10;
    for (const auto& d : serverHandler.delivered)
        if (d.type == kTestType) {
            EXPECT_EQ(d.socketId, survivorId);
        }

    // The added sockets connect to the listener like any other, and the removed one's peer sees it end.
    GNetSocketWindows* removedPeer = removed == acceptedA ? first : second;
    ASSERT_TRUE(PumpUntil([&] { return serverHandler.delivered.size() == 2 + 8 + 3 && removedPeer->handle < 0; },
                          {&server, &client}));
    EXPECT_EQ(added->state, NET_SOCKET_CONNECTED);
    EXPECT_EQ(server.connections.size(), 1u + 1u + 8u + 8u);  // listener, survivor, added, their accepted
    // Outside a pass a removal takes the entry at once.
    EXPECT_TRUE(server.RemoveSocket(added));
    EXPECT_FALSE(Contains(server, added));
}

TEST(NetHandlerReentry, RemovingADatagramSocketDropsTheRestOfItsDatagram) {
    ReactingHandler handler;
    GNetwork network({}, &handler);
    auto socket = std::make_unique<GNetSocketWindows>();
    NET_ADDRESS local{"127.0.0.1", 0};
    ASSERT_TRUE(socket->Open(0, NET_EVENT_READ | NET_EVENT_WRITE, &local));
    GNetSocketWindows* receiving = network.AddSocket(std::move(socket), 20);
    int peerPort = 0;
    handler.react = [&](int, int) {
        EXPECT_TRUE(network.RemoveSocket(receiving));
        // The peer address stays valid for the rest of the call.
        ASSERT_NE(handler.peerOfThisCall, nullptr);
        peerPort = handler.peerOfThisCall->port;
    };

    // Two messages in one datagram, from a plain socket.
    std::vector<uint8_t> datagram;
    for (int value : {1, 2}) {
        const auto m = nettest::MakeMessage(value, kTestType, Pattern(8, static_cast<uint32_t>(value)));
        datagram.insert(datagram.end(), m.begin(), m.end());
    }
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    ASSERT_TRUE(kl::ToSocketAddress(kl::GetBoundAddress(receiving->handle), &to, false));
    ASSERT_EQ(::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(datagram.size()));
    const int senderPort = kl::GetBoundAddress(sender).port;
    ::close(sender);
    ASSERT_TRUE(PumpUntil([&] { return !handler.delivered.empty(); }, {&network}));
    network.PollSockets();
    ASSERT_EQ(handler.delivered.size(), 1u);
    EXPECT_EQ(handler.delivered[0].value, 1);
    EXPECT_EQ(peerPort, senderPort);
    EXPECT_TRUE(network.connections.empty());
}

}  // namespace
