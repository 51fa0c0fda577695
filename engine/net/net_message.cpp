/*
 * Converts the header field by field, in the same order both ways, so a change to one function
 * needs the same change in the other.
 */
#include "engine/net/net_message.h"

#include "engine/base/byte_io.h"

#include <cstring>

NET_MESSAGE_HEADER ReadNetMessageHeader(const uint8_t* bytes) {
    kl::ByteReader reader(bytes, kNetHeaderSize);
    NET_MESSAGE_HEADER header;
    reader.Bytes(header.sender, sizeof header.sender);
    header.value = reader.I32();
    header.type = reader.I32();
    header.payloadLength = reader.I32();
    return header;
}

void WriteNetMessageHeader(const NET_MESSAGE_HEADER& header, uint8_t* bytes) {
    kl::ByteWriter writer;
    writer.Bytes(header.sender, sizeof header.sender);
    writer.I32(header.value);
    writer.I32(header.type);
    writer.I32(header.payloadLength);
    // The fields fill 16 + 3 * 4 = 28 bytes, and the caller's array must hold them all.
    std::memcpy(bytes, writer.bytes().data(), kNetHeaderSize);
}
