#pragma once
// Shared pieces of the socket layer's tests: a handler that records what it is given, messages
// built byte by byte (independently of the layer), and a bounded pump of network objects.
#include "engine/net/net_message.h"
#include "engine/net/network.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>
#include <vector>

namespace nettest {

struct Delivered {
    bool service = false;
    int socketId = 0;
    int value = 0;
    int type = 0;
    std::vector<uint8_t> sender;   // 16 bytes, not for service messages
    std::vector<uint8_t> payload;
    bool hadPeer = false;
    NET_ADDRESS peer;
};

struct Closed {
    int socketId = 0;
    GNetSocket* socket = nullptr;
    size_t deliveredBefore = 0;  // messages delivered before the close event
    int bufferBytes = 0;         // what the socket's buffers still held
};

class RecordingHandler : public GNetMessageHandler {
public:
    std::vector<Delivered> delivered;
    std::vector<Closed> closed;

    void HandleClose(int socketId, GNetSocket* socket) override {
        closed.push_back({socketId, socket, delivered.size(),
                          socket->sendBuffer.capacity + socket->receiveBuffer.capacity});
    }

    void HandleServiceMessage(int value, int payloadLength, const uint8_t* payload) override {
        Delivered d;
        d.service = true;
        d.value = value;
        d.type = kNetServiceType;
        d.payload.assign(payload, payload + payloadLength);
        delivered.push_back(std::move(d));
    }
    void HandleMessage(int socketId, int messageLength, const uint8_t* message, const NET_ADDRESS* peer) override {
        Delivered d;
        const NET_MESSAGE_HEADER header = ReadNetMessageHeader(message);
        d.socketId = socketId;
        d.value = header.value;
        d.type = header.type;
        d.sender.assign(message, message + 16);
        d.payload.assign(message + kNetHeaderSize, message + messageLength);
        EXPECT_EQ(messageLength, kNetHeaderSize + header.payloadLength);
        if (peer) {
            d.hadPeer = true;
            d.peer = *peer;
        }
        delivered.push_back(std::move(d));
    }
};

inline void PutInt(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
}

// A message as a peer puts it on the wire; the sender bytes are 0x10, 0x11, ...
inline std::vector<uint8_t> MakeMessage(int value, int type, const std::vector<uint8_t>& payload,
                                        std::optional<int32_t> announcedLength = std::nullopt) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0x10 + i));
    PutInt(out, value);
    PutInt(out, type);
    PutInt(out, announcedLength.value_or(static_cast<int32_t>(payload.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

inline std::vector<uint8_t> SenderBytes(const std::array<uint32_t, 4>& words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) PutInt(out, static_cast<int32_t>(w));
    return out;
}

// Polls the networks until done() holds; false after two seconds.
inline bool PumpUntil(const std::function<bool()>& done, std::initializer_list<GNetwork*> networks) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        for (GNetwork* network : networks) network->PollSockets();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// A TCP server on 127.0.0.1 at a port the system picks.
inline GNetSocketWindows* OpenServer(GNetwork& network, int* port) {
    auto socket = std::make_unique<GNetSocketWindows>();
    NET_ADDRESS local{"127.0.0.1", 0};
    EXPECT_TRUE(socket->Open(1, NET_EVENT_ALL, &local));
    *port = kl::GetBoundAddress(socket->handle).port;
    EXPECT_GT(*port, 0);
    return network.AddSocket(std::move(socket), 1);
}

inline GNetSocketWindows* OpenClient(GNetwork& network, int port, int sendBufferSize = 0) {
    auto socket = std::make_unique<GNetSocketWindows>();
    EXPECT_TRUE(socket->Open(1, NET_EVENT_CONNECT | NET_EVENT_READ | NET_EVENT_WRITE | NET_EVENT_CLOSE, nullptr));
    if (sendBufferSize > 0) {
        EXPECT_EQ(::setsockopt(socket->handle, SOL_SOCKET, SO_SNDBUF, &sendBufferSize, sizeof sendBufferSize), 0);
    }
    EXPECT_TRUE(socket->Connect(NET_ADDRESS{"127.0.0.1", port}));
    return network.AddSocket(std::move(socket), 2);
}

// The server's socket for the connection it accepted, or none yet.
inline GNetSocketWindows* AcceptedSocket(GNetwork& network) {
    for (const auto& entry : network.connections)
        if (entry->id == kNetAcceptedId) return entry->socket.get();
    return nullptr;
}

}  // namespace nettest
