// A command history from arbitrary bytes, read as a replay reads it: the header, the slots, then
// every block at its own tick. Nothing crashes or reads past the input, a block that reads
// writes back to bytes that read to the same block, and a replay never goes backwards. The same
// bytes then serve as a frame history, stepped and checked tick by tick.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/base/byte_io.h"
#include "sim/command_log.h"

namespace {

void CheckBlockRoundTrip(const HISTORY_BLOCK& block) {
    std::array<std::span<const uint8_t>, kHistoryPlayerSlots> spans{};
    // Several packets of one slot cannot be written as one block; test the first of each.
    for (const HISTORY_PACKET& packet : block.packets)
        if (spans[packet.slot].empty()) spans[packet.slot] = packet.bytes;
    kl::ByteWriter out;
    WriteTurnBlockBytes(out, block.tick, block.seed, block.drawSum, spans);
    if (out.size() == 0) return;  // only empty packets
    size_t offset = 0;
    HISTORY_BLOCK again;
    if (!ReadTurnBlockBytes(out.bytes(), offset, again) || offset != out.size()) std::abort();
    std::array<std::span<const uint8_t>, kHistoryPlayerSlots> read_back{};
    for (const HISTORY_PACKET& packet : again.packets) read_back[packet.slot] = packet.bytes;
    kl::ByteWriter twice;
    WriteTurnBlockBytes(twice, again.tick, again.seed, again.drawSum, read_back);
    if (twice.bytes() != out.bytes()) std::abort();
}

void ReplayCommands(const uint8_t* data, size_t size) {
    kl::ByteReader in(data, size);
    COMMAND_LOG_HEADER header;
    if (!ReadCommandLogHeaderBytes(in, header)) return;
    std::array<PLAYER_SLOT, kPlayerSlotCount> slots;
    if (!ReadCommandLogSlotBytes(in, slots)) return;

    COMMAND_LOG log;
    log.mode = COMMAND_LOG_REPLAY;
    log.commandBytes.assign(data, data + size);
    log.commandLoaded = true;
    log.readOffset = in.position();
    log.commandLogLength = FindWholeBlocksEnd(log.commandBytes, in.position());
    if (log.commandLogLength > size) std::abort();
    for (int guard = 0; guard < 4096 && log.readOffset + 4 <= log.commandLogLength; ++guard) {
        // Run at the tick of the next block with its own seed and sum, so that the walk goes on.
        kl::ByteReader peek(log.commandBytes.data() + log.readOffset, log.commandLogLength - log.readOffset);
        const int32_t tick = peek.I32();
        const int32_t seed = peek.I32();
        const int32_t sum = peek.I32();
        const size_t before = log.readOffset;
        const HISTORY_TURN turn = ReadTurnBlocks(log, tick, seed, sum, header.gameMode);
        if (log.readOffset < before || log.readOffset > log.commandLogLength) std::abort();
        for (const HISTORY_BLOCK& block : turn.blocks) {
            for (const HISTORY_PACKET& packet : block.packets)
                if (packet.slot < 0 || packet.slot >= kHistoryPlayerSlots || packet.bytes.size() < kHistoryPacketHeadBytes)
                    std::abort();
            CheckBlockRoundTrip(block);
        }
        if (turn.result == HISTORY_READ::kMismatch || log.readOffset == before) break;
    }
}

void ReplayFrames(const uint8_t* data, size_t size) {
    COMMAND_LOG log;
    log.mode = COMMAND_LOG_REPLAY;
    log.frameLogOn = 1;
    log.frameOpen = true;
    log.frameBytes.assign(data, data + size);
    static constexpr uint16_t kCodes[] = {kMarkerDraw, kMarkerPopup, kMarkerInput, kMarkerTurnWait};
    for (int32_t tick = 0; tick < 64; ++tick) {
        const size_t before = log.framePosition;
        const uint8_t byte = FrameLogStep(log, tick, 7);
        if (byte != 7 && byte > 1) std::abort();
        for (uint16_t code : kCodes) CheckFrameMarker(log, code, tick);
        if (log.framePosition < before || log.framePosition > size) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplayCommands(data, size);
    ReplayFrames(data, size);
    return 0;
}
