// A turn packet as a history hands it to a slot: the first byte picks the slot, the rest is
// the packet. A packet taken must describe a block that holds its records and room for its
// capacity, so that the next append and the next write stay inside it.
#include <cstddef>
#include <cstdint>

#include "engine/base/byte_io.h"
#include "sim/command_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static COMMAND_STREAM stream;
    ResetTurnPackets(stream);
    const int slot = data[0] % kStreamSlots;
    const uint32_t bytes = static_cast<uint32_t>(size - 1);
    if (!LoadTurnPacket(slot, stream, data + 1, bytes)) return 0;
    const TURN_PACKET* packet = stream.packets[static_cast<size_t>(slot)].get();
    if (packet == nullptr) __builtin_trap();
    if (packet->count > packet->records.size() || packet->ByteSize() > bytes) __builtin_trap();
    if (stream.packetBytes[static_cast<size_t>(slot)] < packet->ByteSize()) __builtin_trap();
    kl::ByteWriter out;
    WriteTurnPacket(out, *packet);
    if (out.size() != packet->ByteSize()) __builtin_trap();
    return 0;
}
