#pragma once
// Holds GNetSocket and GNetMessageHandler.
// GNetSocket: one TCP or UDP socket of the network object, with its send and receive buffers,
// and the framing that hands complete messages to the network object's message handler.
#include "engine/net/net_address.h"
#include "engine/net/net_buffer.h"
#include "engine/text/magic_string.h"

#include <cstdint>
#include <functional>
#include <memory>

class GNetSocket;
class GNetwork;

// The events a socket is opened for.
constexpr int NET_EVENT_ACCEPT = 1;
constexpr int NET_EVENT_CONNECT = 2;
constexpr int NET_EVENT_CLOSE = 4;
constexpr int NET_EVENT_READ = 8;
constexpr int NET_EVENT_WRITE = 16;
constexpr int NET_EVENT_ALL = 31;

// Filled by the network object's owner. The bytes and the peer address handed over live only
// during the call. A handler may queue and send on any socket, add sockets, and close or remove
// (GNetwork::RemoveSocket) any of them, the delivering one included: a socket closed during a
// delivery delivers nothing more. It must not read from the socket that delivers.
class GNetMessageHandler {
public:
    virtual ~GNetMessageHandler() = default;
    // A service message (type 14).
    virtual void HandleServiceMessage(int value, int payloadLength, const uint8_t* payload) = 0;
    // Any other message, header included; peer is the socket's peer address or none.
    virtual void HandleMessage(int socketId, int messageLength, const uint8_t* message,
                               const NET_ADDRESS* peer) = 0;
    // The close event, for a socket opened for it: the layer has closed the socket because its
    // peer went, failed, broke the framing or refused the connection. The socket is closed already
    // and holds no buffers. An accepted connection closed so leaves the connection list when the
    // pass ends: forget it here. Sockets closed by their owner give no close event.
    virtual void HandleClose(int /*socketId*/, GNetSocket* /*socket*/) {}
};

// What a read function answers besides a byte count (0 means the peer has closed).
constexpr int kNetReadWouldBlock = -1;
constexpr int kNetReadFailed = -2;
// Reads at most room bytes into into.
using NetReadFunction = std::function<int(uint8_t* into, int room)>;
// Reads one datagram (at most room bytes of it) into into and sets from to its sender; leaving
// from's text empty keeps the peer address as it was. Answers the size or one of the above.
using NetDatagramReadFunction = std::function<int(uint8_t* into, int room, NET_ADDRESS* from)>;

// The outcome of reading a stream.
// NET_RECEIVE_STOPPED: the handler closed the socket while it delivered; the caller leaves it as
// the handler left it.
enum NET_RECEIVE_RESULT { NET_RECEIVE_OPEN, NET_RECEIVE_CLOSED, NET_RECEIVE_BAD_MESSAGE, NET_RECEIVE_STOPPED };

class GNetSocket {
public:
    GNetMessageHandler* handler = nullptr;
    int id = -1;
    uint8_t stream = 1;  // 1 TCP, 0 UDP
    NET_BUFFER sendBuffer;
    NET_BUFFER receiveBuffer;
    std::unique_ptr<NET_ADDRESS> peerAddress;

    GNetSocket() = default;
    GNetSocket(const GNetSocket&) = delete;
    GNetSocket& operator=(const GNetSocket&) = delete;
    virtual ~GNetSocket() = default;

    virtual bool Open(int streamFlag, int events, const NET_ADDRESS* address);
    // Frees the peer address and both buffers; a receive buffer that is delivering goes when the
    // delivery ends.
    virtual void Close();
    virtual int Accept() = 0;
    virtual bool Connect(const NET_ADDRESS& address) = 0;
    virtual bool IsSocket(int handle) const = 0;
    virtual CMagicString GetLocalAddress() = 0;
    virtual int Send() = 0;
    virtual int SendTo() = 0;
    virtual void Receive() = 0;
    virtual void ReceiveFrom() = 0;

    // Hands every complete message waiting in the receive buffer to the handler, in order; a
    // partial one stays. False when the header at the offset announces a payload length outside
    // 0 to kNetMaxPayload: the stream cannot be framed any further. When the handler closes the
    // socket, delivery stops there and the bytes still waiting are dropped.
    bool DeliverMessages();
    // True while DeliverMessages runs on this socket (the handler is being called).
    bool IsDelivering() const { return deliveryDepth > 0; }
    // Counts the closes of this socket, so a caller can tell that a callback closed it.
    unsigned CloseCount() const { return closeCount; }
    // Reads a byte stream into the receive buffer and delivers what completes, reading again while
    // a read filled all the room there was (a bounded number of times). The buffer is compacted
    // before each read and grows, as bytes arrive, only as far as the message waiting in it needs.
    NET_RECEIVE_RESULT ReceiveStream(const NetReadFunction& read);
    // Reads datagrams (a bounded number) and delivers the messages in each; each datagram is
    // framed by itself, and its sender becomes the peer address. Stops at the first read that
    // gives no datagram, or when the handler closes the socket.
    void ReceiveDatagrams(const NetDatagramReadFunction& read);
    // Builds a message in the network object's message buffer; the total length, or -1 (nothing
    // built) for a payload length outside 0 to kNetMaxPayload.
    static int BuildMessage(int payloadLength, GNetwork& network, int value, int type, const void* payload);

private:
    int deliveryDepth = 0;
    unsigned closeCount = 0;
    // Closed while delivering: the receive buffer is freed once the delivery ends.
    bool freeReceiveAfterDelivery = false;
    // The peer address of a socket closed during a delivery, kept until the delivery ends since
    // the handler still holds it.
    std::unique_ptr<NET_ADDRESS> closedPeerAddress;

    bool PrepareReceiveSpace();
};
