#pragma once
// The command stream: the lock-step order channel of a session. While the stream records, an
// order of the local player is written as a STREAM_ORDER into its player's TURN_PACKET, and at
// each turn boundary RunTurnOrders executes every packet on every machine in the same order.
// Besides object orders (codes 0-50) the packets carry the session messages (codes 100-106,
// sim/session_messages.h).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/queued_command.h"
#include "sim/session_interfaces.h"

struct GAME_OBJECT;
struct SELECTION;
struct COMMAND_STREAM;
namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

// One order as it travels (14 bytes, little-endian).
struct STREAM_ORDER {
    uint16_t objectIndex = 0;  // slot of the ordered object in pool 0
    uint8_t mode = 0;          // IssueCommand's queue mode
    uint8_t code = 0;          // command code 0-50, session message 100-106
    uint16_t typeIndex = 0xFFFF;
    uint16_t x = 0xFFFF;  // read back sign-extended
    uint16_t y = 0xFFFF;
    uint8_t abilityItem = kNoAbilityItem;
    uint8_t reserved = 0;  // always written as 0, so that equal games give equal bytes
    uint16_t targetIndex = 0xFFFF;  // 0xFFFF no target
};
constexpr uint32_t kStreamOrderBytes = 14;
constexpr uint32_t kTurnPacketHeadBytes = 13;
constexpr uint8_t kTurnPacketKind = 8;
constexpr uint16_t kNoStreamIndex = 0xFFFF;

// Packet slots: 0-7 the players' packets of the turn being executed; in network game modes 17
// is the local packet being filled and 16 a copy of the one last sent.
constexpr int kStreamSlots = 18;
// The most records a packet read back may claim room for: far above a turn's orders and its
// longest chat (32,768 records).
constexpr uint32_t kMaxTurnPacketRecords = 1u << 20;
constexpr int kExecutedSlots = 8;
constexpr int kStreamSentSlot = 16;
constexpr int kStreamFillingSlot = 17;

// The build order's skip flags the executor passes: the law's control lock and the check that
// the selection is the local player's both depend on the local machine.
constexpr uint32_t kStreamBuildSkipLock = 1;
constexpr uint32_t kStreamBuildSkipOwner = 2;

// The session-message codes.
enum StreamCode : uint8_t {
    kStreamGather = 8,
    kStreamDiplomacy = 100,
    kStreamChat = 101,
    kStreamTeamLeft = 102,
    kStreamSpeed = 103,
    kStreamPause = 104,
    kStreamResume = 105,
    kStreamLanding = 106,
};

// One player's orders of one turn. `records` is the block: its size is the room the block
// really has, which `capacity` never exceeds, so an append can never write past it.
struct TURN_PACKET {
    uint8_t kind = kTurnPacketKind;
    uint32_t header = 0;  // bits 0-7 player, 16-17 turn counter mod 4, 29-31 draw-sum check
    uint32_t capacity = 0;
    uint32_t count = 0;
    std::vector<STREAM_ORDER> records;

    // 13 + 14 x count: the bytes written and sent.
    uint32_t ByteSize() const { return kTurnPacketHeadBytes + kStreamOrderBytes * count; }
};

void WriteStreamOrder(kl::ByteWriter& out, const STREAM_ORDER& order);
STREAM_ORDER ReadStreamOrder(kl::ByteReader& in);
// The packet as written: kind, header, capacity, count and the `count` records.
void WriteTurnPacket(kl::ByteWriter& out, const TURN_PACKET& packet);

// What the executor does by default: the selection's build order, the building cursor's verdict
// set to allowed, the object's follow link set.
bool StreamBuildOrder(SELECTION& selection, int32_t type_index, int32_t x, int32_t y, uint32_t skip_flags);
void AllowStreamPlacement();
void SetFollowLink(GAME_OBJECT& object, GAME_OBJECT& target);

// What the stream asks of the rest of the game; each answers as a game without it would.
struct COMMAND_STREAM_SERVICES {
    // The histories' part of the session start: opens them, writes the header (record) or
    // reads the recorded seed (replay), and answers the seed; it may clear frameLogOn or turn a
    // replay into a recording. Null until the history files exist: then no frame history is
    // kept and a replay, having nothing to read, records instead.
    std::function<int32_t(COMMAND_STREAM&, int32_t seed)> beginHistory;
    // The history block of a turn (record: write the packets; replay: read them into slots
    // 0-7); null until the history files exist.
    std::function<void(COMMAND_STREAM&)> historyBlock;
    // Closes the command history after the turn; null without history files.
    std::function<void(COMMAND_STREAM&)> closeHistory;
    // A replay's turn: loads each recorded block of the tick into slots 0-7 and runs `execute`
    // after each (at least once). Null: the history block hook, then one execution.
    std::function<void(COMMAND_STREAM&, const std::function<void()>& execute)> replayTurn;
    // The frame history: the frame byte of a step, the turn-wait marker, its end; and the
    // lobby's slots written to or read from the history. Null: no frame history.
    std::function<uint8_t(uint8_t byte)> frameByte;
    std::function<void(int32_t tick)> writeTurnWait;
    std::function<bool(int32_t tick)> matchTurnWait;
    std::function<void()> closeFrameHistory;
    std::function<void()> transferLobbySlots;
    // The selection's build order for code 1 (skip flags: bit 0 step 1, bit 1 step 3).
    std::function<bool(SELECTION&, int32_t type_index, int32_t x, int32_t y, uint32_t skip_flags)> buildOrder =
        StreamBuildOrder;
    // The building cursor's placement verdict set to "allowed" before a stream build order.
    std::function<void()> allowPlacement = AllowStreamPlacement;
    // Sets the object's follow link (the queue's clearFollow drops it).
    std::function<void(GAME_OBJECT&, GAME_OBJECT& target)> setFollow = SetFollowLink;
    // Each executed record with its slot, before it takes effect (the driver's trace).
    std::function<void(int slot, const STREAM_ORDER&)> traceRecord;
};
COMMAND_STREAM_SERVICES& GetCommandStreamServices();
void ResetCommandStreamServices();

struct COMMAND_STREAM final : CommandStream {
    COMMAND_STREAM() = default;
    ~COMMAND_STREAM() override;
    COMMAND_STREAM(const COMMAND_STREAM&) = delete;
    COMMAND_STREAM& operator=(const COMMAND_STREAM&) = delete;

    // The session's view of the stream.
    int32_t Mode() const override { return mode; }
    bool FrameLogOn() const override { return frameLogOn != 0; }
    int32_t BeginSession(int32_t mode, bool frame_history, int32_t seed) override;
    void CopyTurnPacket(int from_slot, int to_slot) override;
    uint32_t GetPacketHeader(int slot) const override;
    void SetPacketHeader(int slot, uint32_t header) override;
    void ClearPacketRecords(int slot) override;
    void RunTurnOrders() override;
    void TransferLobbySlots() override;
    uint8_t TransferFrameByte(uint8_t byte) override;
    void WriteTurnWait(int32_t game_tick) override;
    bool MatchTurnWait(int32_t game_tick) override;
    void CloseFrameHistory() override;

    // Where the history files are (set at start-up) and how far a replay has read.
    std::string commandLogPath;
    std::string frameLogPath;
    int64_t commandLogLength = 0;
    int64_t readOffset = 0;
    int32_t mode = 0;  // 0 off, 1 record, 2 replay, 3 replay then record
    uint8_t frameLogOn = 0;
    // The gather store point the selection orders set before they record a gather order.
    GAME_OBJECT* storeObject = nullptr;
    int16_t storeX = -1, storeY = -1;
    std::array<std::unique_ptr<TURN_PACKET>, kStreamSlots> packets;  // none until a session resets them
    std::array<uint32_t, kStreamSlots> packetBytes{};  // the block sizes; 13 when empty
};

// The game's one stream.
COMMAND_STREAM& GameCommandStream();
// Puts the game's stream in as the session's CommandStream and as the queue's recorder.
void InstallCommandStream();

// One record from a queued command (the reserved byte 0).
void FillStreamOrder(const GAME_OBJECT& object, STREAM_ORDER& out, const QUEUED_COMMAND& command, int32_t mode,
                     uint8_t abilityItem);
// Appends the order to its player's packet (slot 17 in game modes 2 and 3); a gather order
// takes a second record with the store point, which also becomes the caller's command's
// target. Nothing unless the stream records or keeps the frame history.
void RecordOrder(COMMAND_STREAM& stream, GAME_OBJECT& object, QUEUED_COMMAND& command, int32_t mode,
                 uint8_t abilityItem);
void RecordOrder(GAME_OBJECT& object, QUEUED_COMMAND& command, int32_t mode, uint8_t abilityItem);
// Copies the packet into the slot. A block too small for its count is replaced by one sized
// for its capacity; the slot's capacity field then holds what its block really has.
void CopyTurnPacket(int slot, COMMAND_STREAM& stream, const TURN_PACKET& packet);
// A packet read from a history into a slot: kind 8, header = the slot, capacity and count as
// read. The block is sized for the larger of the recorded byte size and the recorded capacity
// (and is kept when it is larger still), so a later append stays inside it. False (the slot
// emptied) for a packet shorter than its head, whose count its bytes do not hold, or whose
// capacity passes kMaxTurnPacketRecords.
bool LoadTurnPacket(int slot, COMMAND_STREAM& stream, const uint8_t* bytes, uint32_t size);
void ResetTurnPackets(COMMAND_STREAM& stream);
void FreeTurnPackets(COMMAND_STREAM& stream);
bool IsReplayingCommandLog(const COMMAND_STREAM& stream);
void RunTurnOrders(COMMAND_STREAM& stream);

// "code C obj I mode M type T x X y Y item A target G": a record decoded for the trace.
std::string DescribeStreamOrder(const STREAM_ORDER& order);
