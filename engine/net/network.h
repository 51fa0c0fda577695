#pragma once
// Holds GNetwork and NET_CONNECTION.
// GNetwork: the network object. It owns the sockets (its connection list), builds messages
// stamped with its identification, and turns what poll(2) reports on its sockets into the
// socket layer's events on every main-loop pass.
#include "engine/net/net_socket_windows.h"
#include "engine/platform/loop_handler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The id of a socket that the accept event made.
constexpr int kNetAcceptedId = -3;

struct NET_CONNECTION {
    std::unique_ptr<GNetSocketWindows> socket;
    int id = -1;
    // Removed while a pass ran; the entry goes when the outermost pass ends.
    bool removed = false;
};
// An accepted connection (id kNetAcceptedId) that loses its connection (GNetSocketWindows::
// LoseConnection) leaves the list when the outermost pass ends, as a removed one does; the close
// event tells its owner first. Any other socket stays, closed and without buffers, until its owner
// removes or opens it again.

using NET_CONNECTION_LIST = std::vector<std::unique_ptr<NET_CONNECTION>>;

void AddNetConnection(NET_CONNECTION_LIST& list, std::unique_ptr<NET_CONNECTION> entry);

class GNetwork : public GLoopHandler {
public:
    // Stamped on every message this object builds.
    std::array<uint32_t, 4> identification{};
    std::vector<uint8_t> messageBuffer;
    NET_CONNECTION_LIST connections;
    GNetMessageHandler* handler = nullptr;

    // Adds itself to the main loop's handlers, and leaves them when destroyed.
    explicit GNetwork(const std::array<uint32_t, 4>& identification = {}, GNetMessageHandler* handler = nullptr);
    ~GNetwork() override;
    GNetwork(const GNetwork&) = delete;
    GNetwork& operator=(const GNetwork&) = delete;

    // Appends a connection for the socket, which gets this object's handler and the id.
    GNetSocketWindows* AddSocket(std::unique_ptr<GNetSocketWindows> socket, int id);
    // Closes the socket and drops its connection. While events are handled or the socket
    // delivers, the entry stays (closed, marked removed) until that pass ends, so a message handler
    // may remove any connection, the delivering one included. Never erase from connections
    // while a pass runs. False when the socket has no connection here.
    bool RemoveSocket(GNetSocketWindows* socket);
    // Builds a message, queues it behind whatever waits on the socket and sends what the socket
    // takes now. False when the socket is closed, the payload length is refused or the send buffer
    // is full.
    bool SendMessage(GNetSocketWindows& socket, int value, int type, const void* payload, int payloadLength);

    // One event for the socket with this handle (the first connection whose socket it is).
    void HandleSocketEvent(int handle, int event);
    // Polls every open socket without waiting and handles what each reports.
    void PollSockets();
    void OnLoopPass() override { PollSockets(); }

    // The bytes the send and receive buffers of every connection hold allocated.
    size_t BufferBytes() const;

private:
    int passDepth = 0;

    GNetSocketWindows* FindSocket(int handle) const;
    void HandleEvent(GNetSocketWindows& socket, int event);
    void PollOnce();
    void BeginPass() { ++passDepth; }
    void EndPass();
    void DropRemoved();
};
