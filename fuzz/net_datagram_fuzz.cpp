// The datagram receive path: arbitrary datagrams from arbitrary senders, framed one by one.
// Input: one control byte (the handler closes the socket at every (control % 32)-th message, 0 for
// never), then records of a 16-bit little-endian length, a sender byte (0: unknown) and the
// datagram's bytes (cut short by the end of the input).
#include "engine/net/net_message.h"
#include "engine/net/net_socket_windows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSocketId = 42;

struct Datagram {
    const uint8_t* bytes;
    int size;
    uint8_t sender;
};

NET_ADDRESS SenderAddress(uint8_t sender) {
    NET_ADDRESS address;
    if (sender == 0) return address;
    const char digits[] = "0123456789";
    char text[] = "10.0.0.000";
    text[7] = digits[sender / 100];
    text[8] = digits[sender / 10 % 10];
    text[9] = digits[sender % 10];
    address.text = text;
    address.port = sender * 257;
    return address;
}

// Where each message starts and how long it is, framed independently of the layer.
std::vector<std::pair<int, int>> ExpectedMessages(const uint8_t* bytes, int size) {
    std::vector<std::pair<int, int>> out;
    int at = 0;
    while (size - at >= kNetHeaderSize) {
        const NET_MESSAGE_HEADER header = ReadNetMessageHeader(bytes + at);
        if (!IsValidNetPayloadLength(header.payloadLength)) break;
        const int total = kNetHeaderSize + header.payloadLength;
        if (size - at < total) break;
        out.emplace_back(at, total);
        at += total;
    }
    return out;
}

class CheckingHandler : public GNetMessageHandler {
public:
    GNetSocket* socket = nullptr;
    unsigned closeAt = 0;
    unsigned messages = 0;
    bool closedInThisCall = false;
    // The datagram being delivered, as the read function put it into the receive buffer.
    const uint8_t* datagram = nullptr;
    int datagramSize = 0;
    NET_ADDRESS expectedPeer;
    std::vector<std::pair<int, int>> delivered;
    uint32_t sum = 0;

    void HandleServiceMessage(int, int payloadLength, const uint8_t* payload) override {
        if (!IsValidNetPayloadLength(payloadLength)) std::abort();
        Record(payload - kNetHeaderSize, kNetHeaderSize + payloadLength);
    }
    void HandleMessage(int socketId, int messageLength, const uint8_t* message, const NET_ADDRESS* peer) override {
        if (socketId != kSocketId || messageLength < kNetHeaderSize) std::abort();
        if (ReadNetMessageHeader(message).payloadLength != messageLength - kNetHeaderSize) std::abort();
        if (!peer || peer->port != expectedPeer.port || !(peer->text == expectedPeer.text)) std::abort();
        Record(message, messageLength);
    }

private:
    void Record(const uint8_t* message, int length) {
        if (closedInThisCall) std::abort();  // a closed socket delivers nothing more
        if (message < datagram || length > datagramSize || message - datagram > datagramSize - length) std::abort();
        for (int i = 0; i < length; ++i) sum += message[i];  // the sanitizer sees any over-read
        delivered.emplace_back(static_cast<int>(message - datagram), length);
        if (closeAt && ++messages % closeAt == 0) {
            socket->Close();
            closedInThisCall = true;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<Datagram> datagrams;
    for (size_t at = 1; at + 3 <= size;) {
        const size_t announced = data[at] | static_cast<size_t>(data[at + 1]) << 8;
        const uint8_t sender = data[at + 2];
        at += 3;
        const size_t length = announced < size - at ? announced : size - at;
        datagrams.push_back({data + at, static_cast<int>(length), sender});
        at += length;
    }

    CheckingHandler handler;
    GNetSocketWindows socket;  // never opened: the datagrams come from the read function
    socket.stream = 0;
    socket.id = kSocketId;
    socket.handler = &handler;
    handler.socket = &socket;
    handler.closeAt = data[0] % 32;

    size_t next = 0;
    for (int call = 0; next < datagrams.size() && call < 100000; ++call) {
        handler.closedInThisCall = false;
        const uint8_t* lastBytes = nullptr;
        int lastSize = 0;
        const auto checkDelivered = [&] {
            // What the last datagram delivered, unless a close cut it short.
            if (!lastBytes || handler.closedInThisCall) return;
            if (handler.delivered != ExpectedMessages(lastBytes, lastSize)) std::abort();
        };
        socket.ReceiveDatagrams([&](uint8_t* into, int room, NET_ADDRESS* from) {
            checkDelivered();
            handler.delivered.clear();
            lastBytes = nullptr;
            if (next == datagrams.size()) return kNetReadWouldBlock;
            const Datagram& d = datagrams[next++];
            // A datagram longer than the room is cut short, as recvfrom does.
            const int count = d.size < room ? d.size : room;
            if (count) std::memcpy(into, d.bytes, static_cast<size_t>(count));
            lastBytes = d.bytes;
            lastSize = count;
            handler.datagram = into;
            handler.datagramSize = count;
            // An unknown sender keeps the peer address the socket had.
            if (d.sender) {
                *from = SenderAddress(d.sender);
                handler.expectedPeer = *from;
            } else if (socket.peerAddress) {
                handler.expectedPeer = *socket.peerAddress;
            } else {
                handler.expectedPeer = NET_ADDRESS{};
            }
            return count;
        });
        checkDelivered();
        handler.delivered.clear();
        if (socket.receiveBuffer.Waiting() != 0) std::abort();
        if (socket.receiveBuffer.capacity > 65508) std::abort();
        if (handler.closedInThisCall && (socket.receiveBuffer.capacity != 0 || socket.peerAddress)) std::abort();
    }
    return 0;
}
