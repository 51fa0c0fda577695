#pragma once
// The socket message: a 28-byte little-endian header and a payload, over TCP or UDP.
//   0 16 sender identification (the four identification words of the sending network object)
//  16  4 value
//  20  4 type (14: a service message)
//  24  4 payload length in bytes
//  28    payload
#include <cstddef>
#include <cstdint>

constexpr int kNetHeaderSize = 28;
constexpr int kNetServiceType = 14;
// The message a socket sends when its connection is made.
constexpr int kNetConnectType = 4;
constexpr int kNetConnectValue = -3;
// A header announcing more than this is taken for a broken or hostile peer: far above any turn
// packet or map the game sends, small enough that one connection's buffer stays bounded.
constexpr int kNetMaxPayload = 4 * 1024 * 1024;
constexpr int kNetMaxMessage = kNetHeaderSize + kNetMaxPayload;

struct NET_MESSAGE_HEADER {
    uint8_t sender[16] = {};
    int32_t value = 0;
    int32_t type = 0;
    int32_t payloadLength = 0;
};

// Reads the header at bytes (at least kNetHeaderSize of them).
NET_MESSAGE_HEADER ReadNetMessageHeader(const uint8_t* bytes);
void WriteNetMessageHeader(const NET_MESSAGE_HEADER& header, uint8_t* bytes);
// A payload length that this layer accepts from a peer or sends.
inline bool IsValidNetPayloadLength(int32_t length) { return length >= 0 && length <= kNetMaxPayload; }
