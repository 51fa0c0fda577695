// Connections that end keep no memory: their buffers are freed, their owner hears of it, and the
// server drops the accepted ones. Over 127.0.0.1 only, on ports the system picks.
#include "net_test_support.h"

#include "engine/net/net_message.h"
#include "engine/net/network.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using nettest::AcceptedSocket;
using nettest::MakeMessage;
using nettest::OpenClient;
using nettest::OpenServer;
using nettest::Pattern;
using nettest::PumpUntil;
using nettest::RecordingHandler;

// Goes by the id on the list entry, so a listener added under another id, such as the 1 given to
// AddSocket below, is not counted.
size_t CountAccepted(const GNetwork& network) {
    return static_cast<size_t>(std::count_if(network.connections.begin(), network.connections.end(),
                                             [](const auto& entry) { return entry->id == kNetAcceptedId; }));
}

TEST(NetDeadConnection, ThousandConnectAndCloseCyclesLeaveNothingBehind) {
    struct Case {
        const char* name;
        int serverEvents;  // without the read event the hang-up arrives as the close event itself
    };
    for (const Case& test : {Case{"read and close", NET_EVENT_ALL}, Case{"close only", NET_EVENT_ALL & ~NET_EVENT_READ}}) {
        SCOPED_TRACE(test.name);
        RecordingHandler serverHandler, clientHandler;
        GNetwork server({}, &serverHandler);
        GNetwork client({}, &clientHandler);
        auto listening = std::make_unique<GNetSocketWindows>();
        NET_ADDRESS local{"127.0.0.1", 0};
        ASSERT_TRUE(listening->Open(1, test.serverEvents, &local));
        // Port 0 in the address lets the system choose, so the real port is read back from the
        // handle. This has to happen before the move below, which leaves the pointer empty.
        const int port = kl::GetBoundAddress(listening->handle).port;
        server.AddSocket(std::move(listening), 1);

        // 40 rounds of 25 make the thousand connections. With 25 accepted at a time the list may
        // reach 26 entries, the listener included; more would mean that earlier rounds had left
        // some.
        constexpr int kRounds = 40, kPerRound = 25;
        size_t longestList = 0;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<GNetSocketWindows*> outgoing;
            for (int i = 0; i < kPerRound; ++i) outgoing.push_back(OpenClient(client, port));
            ASSERT_TRUE(PumpUntil([&] { return CountAccepted(server) == kPerRound; }, {&server, &client})) << round;
            longestList = std::max(longestList, server.connections.size());
            for (GNetSocketWindows* socket : outgoing) ASSERT_TRUE(client.RemoveSocket(socket));
            // The handler's list of closes is not cleared between rounds, so the target is
            // cumulative: 25 after the first round, 50 after the second, 1000 after the last.
            const size_t closesWanted = static_cast<size_t>((round + 1) * kPerRound);
            ASSERT_TRUE(PumpUntil([&] { return serverHandler.closed.size() == closesWanted; }, {&server})) << round;
            ASSERT_EQ(server.connections.size(), 1u) << round;
            ASSERT_EQ(server.BufferBytes(), 0u) << round;
            ASSERT_TRUE(client.connections.empty());
        }
        EXPECT_LE(longestList, 1u + kPerRound);
        for (const nettest::Closed& closed : serverHandler.closed) {
            EXPECT_EQ(closed.socketId, kNetAcceptedId);
            EXPECT_EQ(closed.bufferBytes, 0);
        }
        EXPECT_TRUE(clientHandler.closed.empty());  // closed by their owner: no close event
    }
}

// A plain non-blocking client that sends a large message's first part and then goes.
class PartialSender {
public:
    // Starts connecting without waiting. On a non-blocking socket connect usually fails with
    // EINPROGRESS while the handshake goes on, so only another error counts as a failure.
    PartialSender(int port, size_t partial) {
        handle_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (::connect(handle_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)
            failed_ = true;
        // The header announces kNetMaxPayload bytes, but only partial of them follow. With a
        // smaller partial the receiver keeps waiting for a message that cannot complete.
        bytes_ = MakeMessage(1, 2, Pattern(partial, static_cast<uint32_t>(port)), kNetMaxPayload);
    }
    ~PartialSender() { Close(false); }

    bool failed() const { return failed_; }
    bool done() const { return sent_ == bytes_.size(); }
    // Sends what the socket takes now.
    void SendSome() {
        if (failed_ || done()) return;
        // Without MSG_NOSIGNAL a send on a connection the other side has ended could raise
        // SIGPIPE, which by default kills the whole test process.
        const ssize_t n = ::send(handle_, bytes_.data() + sent_, bytes_.size() - sent_, MSG_NOSIGNAL);
        // A short send moves sent_ on and the next call continues from there. A full socket buffer
        // or an unfinished connect is left for a later try; other errors set failed_ for good.
        if (n > 0)
            sent_ += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)
            failed_ = true;
    }
    // An orderly close, or a reset.
    void Close(bool reset) {
        if (handle_ < 0) return;
        if (reset) {
            // Lingering switched on with a time of zero makes close drop unsent data and send a
            // reset instead of the normal end of stream. It must be set before close.
            linger hard{1, 0};
            ::setsockopt(handle_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        ::close(handle_);
        // Forgets the number, as the system may give it to another socket and the destructor's
        // Close would then hit that one.
        handle_ = -1;
    }

private:
    int handle_ = -1;
    bool failed_ = false;
    std::vector<uint8_t> bytes_;
    size_t sent_ = 0;
};

TEST(NetDeadConnection, PeersHoldingPartialLargeMessagesFreeThemWhenTheyGo) {
    RecordingHandler handler;
    GNetwork server({}, &handler);
    int port = 0;
    OpenServer(server, &port);
    // Each peer's buffer grows to the full message, which never completes.
    constexpr int kPeers = 20;
    constexpr size_t kPartial = kNetMaxPayload - 64 * 1024;
    // Held by pointer because a growing vector of plain PartialSender values would copy them and
    // destroy the old ones, closing handles that the copies still use.
    std::vector<std::unique_ptr<PartialSender>> peers;
    for (int i = 0; i < kPeers; ++i) peers.push_back(std::make_unique<PartialSender>(port, kPartial));
    const auto allSent = [&] {
        return std::all_of(peers.begin(), peers.end(), [](const auto& peer) { return peer->done(); });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Header and partial payload for each of the 20 peers. The loop waits for this as well as for
    // allSent, since sent bytes may still sit in the system's socket buffers.
    const size_t held = static_cast<size_t>(kPeers) * (kNetHeaderSize + kPartial);
    // Sending and polling take turns on one thread, because a full socket takes more only after
    // the server has read. On a timeout the loop just ends and the asserts after it fail.
    while (!(allSent() && server.BufferBytes() >= held) && std::chrono::steady_clock::now() < deadline) {
        for (auto& peer : peers) {
            ASSERT_FALSE(peer->failed());
            peer->SendSome();
        }
        server.PollSockets();
    }
    ASSERT_TRUE(allSent());
    ASSERT_EQ(CountAccepted(server), static_cast<size_t>(kPeers));
    ASSERT_GE(server.BufferBytes(), held);  // the fixture really holds them
    EXPECT_TRUE(handler.delivered.empty());

    // Half leave in order, half with a reset.
    for (int i = 0; i < kPeers; ++i) peers[i]->Close(i % 2 == 1);
    ASSERT_TRUE(PumpUntil([&] { return handler.closed.size() == kPeers; }, {&server}));
    // One more pass after the wanted count, so that a second close event for the same connection
    // would show up in the checks.
    server.PollSockets();
    EXPECT_EQ(handler.closed.size(), static_cast<size_t>(kPeers));
    EXPECT_EQ(server.connections.size(), 1u);
    EXPECT_EQ(server.BufferBytes(), 0u);
    EXPECT_TRUE(handler.delivered.empty());
    for (const nettest::Closed& closed : handler.closed) EXPECT_EQ(closed.bufferBytes, 0);
}

// Closes its socket from inside the delivery and then reads the whole message it was given.
class ClosingHandler : public RecordingHandler {
public:
    GNetSocket* socket = nullptr;
    uint32_t sum = 0;

    // The message has to stay readable after Close, because the sum and the recording in the base
    // class both go through it afterwards. The buffers can therefore be freed only when the
    // delivery is over.
    void HandleMessage(int socketId, int messageLength, const uint8_t* message, const NET_ADDRESS* peer) override {
        socket->Close();
        for (int i = 0; i < messageLength; ++i) sum += message[i];
        RecordingHandler::HandleMessage(socketId, messageLength, message, peer);
    }
};

TEST(NetDeadConnection, SocketClosedDuringDeliveryFreesItsBuffersWhenTheDeliveryEnds) {
    for (int stream : {1, 0}) {
        SCOPED_TRACE(stream);
        ClosingHandler handler;
        GNetSocketWindows socket;  // never opened: the bytes come from the read function
        socket.stream = static_cast<uint8_t>(stream);
        socket.handler = &handler;
        handler.socket = &socket;
        // Gives the send buffer something to release; without it the capacity check at the end
        // would prove nothing.
        ASSERT_TRUE(socket.sendBuffer.Store(Pattern(100, 1).data(), 100));
        std::vector<uint8_t> bytes = MakeMessage(1, 2, Pattern(5000, 2));
        const auto second = MakeMessage(3, 4, Pattern(10, 3));
        bytes.insert(bytes.end(), second.begin(), second.end());
        // The first read hands over both messages, 5028 and 38 bytes, and later ones report that
        // nothing is there. The second message is thus already in the socket when the first one's
        // handler closes it.
        bool given = false;
        if (stream) {
            EXPECT_EQ(socket.ReceiveStream([&](uint8_t* into, int room) {
                if (given) return kNetReadWouldBlock;
                given = true;
                EXPECT_GE(room, static_cast<int>(bytes.size()));
                std::memcpy(into, bytes.data(), bytes.size());
                return static_cast<int>(bytes.size());
            }), NET_RECEIVE_STOPPED);
        } else {
            socket.ReceiveDatagrams([&](uint8_t* into, int room, NET_ADDRESS* from) {
                if (given) return kNetReadWouldBlock;
                given = true;
                EXPECT_GE(room, static_cast<int>(bytes.size()));
                std::memcpy(into, bytes.data(), bytes.size());
                *from = NET_ADDRESS{"127.0.0.1", 4000};
                return static_cast<int>(bytes.size());
            });
        }
        ASSERT_EQ(handler.delivered.size(), 1u);  // the second one was dropped with the close
        EXPECT_EQ(handler.delivered[0].payload, Pattern(5000, 2));
        EXPECT_EQ(socket.receiveBuffer.capacity, 0);
        EXPECT_EQ(socket.sendBuffer.capacity, 0);
        // The datagram read filled in a sender address, which must go along with the buffers.
        EXPECT_EQ(socket.peerAddress, nullptr);
        EXPECT_TRUE(handler.closed.empty());  // its owner closed it
    }
}

TEST(NetDeadConnection, OwnerHearsOfALostConnectionOnlyWhenOpenedForTheCloseEvent) {
    for (bool wantsClose : {true, false}) {
        SCOPED_TRACE(wantsClose);
        RecordingHandler serverHandler, clientHandler;
        GNetwork server({}, &serverHandler);
        GNetwork client({}, &clientHandler);
        int port = 0;
        OpenServer(server, &port);
        auto opened = std::make_unique<GNetSocketWindows>();
        // Only the close bit differs between the two runs. It decides whether the handler is told,
        // not whether the loss is noticed: the handle closes and LostConnection is true in both.
        const int events = NET_EVENT_CONNECT | NET_EVENT_READ | NET_EVENT_WRITE | (wantsClose ? NET_EVENT_CLOSE : 0);
        ASSERT_TRUE(opened->Open(1, events, nullptr));
        ASSERT_TRUE(opened->Connect(NET_ADDRESS{"127.0.0.1", port}));
        GNetSocketWindows* outgoing = client.AddSocket(std::move(opened), 2);
        ASSERT_TRUE(PumpUntil([&] { return !serverHandler.delivered.empty(); }, {&server, &client}));
        ASSERT_TRUE(server.SendMessage(*AcceptedSocket(server), 1, 2, Pattern(30000, 1).data(), 30000));
        ASSERT_TRUE(PumpUntil([&] { return !clientHandler.delivered.empty(); }, {&server, &client}));
        // After the delivery the client still holds buffer memory, so the zero expected after the
        // loss is a real change.
        ASSERT_GT(client.BufferBytes(), 0u);

        ASSERT_TRUE(server.RemoveSocket(AcceptedSocket(server)));
        ASSERT_TRUE(PumpUntil([&] { return outgoing->handle < 0; }, {&client}));
        EXPECT_TRUE(outgoing->LostConnection());
        EXPECT_EQ(clientHandler.closed.size(), wantsClose ? 1u : 0u);
        // A socket its owner made stays for the owner to remove or open again, holding nothing.
        EXPECT_EQ(client.connections.size(), 1u);
        EXPECT_EQ(client.BufferBytes(), 0u);
        // Sending on the lost socket has to fail without queuing anything, otherwise the send
        // buffer would take memory again for a connection that is gone.
        EXPECT_FALSE(client.SendMessage(*outgoing, 1, 2, Pattern(10, 1).data(), 10));
        EXPECT_EQ(outgoing->sendBuffer.capacity, 0);
    }
}

// The close event's handler may remove the socket or open it again; an accepted connection opened
// again stays in the list.
TEST(NetDeadConnection, CloseEventHandlerMayRemoveOrReopenTheSocket) {
    struct ReactingToClose : RecordingHandler {
        std::function<void(GNetSocket*)> react;
        void HandleClose(int socketId, GNetSocket* socket) override {
            // Recorded first, because react may remove the socket and the pointer must not be used
            // after that.
            RecordingHandler::HandleClose(socketId, socket);
            if (react) react(socket);
        }
    };
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen);
        ReactingToClose serverHandler;
        RecordingHandler clientHandler;
        GNetwork server({}, &serverHandler);
        GNetwork client({}, &clientHandler);
        int port = 0;
        OpenServer(server, &port);
        serverHandler.react = [&](GNetSocket* socket) {
            auto* windows = static_cast<GNetSocketWindows*>(socket);
            // Either way the handler changes the very entry whose close the network is still
            // reporting. Opening gives the same object a new handle, with 0 where the client
            // socket above passes 1.
            if (reopen)
                EXPECT_TRUE(windows->Open(0, NET_EVENT_READ, nullptr));
            else
                EXPECT_TRUE(server.RemoveSocket(windows));
        };
        GNetSocketWindows* outgoing = OpenClient(client, port);
        ASSERT_TRUE(PumpUntil([&] { return !serverHandler.delivered.empty(); }, {&server, &client}));
        // Remembered to compare with later. After a removal the object may be gone, so the pointer
        // is followed only in the reopen run.
        GNetSocketWindows* accepted = AcceptedSocket(server);
        ASSERT_TRUE(client.RemoveSocket(outgoing));
        ASSERT_TRUE(PumpUntil([&] { return !serverHandler.closed.empty(); }, {&server}));
        // A further pass must neither report the close again nor drop the reopened socket,
        // although it entered the list as an accepted connection.
        server.PollSockets();
        EXPECT_EQ(serverHandler.closed.size(), 1u);
        EXPECT_EQ(AcceptedSocket(server), reopen ? accepted : nullptr);
        if (reopen) {
            EXPECT_GE(accepted->handle, 0);
            EXPECT_FALSE(accepted->LostConnection());
        }
    }
}

}  // namespace
