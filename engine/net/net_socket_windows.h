#pragma once
// GNetSocketWindows: the socket layer's one implementation, a non-blocking POSIX socket (IPv4).
// Its events come from the network object, which polls every open socket on each loop pass.
#include "engine/net/net_socket.h"

enum NET_SOCKET_STATE {
    NET_SOCKET_IDLE,        // no handle, or a TCP socket neither listening nor connected
    NET_SOCKET_LISTENING,   // a TCP server
    NET_SOCKET_CONNECTING,  // a TCP client waiting for its connection
    NET_SOCKET_CONNECTED,   // a TCP connection, or any open UDP socket
};

class GNetSocketWindows : public GNetSocket {
public:
    int handle = -1;
    int selectedEvents = 0;
    NET_SOCKET_STATE state = NET_SOCKET_IDLE;

    GNetSocketWindows() = default;
    ~GNetSocketWindows() override;

    // Creates the socket. With an address it is bound there (any address for an empty text, with
    // the given port); a TCP socket opened for the accept event then listens (backlog 100).
    bool Open(int streamFlag, int events, const NET_ADDRESS* address) override;
    void Close() override;
    // Closes a connection that is gone (its peer left, failed, broke the framing or refused it)
    // and gives the handler the close event when the socket was opened for it.
    void LoseConnection();
    // True from LoseConnection until the socket is opened again.
    bool LostConnection() const { return connectionLost; }
    // The handle of a pending connection (non-blocking), or -1.
    int Accept() override;
    // Starts connecting a TCP socket to a dotted address; the connect event follows once it is
    // made, the close event when it fails. False when it cannot even start.
    bool Connect(const NET_ADDRESS& address) override;
    bool IsSocket(int otherHandle) const override;
    // The first address of this host's name; empty when either step fails.
    CMagicString GetLocalAddress() override;
    // Sends what waits in the send buffer as far as the socket takes it; the rest waits for the
    // write event. 0, or the error number (the bytes stay queued).
    int Send() override;
    // Sends each waiting message as one datagram to the peer address. 0, or the error number.
    int SendTo() override;
    // Reads and delivers; a peer that closes, fails or breaks the framing loses its connection.
    void Receive() override;
    // Reads datagrams and delivers the messages in each; the sender becomes the peer address.
    void ReceiveFrom() override;

    // The poll(2) events to wait for; false when the socket is not to be polled.
    bool GetPollRequest(short* events) const;
    // Turns what poll(2) reported into this layer's events (settling a pending connection).
    int TakePollEvents(short reported);

private:
    bool connectionLost = false;
};
