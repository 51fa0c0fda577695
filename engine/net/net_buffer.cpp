/*
 * Queues bytes in one array: Store appends at length and Consume advances offset, so used space
 * gathers at the front until Store needs room. Store then tries Compact first and calls Reserve
 * only if that is not enough.
 */
#include "engine/net/net_buffer.h"

#include <cstring>

NET_BUFFER::~NET_BUFFER() { Free(); }

void NET_BUFFER::Free() {
    data.reset();
    capacity = length = offset = 0;
}

void NET_BUFFER::Compact() {
    if (offset == 0) return;
    const int waiting = Waiting();
    if (waiting > 0) std::memmove(data.get(), data.get() + offset, static_cast<size_t>(waiting));
    offset = 0;
    length = waiting;
}

void NET_BUFFER::Reserve(int newCapacity) {
    if (newCapacity <= capacity) return;
    auto grown = std::make_unique<uint8_t[]>(static_cast<size_t>(newCapacity));
    // Copies from the array's start, used bytes included, so offset stays valid.
    if (length > 0) std::memcpy(grown.get(), data.get(), static_cast<size_t>(length));
    data = std::move(grown);
    capacity = newCapacity;
}

bool NET_BUFFER::Store(const void* bytes, int count) {
    // Comparing with the room left avoids the overflow that adding a huge count could cause.
    if (count < 0 || count > kNetMaxSendBuffer - Waiting()) return false;
    if (count == 0) return true;
    if (Waiting() == 0) Clear();
    if (capacity - length < count) {
        Compact();
        if (capacity - length < count) {
            // Doubling keeps a stream of small appends linear.
            const int needed = length + count;
            const int doubled = capacity < kNetMaxSendBuffer / 2 ? capacity * 2 : kNetMaxSendBuffer;
            // With capacity 16384 and 16000 bytes waiting, storing 1000 reserves 32768; from
            // capacity 0, needed wins.
            Reserve(needed > doubled ? needed : doubled);
        }
    }
    std::memcpy(data.get() + length, bytes, static_cast<size_t>(count));
    length += count;
    return true;
}

void NET_BUFFER::Consume(int count) {
    if (count <= 0) return;
    offset += count < Waiting() ? count : Waiting();
    if (offset >= length) Clear();
}
