// Our layer on both ends, over 127.0.0.1 only, on ports the system picks.
#include "net_test_support.h"

#include "engine/net/net_address.h"
#include "engine/net/network.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace {

using nettest::AcceptedSocket;
using nettest::OpenClient;
using nettest::OpenServer;
using nettest::Pattern;
using nettest::PumpUntil;
using nettest::RecordingHandler;

// The two ids differ so that the sender bytes of a received message show which end sent it.
// SenderBytes spreads each word lowest byte first, so 1 becomes 01 00 00 00.
constexpr std::array<uint32_t, 4> kServerId{0x53525652u, 1, 2, 3};
constexpr std::array<uint32_t, 4> kClientId{0x544E4C43u, 4, 5, 6};

// The handlers are declared before the networks because each network is given a pointer to its
// handler while it is built; destruction runs in reverse, so the networks go first. The two socket
// pointers are borrowed: the networks own the sockets.
struct Connected {
    RecordingHandler serverHandler, clientHandler;
    GNetwork server{kServerId, &serverHandler};
    GNetwork client{kClientId, &clientHandler};
    GNetSocketWindows* listener = nullptr;
    GNetSocketWindows* outgoing = nullptr;

    // Connects and waits until the client's connect message has reached the server.
    bool Connect(int sendBufferSize = 0) {
        int port = 0;
        listener = OpenServer(server, &port);
        outgoing = OpenClient(client, port, sendBufferSize);
        // Both ends have to be polled, the server to accept and the client to finish connecting.
        // The connect message stays in the server's record as delivered[0], so a test's own
        // messages start at index 1 there.
        return PumpUntil([&] { return !serverHandler.delivered.empty(); }, {&server, &client});
    }
    // Null until the server has accepted, so use it after Connect has returned true.
    GNetSocketWindows* Accepted() { return AcceptedSocket(server); }
};

TEST(NetLoopback, ConnectIsReportedOnBothEnds) {
    RecordingHandler serverHandler, clientHandler;
    GNetwork server(kServerId, &serverHandler);
    GNetwork client(kClientId, &clientHandler);
    int port = 0;
    GNetSocketWindows* listener = OpenServer(server, &port);
    EXPECT_EQ(listener->state, NET_SOCKET_LISTENING);
    GNetSocketWindows* outgoing = OpenClient(client, port);
    // Nothing has been polled yet, so the connect event is still to be handled and the state
    // cannot have moved on.
    EXPECT_EQ(outgoing->state, NET_SOCKET_CONNECTING);

    // Both network objects are main-loop handlers: a loop pass polls them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // RunLoopHandlers takes the place of PumpUntil here, so the test also fails if the networks
    // are not registered with the main loop. On a timeout the loop just ends and the checks below
    // report it.
    while (serverHandler.delivered.empty() && std::chrono::steady_clock::now() < deadline) {
        RunLoopHandlers();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The server end: the accept event added the connection with id -3 ...
    ASSERT_EQ(server.connections.size(), 2u);
    // Entry 0 is the listener that OpenServer added.
    EXPECT_EQ(server.connections[1]->id, kNetAcceptedId);
    EXPECT_EQ(server.connections[1]->socket->id, kNetAcceptedId);
    EXPECT_EQ(server.connections[1]->socket->state, NET_SOCKET_CONNECTED);
    // ... and the client end's connect event sent the connect message.
    EXPECT_EQ(outgoing->state, NET_SOCKET_CONNECTED);
    // The connect message has left the buffer completely; with no payload it is just the 28-byte
    // header.
    EXPECT_EQ(outgoing->sendBuffer.Waiting(), 0);
    ASSERT_EQ(serverHandler.delivered.size(), 1u);
    const auto& hello = serverHandler.delivered[0];
    EXPECT_EQ(hello.type, kNetConnectType);
    EXPECT_EQ(hello.value, kNetConnectValue);
    EXPECT_TRUE(hello.payload.empty());
    EXPECT_EQ(hello.socketId, kNetAcceptedId);
    EXPECT_EQ(hello.sender, nettest::SenderBytes(kClientId));
}

struct RandomMessage {
    int value;
    int type;
    std::vector<uint8_t> payload;
};

// The fixed seed makes runs repeatable. Types run from 0 to 19 and payloads from 0 to 2999 bytes,
// so empty ones can occur, and values may be negative. The two draws in the Pattern call may be
// evaluated in either order, which does no harm because the list that is sent is also the list
// compared against.
std::vector<RandomMessage> RandomMessages(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<RandomMessage> out;
    for (int i = 0; i < count; ++i) {
        RandomMessage m;
        m.value = static_cast<int>(random());
        m.type = static_cast<int>(random() % 20);
        m.payload = Pattern(random() % 3000, static_cast<uint32_t>(random()));
        out.push_back(std::move(m));
    }
    return out;
}

// Skips the first entries of the record, such as the connect message, and compares the rest one by
// one. The size check comes first because it keeps the indexing in range. A failed ASSERT leaves
// only this helper, not the test that called it.
void ExpectArrivedInOrder(const std::vector<nettest::Delivered>& delivered, size_t first,
                          const std::vector<RandomMessage>& sent) {
    ASSERT_EQ(delivered.size(), first + sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& d = delivered[first + i];
        ASSERT_EQ(d.value, sent[i].value);
        ASSERT_EQ(d.type, sent[i].type);
        ASSERT_EQ(d.payload, sent[i].payload);
    }
}

TEST(NetLoopback, ThousandRandomMessagesArriveInOrderBothWays) {
    Connected c;
    ASSERT_TRUE(c.Connect());
    GNetSocketWindows* accepted = c.Accepted();
    ASSERT_NE(accepted, nullptr);
    const auto up = RandomMessages(1000, 2024);
    const auto down = RandomMessages(1000, 77);
    // Both directions are queued in full before either end is polled again, so whatever the
    // sockets do not take at once has to wait in the send buffers.
    for (const auto& m : up)
        ASSERT_TRUE(c.client.SendMessage(*c.outgoing, m.value, m.type, m.payload.data(), static_cast<int>(m.payload.size())));
    for (const auto& m : down)
        ASSERT_TRUE(c.server.SendMessage(*accepted, m.value, m.type, m.payload.data(), static_cast<int>(m.payload.size())));
    // The server's count is one higher because of the connect message: 1 + 1000.
    ASSERT_TRUE(PumpUntil([&] { return c.serverHandler.delivered.size() == 1001 && c.clientHandler.delivered.size() == 1000; },
                          {&c.server, &c.client}));
    ExpectArrivedInOrder(c.serverHandler.delivered, 1, up);
    ExpectArrivedInOrder(c.clientHandler.delivered, 0, down);
    // The handler records no sender for service messages, so those are passed over.
    for (const auto& d : c.clientHandler.delivered)
        if (!d.service) {
            ASSERT_EQ(d.sender, nettest::SenderBytes(kServerId));
        }
}

TEST(NetLoopback, SmallSendBufferResumesOnWriteEvents) {
    Connected c;
    // The small SO_SNDBUF is set before connecting, so that the 1 MiB message below cannot go out
    // in one send.
    ASSERT_TRUE(c.Connect(4096));
    const auto big = Pattern(1024 * 1024, 5);
    const auto small = Pattern(17, 6);
    ASSERT_TRUE(c.client.SendMessage(*c.outgoing, 1, 2, big.data(), static_cast<int>(big.size())));
    // The socket took only part of it; the rest waits for write events.
    const int waitingAfterFirstSend = c.outgoing->sendBuffer.Waiting();
    EXPECT_GT(waitingAfterFirstSend, 0);
    // The whole message is 28 + 1048576 = 1048604 bytes; fewer waiting means that the socket took
    // at least one.
    EXPECT_LT(waitingAfterFirstSend, 28 + 1024 * 1024);
    // Queued while bytes wait: appended, the waiting bytes untouched.
    ASSERT_TRUE(c.client.SendMessage(*c.outgoing, 3, 4, small.data(), static_cast<int>(small.size())));
    // Three messages: the connect message, the big one and the small one, in that order.
    ASSERT_TRUE(PumpUntil([&] { return c.serverHandler.delivered.size() == 3; }, {&c.server, &c.client}));
    EXPECT_EQ(c.serverHandler.delivered[1].payload, big);
    EXPECT_EQ(c.serverHandler.delivered[2].value, 3);
    EXPECT_EQ(c.serverHandler.delivered[2].payload, small);
    EXPECT_EQ(c.outgoing->sendBuffer.Waiting(), 0);
}

// Opens with 0 as first argument, where the stream sockets here pass 1, and with port 0, so the
// caller must ask for the real port afterwards. The network takes ownership; the returned pointer
// is borrowed.
GNetSocketWindows* OpenDatagram(GNetwork& network, int id) {
    auto socket = std::make_unique<GNetSocketWindows>();
    NET_ADDRESS local{"127.0.0.1", 0};
    // A datagram socket opened with an address binds and does not try to listen.
    EXPECT_TRUE(socket->Open(0, NET_EVENT_READ | NET_EVENT_WRITE | NET_EVENT_CLOSE, &local));
    EXPECT_NE(socket->peerAddress, nullptr);
    return network.AddSocket(std::move(socket), id);
}

TEST(NetLoopback, DatagramsBetweenTwoLoopbackSockets) {
    RecordingHandler handlerA, handlerB;
    GNetwork a(kServerId, &handlerA), b(kClientId, &handlerB);
    GNetSocketWindows* socketA = OpenDatagram(a, 10);
    GNetSocketWindows* socketB = OpenDatagram(b, 11);
    // Both sockets were opened with port 0, so the ports the system chose have to be read back
    // before either end can be addressed.
    const NET_ADDRESS addressA = kl::GetBoundAddress(socketA->handle);
    const NET_ADDRESS addressB = kl::GetBoundAddress(socketB->handle);
    *socketA->peerAddress = addressB;

    // The temporary vector lives until the end of the statement, so its pointer stays valid
    // throughout the call.
    ASSERT_TRUE(a.SendMessage(*socketA, 1, 5, Pattern(100, 1).data(), 100));
    ASSERT_TRUE(a.SendMessage(*socketA, 2, kNetServiceType, Pattern(3, 2).data(), 3));
    // A null payload is accepted with length 0; the datagram then carries the header alone.
    ASSERT_TRUE(a.SendMessage(*socketA, 3, 6, nullptr, 0));
    // The checks by index below rely on the datagrams arriving in the order they were sent.
    ASSERT_TRUE(PumpUntil([&] { return handlerB.delivered.size() == 3; }, {&a, &b}));
    EXPECT_EQ(handlerB.delivered[0].payload, Pattern(100, 1));
    // This is the id b gave its own receiving socket, not the sender's 10.
    EXPECT_EQ(handlerB.delivered[0].socketId, 11);
    ASSERT_TRUE(handlerB.delivered[0].hadPeer);
    EXPECT_EQ(handlerB.delivered[0].peer.text.view(), "127.0.0.1");
    EXPECT_EQ(handlerB.delivered[0].peer.port, addressA.port);
    EXPECT_TRUE(handlerB.delivered[1].service);
    EXPECT_EQ(handlerB.delivered[2].value, 3);

    // The sender became b's peer address, so the answer goes back to a.
    ASSERT_TRUE(b.SendMessage(*socketB, 9, 8, Pattern(50, 9).data(), 50));
    ASSERT_TRUE(PumpUntil([&] { return handlerA.delivered.size() == 1; }, {&a, &b}));
    EXPECT_EQ(handlerA.delivered[0].payload, Pattern(50, 9));
    EXPECT_EQ(handlerA.delivered[0].peer.port, addressB.port);
}

TEST(NetLoopback, OnlyServersListenAndAClientMayBindFirst) {
    RecordingHandler serverHandler, clientHandler;
    GNetwork server(kServerId, &serverHandler), client(kClientId, &clientHandler);
    int port = 0;
    GNetSocketWindows* listener = OpenServer(server, &port);
    EXPECT_FALSE(listener->Connect(NET_ADDRESS{"127.0.0.1", port}));  // a server does not connect

    auto bound = std::make_unique<GNetSocketWindows>();
    NET_ADDRESS local{"127.0.0.1", 0};
    // Unlike OpenServer's, this event mask leaves out accept, and the socket ends up bound but
    // idle instead of listening.
    ASSERT_TRUE(bound->Open(1, NET_EVENT_CONNECT | NET_EVENT_READ | NET_EVENT_WRITE, &local));
    EXPECT_EQ(bound->state, NET_SOCKET_IDLE);
    // Read before connecting, to be compared at the end with the port the server sees.
    const int localPort = kl::GetBoundAddress(bound->handle).port;
    EXPECT_GT(localPort, 0);
    ASSERT_TRUE(bound->Connect(NET_ADDRESS{"127.0.0.1", port}));
    client.AddSocket(std::move(bound), 2);
    // The one message is the connect message, so by then the server has accepted.
    ASSERT_TRUE(PumpUntil([&] { return serverHandler.delivered.size() == 1; }, {&server, &client}));
    GNetSocketWindows* accepted = AcceptedSocket(server);
    ASSERT_NE(accepted, nullptr);
    sockaddr_in peer{};
    // getpeername reads this as the room available and writes back the size used, so it must be
    // set beforehand.
    socklen_t size = sizeof peer;
    ASSERT_EQ(getpeername(accepted->handle, reinterpret_cast<sockaddr*>(&peer), &size), 0);
    EXPECT_EQ(ntohs(peer.sin_port), localPort);
}

TEST(NetLoopback, RefusedConnectionEndsWithTheSocketClosed) {
    // A bound socket that never listens holds the port, so nothing answers there.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // The port stays zero from the initialiser, which lets bind pick a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    const int port = kl::GetBoundAddress(holder).port;

    RecordingHandler handler;
    GNetwork client(kClientId, &handler);
    GNetSocketWindows* outgoing = OpenClient(client, port);
    // A negative handle marks the socket as closed. Reading through the pointer still works
    // because the network keeps this socket in its list.
    EXPECT_TRUE(PumpUntil([&] { return outgoing->handle < 0; }, {&client}));
    EXPECT_TRUE(handler.delivered.empty());
    // The owner hears of it; its own socket stays in the list, holding nothing.
    ASSERT_EQ(handler.closed.size(), 1u);
    // OpenClient adds its socket with id 2.
    EXPECT_EQ(handler.closed[0].socketId, 2);
    EXPECT_EQ(handler.closed[0].socket, outgoing);
    EXPECT_EQ(client.connections.size(), 1u);
    EXPECT_EQ(client.BufferBytes(), 0u);
    // Held open until here so that no other program could take the port and answer during the
    // test.
    close(holder);
}

TEST(NetLoopback, ConnectRefusesAnythingButADottedAddress) {
    GNetSocketWindows socket;
    // Without an address the socket is opened but not bound, and it stays idle until a Connect
    // succeeds.
    ASSERT_TRUE(socket.Open(1, NET_EVENT_ALL & ~NET_EVENT_ACCEPT, nullptr));
    for (const char* text : {"", "localhost", "127.0.0", "1.2.3.4.5"}) EXPECT_FALSE(socket.Connect(NET_ADDRESS{text, 9}));
    // A refused address must leave the state as it was.
    EXPECT_EQ(socket.state, NET_SOCKET_IDLE);
}

TEST(NetLoopback, EventsForAHandleNoSocketHasChangeNothing) {
    RecordingHandler handler;
    GNetwork network(kServerId, &handler);
    // Besides the named events this tries no bits at all (0) and every bit at once (-1). The calls
    // go straight to the event handler, without a poll.
    for (int event : {NET_EVENT_ACCEPT, NET_EVENT_CONNECT, NET_EVENT_CLOSE, NET_EVENT_READ, NET_EVENT_WRITE, 0, -1})
        network.HandleSocketEvent(-1, event);
    network.PollSockets();
    EXPECT_TRUE(network.connections.empty());
    EXPECT_TRUE(handler.delivered.empty());
}

}  // namespace
