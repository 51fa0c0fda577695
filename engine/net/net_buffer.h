#pragma once
// NET_BUFFER: the bytes a socket has yet to send, or has received and not yet handed on. The
// waiting bytes run from offset to length; capacity is the size of the owned array.
#include <cstdint>
#include <memory>

// Nothing local may queue more than this on one socket; a peer that stops reading cannot make the
// game grow its memory without end.
constexpr int kNetMaxSendBuffer = 16 * 1024 * 1024;

class NET_BUFFER {
public:
    int capacity = 0;
    int length = 0;
    int offset = 0;
    std::unique_ptr<uint8_t[]> data;

    NET_BUFFER() = default;
    NET_BUFFER(const NET_BUFFER&) = delete;
    NET_BUFFER& operator=(const NET_BUFFER&) = delete;
    virtual ~NET_BUFFER();

    int Waiting() const { return length - offset; }
    // Appends behind the bytes that still wait (never over them), moving them to the front or
    // growing the array when needed. False, with the buffer unchanged, for a negative count or
    // when the waiting bytes would pass kNetMaxSendBuffer.
    bool Store(const void* bytes, int count);
    // Marks count waiting bytes as used; once none wait, offset and length return to 0.
    void Consume(int count);
    // Moves the waiting bytes to the start of the array.
    void Compact();
    // Makes the array at least newCapacity bytes, keeping the bytes stored.
    void Reserve(int newCapacity);
    void Clear() { offset = length = 0; }
    void Free();
};
