#include "engine/net/net_socket.h"

#include "engine/net/net_message.h"
#include "engine/net/network.h"

#include <cstring>

namespace {

// One pass reads at most this often; a peer that keeps the socket full leaves the rest for the
// next loop pass instead of holding up the game.
constexpr int kMaxReadsPerPass = 32;
constexpr int kReceiveStartCapacity = 16 * 1024;
constexpr int kMaxDatagramsPerPass = 64;
// The largest UDP payload over IPv4; a read buffer this big never truncates a datagram.
constexpr int kMaxDatagram = 65507;

}  // namespace

bool GNetSocket::Open(int streamFlag, int, const NET_ADDRESS*) {
    stream = streamFlag ? 1 : 0;
    if (!stream) peerAddress = std::make_unique<NET_ADDRESS>();
    return true;
}

void GNetSocket::Close() {
    ++closeCount;
    // The first one kept is the one the handler was given.
    if (deliveryDepth > 0 && peerAddress && !closedPeerAddress)
        closedPeerAddress = std::move(peerAddress);
    else
        peerAddress.reset();
    // A closed socket keeps no memory: a server sees many connections come and go.
    sendBuffer.Free();
    if (deliveryDepth > 0) {
        // The handler still holds the message it was given, which lies in this buffer.
        receiveBuffer.Clear();
        freeReceiveAfterDelivery = true;
    } else {
        receiveBuffer.Free();
    }
}

bool GNetSocket::DeliverMessages() {
    NET_BUFFER& buffer = receiveBuffer;
    const unsigned closesBefore = closeCount;
    bool framed = true;
    ++deliveryDepth;
    while (buffer.Waiting() >= kNetHeaderSize) {
        const uint8_t* message = buffer.data.get() + buffer.offset;
        const NET_MESSAGE_HEADER header = ReadNetMessageHeader(message);
        if (!IsValidNetPayloadLength(header.payloadLength)) {
            framed = false;
            break;
        }
        const int total = kNetHeaderSize + header.payloadLength;
        if (buffer.Waiting() < total) break;
        buffer.offset += total;
        if (!handler) continue;
        if (header.type == kNetServiceType)
            handler->HandleServiceMessage(header.value, header.payloadLength, message + kNetHeaderSize);
        else
            handler->HandleMessage(id, total, message, peerAddress.get());
        if (closeCount != closesBefore) {
            // What a closed connection still held is not for whoever opens the socket next.
            buffer.Clear();
            break;
        }
    }
    if (--deliveryDepth == 0) {
        closedPeerAddress.reset();
        if (freeReceiveAfterDelivery) {
            freeReceiveAfterDelivery = false;
            buffer.Free();
        }
    }
    if (!framed) return false;
    if (buffer.Waiting() == 0) buffer.Clear();
    return true;
}

bool GNetSocket::PrepareReceiveSpace() {
    NET_BUFFER& buffer = receiveBuffer;
    buffer.Compact();
    if (buffer.capacity == 0) buffer.Reserve(kReceiveStartCapacity);
    if (buffer.length < buffer.capacity) return true;
    // A full buffer holds the start of one message longer than the buffer; grow towards its
    // length, at most doubling, so a header that lies costs no more than the bytes really sent.
    const NET_MESSAGE_HEADER header = ReadNetMessageHeader(buffer.data.get());
    if (!IsValidNetPayloadLength(header.payloadLength)) return false;
    const int needed = kNetHeaderSize + header.payloadLength;
    const int doubled = buffer.capacity < kNetMaxMessage / 2 ? buffer.capacity * 2 : kNetMaxMessage;
    buffer.Reserve(needed < doubled ? needed : doubled);
    return buffer.length < buffer.capacity;
}

NET_RECEIVE_RESULT GNetSocket::ReceiveStream(const NetReadFunction& read) {
    NET_BUFFER& buffer = receiveBuffer;
    for (int pass = 0; pass < kMaxReadsPerPass; ++pass) {
        if (!PrepareReceiveSpace()) {
            buffer.Clear();
            return NET_RECEIVE_BAD_MESSAGE;
        }
        const int room = buffer.capacity - buffer.length;
        const int count = read(buffer.data.get() + buffer.length, room);
        if (count == kNetReadWouldBlock) break;
        if (count <= 0 || count > room) return NET_RECEIVE_CLOSED;
        buffer.length += count;
        const unsigned closesBefore = CloseCount();
        const bool framed = DeliverMessages();
        if (CloseCount() != closesBefore) return NET_RECEIVE_STOPPED;
        if (!framed) {
            buffer.Clear();
            return NET_RECEIVE_BAD_MESSAGE;
        }
        if (count < room) break;
    }
    return NET_RECEIVE_OPEN;
}

void GNetSocket::ReceiveDatagrams(const NetDatagramReadFunction& read) {
    NET_BUFFER& buffer = receiveBuffer;
    // Each datagram is framed by itself: a message never continues into the next datagram.
    buffer.Clear();
    buffer.Reserve(kMaxDatagram + 1);
    for (int pass = 0; pass < kMaxDatagramsPerPass; ++pass) {
        NET_ADDRESS from;
        const int count = read(buffer.data.get(), buffer.capacity, &from);
        if (count < 0 || count > buffer.capacity) break;
        if (!peerAddress) peerAddress = std::make_unique<NET_ADDRESS>();
        if (!from.text.IsEmpty()) *peerAddress = from;
        buffer.offset = 0;
        buffer.length = count;
        const unsigned closesBefore = closeCount;
        DeliverMessages();  // a datagram that does not frame loses only its own rest
        buffer.Clear();
        if (closeCount != closesBefore) break;  // the handler closed the socket
    }
}

int GNetSocket::BuildMessage(int payloadLength, GNetwork& network, int value, int type, const void* payload) {
    if (!IsValidNetPayloadLength(payloadLength)) return -1;
    const int total = kNetHeaderSize + payloadLength;
    std::vector<uint8_t>& bytes = network.messageBuffer;
    if (bytes.size() < static_cast<size_t>(total)) bytes.resize(static_cast<size_t>(total));
    NET_MESSAGE_HEADER header;
    for (int word = 0; word < 4; ++word)
        for (int b = 0; b < 4; ++b)
            header.sender[word * 4 + b] = static_cast<uint8_t>(network.identification[word] >> (8 * b));
    header.value = value;
    header.type = type;
    header.payloadLength = payloadLength;
    WriteNetMessageHeader(header, bytes.data());
    if (payloadLength > 0) {
        uint8_t* body = bytes.data() + kNetHeaderSize;
        if (payload)
            std::memcpy(body, payload, static_cast<size_t>(payloadLength));
        else
            std::memset(body, 0, static_cast<size_t>(payloadLength));
    }
    return total;
}
