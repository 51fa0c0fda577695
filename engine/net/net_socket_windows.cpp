#include "engine/net/net_socket_windows.h"

#include "engine/net/net_message.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kListenBacklog = 100;
constexpr int kHostNameSize = 64;

bool IsTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Whole messages go one to a datagram; bytes that do not frame as a message go as they are.
int NextDatagramSize(const NET_BUFFER& buffer) {
    const int waiting = buffer.Waiting();
    if (waiting < kNetHeaderSize) return waiting;
    const NET_MESSAGE_HEADER header = ReadNetMessageHeader(buffer.data.get() + buffer.offset);
    if (!IsValidNetPayloadLength(header.payloadLength)) return waiting;
    const int total = kNetHeaderSize + header.payloadLength;
    return total <= waiting ? total : waiting;
}

}  // namespace

GNetSocketWindows::~GNetSocketWindows() {
    if (handle >= 0) ::close(handle);
    handle = -1;
}

bool GNetSocketWindows::Open(int streamFlag, int events, const NET_ADDRESS* address) {
    if (handle >= 0) Close();
    GNetSocket::Open(streamFlag, events, address);
    connectionLost = false;
    state = NET_SOCKET_IDLE;
    selectedEvents = events;
    handle = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) return false;
    if (!stream) state = NET_SOCKET_CONNECTED;
    if (!address) return true;
    sockaddr_in local{};
    if (!kl::ToSocketAddress(*address, &local, true)) return false;
    if (stream) {
        // A server started again soon after it stopped finds its port still in TIME_WAIT.
        const int on = 1;
        ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return false;
    // Only a server listens: a TCP client may bind first and connect later, and a datagram
    // socket refuses to listen at all.
    if (stream && (events & NET_EVENT_ACCEPT)) {
        if (::listen(handle, kListenBacklog) != 0) return false;
        state = NET_SOCKET_LISTENING;
    }
    return true;
}

void GNetSocketWindows::Close() {
    if (handle >= 0) ::close(handle);
    handle = -1;
    state = NET_SOCKET_IDLE;
    GNetSocket::Close();
}

void GNetSocketWindows::LoseConnection() {
    Close();
    connectionLost = true;
    if ((selectedEvents & NET_EVENT_CLOSE) && handler) handler->HandleClose(id, this);
}

int GNetSocketWindows::Accept() {
    if (handle < 0 || state != NET_SOCKET_LISTENING) return -1;
    return ::accept4(handle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

bool GNetSocketWindows::Connect(const NET_ADDRESS& address) {
    if (handle < 0 || !stream || state != NET_SOCKET_IDLE) return false;
    sockaddr_in remote{};
    if (!kl::ToSocketAddress(address, &remote, false)) return false;
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 &&
        errno != EINPROGRESS && errno != EINTR)
        return false;
    // Even a connection made at once is reported by the next poll, as a pending one is.
    state = NET_SOCKET_CONNECTING;
    return true;
}

bool GNetSocketWindows::IsSocket(int otherHandle) const { return handle >= 0 && otherHandle == handle; }

CMagicString GNetSocketWindows::GetLocalAddress() {
    char name[kHostNameSize + 1] = {};
    if (::gethostname(name, kHostNameSize) != 0) return {};
    return kl::LookUpHostAddress(name);
}

int GNetSocketWindows::Send() {
    NET_BUFFER& buffer = sendBuffer;
    if (buffer.Waiting() <= 0) return 0;
    if (handle < 0) return EBADF;
    // MSG_NOSIGNAL: a peer that has gone gives EPIPE here instead of a signal that ends the game.
    const ssize_t sent = ::send(handle, buffer.data.get() + buffer.offset, static_cast<size_t>(buffer.Waiting()),
                                MSG_NOSIGNAL);
    if (sent < 0) return errno;
    buffer.Consume(static_cast<int>(sent));
    return 0;
}

int GNetSocketWindows::SendTo() {
    NET_BUFFER& buffer = sendBuffer;
    if (buffer.Waiting() <= 0) return 0;
    if (handle < 0) return EBADF;
    sockaddr_in remote{};
    if (!peerAddress || !kl::ToSocketAddress(*peerAddress, &remote, false)) return EDESTADDRREQ;
    while (buffer.Waiting() > 0) {
        const int size = NextDatagramSize(buffer);
        const ssize_t sent = ::sendto(handle, buffer.data.get() + buffer.offset, static_cast<size_t>(size),
                                      MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
        if (sent < 0) {
            const int error = errno;
            // A datagram that can never go would block every later one.
            if (error == EMSGSIZE) buffer.Consume(size);
            return error;
        }
        buffer.Consume(size);
    }
    return 0;
}

void GNetSocketWindows::Receive() {
    const NET_RECEIVE_RESULT result = ReceiveStream([this](uint8_t* into, int room) {
        if (handle < 0) return kNetReadFailed;
        const ssize_t count = ::recv(handle, into, static_cast<size_t>(room), 0);
        if (count >= 0) return static_cast<int>(count);
        return IsTransient(errno) ? kNetReadWouldBlock : kNetReadFailed;
    });
    if (result == NET_RECEIVE_CLOSED || result == NET_RECEIVE_BAD_MESSAGE) LoseConnection();
}

void GNetSocketWindows::ReceiveFrom() {
    if (handle < 0) return;
    ReceiveDatagrams([this](uint8_t* into, int room, NET_ADDRESS* from) {
        if (handle < 0) return kNetReadFailed;
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t count = ::recvfrom(handle, into, static_cast<size_t>(room), 0,
                                         reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (count < 0) return IsTransient(errno) ? kNetReadWouldBlock : kNetReadFailed;
        if (senderSize >= sizeof sender && sender.sin_family == AF_INET) *from = kl::FromSocketAddress(sender);
        return static_cast<int>(count);
    });
}

bool GNetSocketWindows::GetPollRequest(short* events) const {
    *events = 0;
    if (handle < 0) return false;
    switch (state) {
    case NET_SOCKET_IDLE:
        return false;  // an unconnected TCP socket polls as hung up
    case NET_SOCKET_LISTENING:
        *events = POLLIN;
        return true;
    case NET_SOCKET_CONNECTING:
        *events = POLLOUT;
        return true;
    case NET_SOCKET_CONNECTED:
        break;
    }
    if (selectedEvents & NET_EVENT_READ) *events |= POLLIN;
    if ((selectedEvents & NET_EVENT_WRITE) && sendBuffer.Waiting() > 0) *events |= POLLOUT;
    if (stream) *events |= POLLRDHUP;
    return true;
}

int GNetSocketWindows::TakePollEvents(short reported) {
    if (reported & POLLNVAL) {
        // The handle was closed behind this socket's back; it is not ours to close again.
        handle = -1;
        LoseConnection();
        return 0;
    }
    const bool failed = reported & (POLLERR | POLLHUP);
    int events = 0;
    switch (state) {
    case NET_SOCKET_IDLE:
        return 0;
    case NET_SOCKET_LISTENING:
        if (reported & POLLIN) events |= NET_EVENT_ACCEPT;
        return events & selectedEvents;
    case NET_SOCKET_CONNECTING: {
        if (!(reported & POLLOUT) && !failed) return 0;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        if (error != 0) return NET_EVENT_CLOSE;
        state = NET_SOCKET_CONNECTED;
        return NET_EVENT_CONNECT & selectedEvents;
    }
    case NET_SOCKET_CONNECTED:
        break;
    }
    if (!stream) {
        if (failed) {
            // An ICMP error on a datagram socket; take it off so poll does not report it again.
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size);
        }
        if ((reported & POLLIN) && (selectedEvents & NET_EVENT_READ)) events |= NET_EVENT_READ;
        if ((reported & POLLOUT) && (selectedEvents & NET_EVENT_WRITE)) events |= NET_EVENT_WRITE;
        return events;
    }
    const bool hungUp = failed || (reported & POLLRDHUP);
    // Reading drains what the peer sent before it went and closes the socket at the end.
    if ((selectedEvents & NET_EVENT_READ) && ((reported & POLLIN) || hungUp)) events |= NET_EVENT_READ;
    if ((reported & POLLOUT) && (selectedEvents & NET_EVENT_WRITE) && !failed) events |= NET_EVENT_WRITE;
    // A connection that is gone is closed whether or not its owner asked for the close event;
    // otherwise it would be reported again on every pass.
    if (hungUp && !(events & NET_EVENT_READ)) events |= NET_EVENT_CLOSE;
    return events;
}
