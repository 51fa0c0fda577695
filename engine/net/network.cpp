#include "engine/net/network.h"

#include "engine/net/net_message.h"

#include <poll.h>

namespace {

// The order in which one socket's events of one pass are handled.
constexpr int kEventOrder[] = {NET_EVENT_CONNECT, NET_EVENT_ACCEPT, NET_EVENT_READ, NET_EVENT_WRITE, NET_EVENT_CLOSE};

void SendWaiting(GNetSocketWindows& socket) {
    if (socket.stream)
        socket.Send();
    else
        socket.SendTo();
}

}  // namespace

void AddNetConnection(NET_CONNECTION_LIST& list, std::unique_ptr<NET_CONNECTION> entry) {
    list.push_back(std::move(entry));
}

GNetwork::GNetwork(const std::array<uint32_t, 4>& identificationWords, GNetMessageHandler* messageHandler)
    : identification(identificationWords), handler(messageHandler) {
    AddLoopHandler(this);
}

GNetwork::~GNetwork() { RemoveLoopHandler(this); }

GNetSocketWindows* GNetwork::AddSocket(std::unique_ptr<GNetSocketWindows> socket, int id) {
    GNetSocketWindows* added = socket.get();
    added->handler = handler;
    added->id = id;
    auto entry = std::make_unique<NET_CONNECTION>();
    entry->socket = std::move(socket);
    entry->id = id;
    AddNetConnection(connections, std::move(entry));
    return added;
}

bool GNetwork::SendMessage(GNetSocketWindows& socket, int value, int type, const void* payload, int payloadLength) {
    const int total = GNetSocket::BuildMessage(payloadLength, *this, value, type, payload);
    if (total < 0 || !socket.sendBuffer.Store(messageBuffer.data(), total)) return false;
    SendWaiting(socket);
    return true;
}

GNetSocketWindows* GNetwork::FindSocket(int handle) const {
    for (const auto& entry : connections)
        if (entry->socket && entry->socket->IsSocket(handle)) return entry->socket.get();
    return nullptr;
}

void GNetwork::HandleSocketEvent(int handle, int event) {
    GNetSocketWindows* socket = FindSocket(handle);
    if (!socket) return;
    switch (event) {
    case NET_EVENT_READ:
        if (socket->stream)
            socket->Receive();
        else
            socket->ReceiveFrom();
        break;
    case NET_EVENT_ACCEPT: {
        const int accepted = socket->Accept();
        if (accepted < 0) break;
        auto peer = std::make_unique<GNetSocketWindows>();
        peer->handle = accepted;
        peer->stream = 1;
        peer->state = NET_SOCKET_CONNECTED;
        // An accepted connection reports the events its listener was opened for.
        peer->selectedEvents = socket->selectedEvents & ~NET_EVENT_ACCEPT;
        AddSocket(std::move(peer), kNetAcceptedId);
        break;
    }
    case NET_EVENT_CONNECT: {
        const int total = GNetSocket::BuildMessage(0, *this, kNetConnectValue, kNetConnectType, nullptr);
        socket->sendBuffer.Store(messageBuffer.data(), total);
        HandleSocketEvent(handle, NET_EVENT_WRITE);
        break;
    }
    case NET_EVENT_WRITE:
        SendWaiting(*socket);
        break;
    case NET_EVENT_CLOSE:
        socket->Close();
        break;
    default:
        break;
    }
}

void GNetwork::PollSockets() {
    std::vector<pollfd> polled;
    std::vector<size_t> polledEntry;
    for (size_t i = 0; i < connections.size(); ++i) {
        const GNetSocketWindows* socket = connections[i]->socket.get();
        short events = 0;
        if (!socket || !socket->GetPollRequest(&events)) continue;
        polled.push_back({socket->handle, events, 0});
        polledEntry.push_back(i);
    }
    if (polled.empty() || ::poll(polled.data(), polled.size(), 0) <= 0) return;
    // Sockets accepted during this pass are appended and first polled on the next one.
    for (size_t k = 0; k < polled.size(); ++k) {
        if (polled[k].revents == 0) continue;
        GNetSocketWindows* socket = connections[polledEntry[k]]->socket.get();
        if (!socket || socket->handle != polled[k].fd) continue;  // closed by an earlier event
        const int events = socket->TakePollEvents(polled[k].revents);
        for (int event : kEventOrder) {
            if (!(events & event)) continue;
            if (socket->handle != polled[k].fd) break;
            HandleSocketEvent(polled[k].fd, event);
        }
    }
}
