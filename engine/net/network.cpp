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
    if (socket.handle < 0) return false;  // nothing would ever send it
    const int total = GNetSocket::BuildMessage(payloadLength, *this, value, type, payload);
    if (total < 0 || !socket.sendBuffer.Store(messageBuffer.data(), total)) return false;
    SendWaiting(socket);
    return true;
}

bool GNetwork::RemoveSocket(GNetSocketWindows* socket) {
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        NET_CONNECTION& entry = **it;
        if (!socket || entry.socket.get() != socket || entry.removed) continue;
        socket->Close();
        if (passDepth > 0 || socket->IsDelivering()) {
            // Whoever is running the pass or delivering still holds the entry and the socket.
            entry.removed = true;
        } else {
            connections.erase(it);
        }
        return true;
    }
    return false;
}

void GNetwork::EndPass() {
    if (--passDepth == 0) DropRemoved();
}

void GNetwork::DropRemoved() {
    std::erase_if(connections, [](const std::unique_ptr<NET_CONNECTION>& entry) {
        const GNetSocketWindows* socket = entry->socket.get();
        // Nobody but this list holds an accepted connection whose peer is gone; its owner has
        // had the close event.
        const bool gone = entry->removed || (entry->id == kNetAcceptedId && socket &&
                                             socket->LostConnection() && socket->handle < 0);
        // Removed from inside a delivery that no pass of ours surrounds: it goes after the next.
        return gone && !(socket && socket->IsDelivering());
    });
}

size_t GNetwork::BufferBytes() const {
    size_t total = 0;
    for (const auto& entry : connections)
        if (const GNetSocketWindows* socket = entry->socket.get())
            total += static_cast<size_t>(socket->sendBuffer.capacity) + static_cast<size_t>(socket->receiveBuffer.capacity);
    return total;
}

GNetSocketWindows* GNetwork::FindSocket(int handle) const {
    for (const auto& entry : connections)
        if (!entry->removed && entry->socket && entry->socket->IsSocket(handle)) return entry->socket.get();
    return nullptr;
}

void GNetwork::HandleSocketEvent(int handle, int event) {
    BeginPass();
    if (GNetSocketWindows* socket = FindSocket(handle)) HandleEvent(*socket, event);
    EndPass();
}

void GNetwork::HandleEvent(GNetSocketWindows& socket, int event) {
    switch (event) {
    case NET_EVENT_READ:
        if (socket.stream)
            socket.Receive();
        else
            socket.ReceiveFrom();
        break;
    case NET_EVENT_ACCEPT: {
        const int accepted = socket.Accept();
        if (accepted < 0) break;
        auto peer = std::make_unique<GNetSocketWindows>();
        peer->handle = accepted;
        peer->stream = 1;
        peer->state = NET_SOCKET_CONNECTED;
        // An accepted connection reports the events its listener was opened for.
        peer->selectedEvents = socket.selectedEvents & ~NET_EVENT_ACCEPT;
        AddSocket(std::move(peer), kNetAcceptedId);
        break;
    }
    case NET_EVENT_CONNECT: {
        const int total = GNetSocket::BuildMessage(0, *this, kNetConnectValue, kNetConnectType, nullptr);
        socket.sendBuffer.Store(messageBuffer.data(), total);
        HandleEvent(socket, NET_EVENT_WRITE);
        break;
    }
    case NET_EVENT_WRITE:
        SendWaiting(socket);
        break;
    case NET_EVENT_CLOSE:
        socket.LoseConnection();
        break;
    default:
        break;
    }
}

void GNetwork::PollSockets() {
    BeginPass();
    PollOnce();
    EndPass();
}

void GNetwork::PollOnce() {
    std::vector<pollfd> polled;
    // Entries stay where they are until the pass ends (removals wait), so these stay valid
    // whatever the handlers do; sockets added during the pass are first polled on the next one.
    std::vector<NET_CONNECTION*> polledEntry;
    for (const auto& entry : connections) {
        const GNetSocketWindows* socket = entry->socket.get();
        short events = 0;
        if (entry->removed || !socket || !socket->GetPollRequest(&events)) continue;
        polled.push_back({socket->handle, events, 0});
        polledEntry.push_back(entry.get());
    }
    if (polled.empty() || ::poll(polled.data(), polled.size(), 0) <= 0) return;
    for (size_t k = 0; k < polled.size(); ++k) {
        if (polled[k].revents == 0) continue;
        NET_CONNECTION& entry = *polledEntry[k];
        GNetSocketWindows* socket = entry.socket.get();
        // Closed, removed or opened again by an earlier event's handler.
        if (entry.removed || !socket || socket->handle != polled[k].fd) continue;
        const unsigned closes = socket->CloseCount();
        const int events = socket->TakePollEvents(polled[k].revents);
        for (int event : kEventOrder) {
            if (!(events & event)) continue;
            if (entry.removed || socket->CloseCount() != closes || socket->handle != polled[k].fd) break;
            HandleEvent(*socket, event);
        }
    }
}
