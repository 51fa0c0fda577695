// Our server against a peer written with plain POSIX calls, over 127.0.0.1 only.
#include "net_test_support.h"

#include "engine/net/network.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using nettest::AcceptedSocket;
using nettest::MakeMessage;
using nettest::OpenServer;
using nettest::Pattern;
using nettest::PumpUntil;
using nettest::RecordingHandler;

constexpr std::array<uint32_t, 4> kServerId{0xAABBCCDDu, 0x11223344u, 0, 0xFFFFFFFFu};

// A blocking client whose reads give up after two seconds.
class PlainPeer {
public:
    explicit PlainPeer(int port) {
        handle_ = socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{2, 0};
        setsockopt(handle_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(handle_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = connect(handle_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~PlainPeer() { Close(); }

    bool connected() const { return connected_; }
    bool Write(const uint8_t* bytes, size_t size) {
        return send(handle_, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    }
    bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
    // Reads exactly size bytes; false on a timeout, an error or the end of the stream.
    bool ReadExactly(std::vector<uint8_t>& out, size_t size) {
        out.resize(size);
        for (size_t got = 0; got < size;) {
            const ssize_t n = recv(handle_, out.data() + got, size - got, 0);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    // 0 when the server closed the connection, -1 (with errno) when it reset it.
    ssize_t ReadOne() {
        uint8_t byte = 0;
        return recv(handle_, &byte, 1, 0);
    }
    // Leaves with a reset, so the server's next send fails at once.
    void Abort() {
        linger hard{1, 0};
        setsockopt(handle_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }
    void Close() {
        if (handle_ >= 0) close(handle_);
        handle_ = -1;
    }

private:
    int handle_ = -1;
    bool connected_ = false;
};

struct Server {
    RecordingHandler handler;
    GNetwork network{kServerId, &handler};
    int port = 0;
    Server() { OpenServer(network, &port); }
    bool WaitForAccept() {
        return PumpUntil([&] { return AcceptedSocket(network) != nullptr; }, {&network});
    }
};

TEST(NetPlainPeer, TalksToOurServerBothWays) {
    Server server;
    PlainPeer peer(server.port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(server.WaitForAccept());

    // A message written in three pieces, with the server polled between them, then a service one.
    const auto message = MakeMessage(-7, 3, Pattern(500, 1));
    ASSERT_TRUE(peer.Write(message.data(), 5));
    server.network.PollSockets();
    ASSERT_TRUE(peer.Write(message.data() + 5, 30));
    server.network.PollSockets();
    ASSERT_TRUE(peer.Write(message.data() + 35, message.size() - 35));
    ASSERT_TRUE(peer.Write(MakeMessage(12, kNetServiceType, Pattern(4, 2))));
    ASSERT_TRUE(PumpUntil([&] { return server.handler.delivered.size() == 2; }, {&server.network}));
    const auto& first = server.handler.delivered[0];
    EXPECT_EQ(first.socketId, kNetAcceptedId);
    EXPECT_EQ(first.value, -7);
    EXPECT_EQ(first.type, 3);
    EXPECT_EQ(first.payload, Pattern(500, 1));
    EXPECT_EQ(first.sender, std::vector<uint8_t>(message.begin(), message.begin() + 16));
    EXPECT_TRUE(server.handler.delivered[1].service);
    EXPECT_EQ(server.handler.delivered[1].value, 12);

    // The answer as the plain peer reads it off the wire.
    GNetSocketWindows* accepted = AcceptedSocket(server.network);
    const auto answer = Pattern(300, 3);
    ASSERT_TRUE(server.network.SendMessage(*accepted, 0x01020304, 99, answer.data(), 300));
    ASSERT_TRUE(PumpUntil([&] { return accepted->sendBuffer.Waiting() == 0; }, {&server.network}));
    std::vector<uint8_t> header, payload;
    ASSERT_TRUE(peer.ReadExactly(header, 28));
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 16), nettest::SenderBytes(kServerId));
    const NET_MESSAGE_HEADER fields = ReadNetMessageHeader(header.data());
    EXPECT_EQ(fields.value, 0x01020304);
    EXPECT_EQ(fields.type, 99);
    ASSERT_EQ(fields.payloadLength, 300);
    ASSERT_TRUE(peer.ReadExactly(payload, 300));
    EXPECT_EQ(payload, answer);
}

TEST(NetPlainPeer, BadPayloadLengthClosesThePeer) {
    for (int32_t length : {-1, INT_MIN, kNetMaxPayload + 1, INT_MAX}) {
        SCOPED_TRACE(length);
        Server server;
        PlainPeer peer(server.port);
        ASSERT_TRUE(peer.connected());
        ASSERT_TRUE(peer.Write(MakeMessage(1, 2, Pattern(10, 1))));
        ASSERT_TRUE(peer.Write(MakeMessage(3, 4, Pattern(100, 2), length)));
        ASSERT_TRUE(server.WaitForAccept());
        GNetSocketWindows* accepted = AcceptedSocket(server.network);
        ASSERT_TRUE(PumpUntil([&] { return !server.handler.closed.empty(); }, {&server.network}));
        ASSERT_EQ(server.handler.delivered.size(), 1u);
        EXPECT_EQ(server.handler.delivered[0].value, 1);
        ASSERT_EQ(server.handler.closed.size(), 1u);
        EXPECT_EQ(server.handler.closed[0].socket, accepted);
        EXPECT_EQ(server.handler.closed[0].socketId, kNetAcceptedId);
        // The accepted connection and its buffers are gone once the pass ended.
        EXPECT_EQ(AcceptedSocket(server.network), nullptr);
        EXPECT_EQ(server.network.BufferBytes(), 0u);
        // The peer sees its connection end: an orderly close or a reset.
        const ssize_t read = peer.ReadOne();
        EXPECT_TRUE(read == 0 || (read < 0 && errno == ECONNRESET)) << read << " " << errno;
    }
}

TEST(NetPlainPeer, PeerThatClosesIsClosedAfterItsLastMessage) {
    Server server;
    PlainPeer peer(server.port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.Write(MakeMessage(5, 6, Pattern(20, 1))));
    peer.Close();
    ASSERT_TRUE(server.WaitForAccept());
    GNetSocketWindows* accepted = AcceptedSocket(server.network);
    ASSERT_TRUE(PumpUntil([&] { return !server.handler.closed.empty(); }, {&server.network}));
    ASSERT_EQ(server.handler.delivered.size(), 1u);
    EXPECT_EQ(server.handler.delivered[0].payload, Pattern(20, 1));
    ASSERT_EQ(server.handler.closed.size(), 1u);
    EXPECT_EQ(server.handler.closed[0].socket, accepted);
    EXPECT_EQ(server.handler.closed[0].deliveredBefore, 1u);  // after its last message
    EXPECT_EQ(server.handler.closed[0].bufferBytes, 0);
    // The closed connection has left the list and is reported only once.
    server.network.PollSockets();
    EXPECT_EQ(server.network.connections.size(), 1u);
    EXPECT_EQ(server.handler.closed.size(), 1u);
}

TEST(NetPlainPeer, SendingToAPeerThatIsGoneDoesNotRaiseSigpipe) {
    std::signal(SIGPIPE, SIG_DFL);  // were SIGPIPE raised, it would end this test program
    Server server;
    PlainPeer peer(server.port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(server.WaitForAccept());
    GNetSocketWindows* accepted = AcceptedSocket(server.network);
    peer.Abort();
    const auto payload = Pattern(1000, 4);
    int error = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (error == 0 && std::chrono::steady_clock::now() < deadline) {
        accepted->sendBuffer.Clear();
        const int total = GNetSocket::BuildMessage(1000, server.network, 1, 2, payload.data());
        ASSERT_TRUE(accepted->sendBuffer.Store(server.network.messageBuffer.data(), total));
        error = accepted->Send();
    }
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
    EXPECT_GT(accepted->sendBuffer.Waiting(), 0);  // a failed send keeps its bytes
}

}  // namespace
