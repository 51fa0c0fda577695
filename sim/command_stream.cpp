/*
 * Carries orders from the moment they are given to the turn that runs them. RecordOrder packs each
 * order into fixed-size records held in packets by slot, and RunTurnOrders unpacks packets 0-7 in
 * slot order, handing each accepted record to IssueCommand, the build order or the session
 * messages. Objects travel as indexes into the main pool, so a record is looked up again when it
 * runs and may no longer name a live object. BeginSession has to set the mode first: mode 0 runs
 * nothing, 1 records, 2 and 3 replay. InstallCommandStream connects the command queue to the one
 * game stream.
 */
#include "sim/command_stream.h"

#include <algorithm>
#include <cstdio>

#include "data/error_log.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "sim/command_queue.h"
#include "sim/game_object.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/selection.h"
#include "sim/selection_orders.h"
#include "sim/session.h"
#include "sim/session_messages.h"

namespace {

// Hooks to the rest of the game, shared by all streams. Most are tested before the call and may be
// empty; setFollow, allowPlacement and buildOrder are called untested and must stay filled.
COMMAND_STREAM_SERVICES services;

// Unload is the exception twice below: it leaves holdsPosition alone, and it is the one object
// order accepted from an object that has a parent.
constexpr int32_t kUnloadCode = 29;
constexpr int32_t kBuildCode = 1;
constexpr int32_t kMoveCode = 2;

// Tests the game's mode, not the stream's: 2 and 3 mean a network game here, but a replay in
// COMMAND_STREAM::mode.
bool NetworkGameMode() { return GAME_MODE == 2 || GAME_MODE == 3; }

// Coordinates travel as 16 bits. A cell of -1 is stored as 65535 and comes back as -1; values
// outside -32768 to 32767 do not survive the trip.
int32_t SignExtend(uint16_t v) { return static_cast<int16_t>(v); }

// Null, an object without a slot and a slot too high for the field all give kNoStreamIndex. The
// upper bound also keeps a real slot from being read back as the marker.
uint16_t PoolIndex(const GAME_OBJECT* object) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    if (object == nullptr || pool == nullptr) return kNoStreamIndex;
    const int32_t slot = pool->SlotOf(object);
    return slot < 0 || slot >= kNoStreamIndex ? kNoStreamIndex : static_cast<uint16_t>(slot);
}

// The live object of pool 0 a record names; null for an index beyond the used count or a
// free slot.
GAME_OBJECT* LiveObject(uint16_t index) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    // The used count is clamped to the capacity, so a wrong count cannot lead outside the pool.
    // With 10 slots in use, index 9 is looked up and index 10 is refused.
    if (pool == nullptr || index >= std::clamp(pool->count, 0, pool->capacity)) return nullptr;
    GAME_OBJECT& object = (*pool)[index];
    // An index names a slot, not a particular object: if the slot was refilled since recording,
    // the new occupant is returned. The executor's age test drops such an object if it is recent.
    return object.inUse ? &object : nullptr;
}

// The header keeps the low three bits of the slot number, so slot 3 gives 3 and slot 8 gives 0.
std::unique_ptr<TURN_PACKET> EmptyPacket(int slot) {
    auto packet = std::make_unique<TURN_PACKET>();
    packet->header = static_cast<uint32_t>(slot & 7);
    return packet;
}

// Null stands for a slot out of range and for a slot without a block alike, so callers need one
// test for both.
TURN_PACKET* Slot(COMMAND_STREAM& stream, int slot) {
    if (slot < 0 || slot >= kStreamSlots) return nullptr;
    return stream.packets[static_cast<size_t>(slot)].get();
}

// Gives the slot a block of at least `records` records (an existing larger block stays).
TURN_PACKET& Block(COMMAND_STREAM& stream, int slot, uint32_t records) {
    // The slot must already be checked here. Growing may move the records but not the packet
    // itself, so a TURN_PACKET reference held across a second call stays valid; count and capacity
    // are left to the caller.
    std::unique_ptr<TURN_PACKET>& packet = stream.packets[static_cast<size_t>(slot)];
    if (!packet) packet = EmptyPacket(slot);
    if (packet->records.size() < records) packet->records.resize(records);
    stream.packetBytes[static_cast<size_t>(slot)] =
        kTurnPacketHeadBytes + kStreamOrderBytes * static_cast<uint32_t>(packet->records.size());
    return *packet;
}

// The follow and hold-position rules of an object order, then the order itself.
void ExecuteObjectOrder(GAME_OBJECT& object, const STREAM_ORDER& record, QUEUED_COMMAND& command,
                        const STREAM_ORDER* next) {
    const COMMAND_QUEUE_SERVICES& queue = GetCommandQueueServices();
    const bool moves = queue.hasMoveAnimation(object);
    // The old follow link goes first, whatever the order is; only a move onto an object that can
    // itself move sets a new one below. Clearing later would remove the new link.
    queue.clearFollow(object);
    const bool building = object.type != nullptr && object.type->kind == kObjectBuilding;
    if (!building && moves && command.code != kUnloadCode) object.holdsPosition = 0;
    if (command.code == kStreamGather && next != nullptr) {
        object.storeX = next->x;
        object.storeY = next->y;
        object.storeObject = next->targetIndex == kNoStreamIndex ? nullptr : LiveObject(next->targetIndex);
    }
    if (command.code == kMoveCode && command.target != nullptr && queue.hasMoveAnimation(*command.target))
        services.setFollow(object, *command.target);
    // The origin becomes kOriginPlayer here, replacing the simulation origin the executor put into
    // the command.
    IssueCommand(record.mode, kOriginPlayer, object, command, record.abilityItem);
}

// Code 1: the selection's build order for this object alone. The placement verdict and both
// local checks (the law's control lock, whose selection it is) are bypassed: they depend on
// the machine, and every machine must run the order alike.
void ExecuteBuildOrder(GAME_OBJECT& object, const QUEUED_COMMAND& command) {
    SELECTION selection;
    // Filled by hand, so that the object's own selection keeps its back-pointer.
    selection.items[0] = &object;
    selection.count = 1;
    selection.kind = kSelectionObjects;
    selection.cellX = selection.cellY = -1;
    selection.layer = object.layer;
    selection.player = object.owner;
    services.allowPlacement();
    services.buildOrder(selection, command.type_index, command.x, command.y, kStreamBuildSkipLock | kStreamBuildSkipOwner);
    // Emptied by hand as it was filled, so the temporary selection no longer names the object when
    // it goes out of scope.
    selection.items[0] = nullptr;
    selection.count = 0;
    selection.kind = kSelectionNone;
}

}  // namespace

COMMAND_STREAM_SERVICES& GetCommandStreamServices() { return services; }
void ResetCommandStreamServices() { services = COMMAND_STREAM_SERVICES{}; }

// The order and widths of the fields must match ReadStreamOrder: 14 bytes a record.
void WriteStreamOrder(kl::ByteWriter& out, const STREAM_ORDER& order) {
    out.U16(order.objectIndex);
    out.U8(order.mode);
    out.U8(order.code);
    out.U16(order.typeIndex);
    out.U16(order.x);
    out.U16(order.y);
    out.U8(order.abilityItem);
    // Zero is written whatever order.reserved holds, while the reader keeps the byte it finds.
    out.U8(0);
    out.U16(order.targetIndex);
}

// Does not check for the end of the data; LoadTurnPacket compares the count with the bytes left
// before calling it.
STREAM_ORDER ReadStreamOrder(kl::ByteReader& in) {
    STREAM_ORDER order;
    order.objectIndex = in.U16();
    order.mode = in.U8();
    order.code = in.U8();
    order.typeIndex = in.U16();
    order.x = in.U16();
    order.y = in.U16();
    order.abilityItem = in.U8();
    order.reserved = in.U8();
    order.targetIndex = in.U16();
    return order;
}

// A head of 13 bytes, then the records in use. Capacity is written as it stands and may exceed the
// count: capacity 8 with 2 records gives 13 + 28 = 41 bytes.
void WriteTurnPacket(kl::ByteWriter& out, const TURN_PACKET& packet) {
    const uint32_t count = std::min<uint32_t>(packet.count, static_cast<uint32_t>(packet.records.size()));
    out.U8(packet.kind);
    out.U32(packet.header);
    out.U32(packet.capacity);
    out.U32(count);
    for (uint32_t i = 0; i < count; ++i) WriteStreamOrder(out, packet.records[i]);
}

COMMAND_STREAM::~COMMAND_STREAM() { FreeTurnPackets(*this); }

// Returns the seed the session must use, which is the given one unless the history hook answers
// another. An unknown mode counts as 0, which frees the packets.
int32_t COMMAND_STREAM::BeginSession(int32_t session_mode, bool frame_history, int32_t seed) {
    mode = session_mode < 0 || session_mode > 3 ? 0 : session_mode;
    frameLogOn = frame_history && mode != 0;
    storeObject = nullptr;
    storeX = storeY = -1;
    if (mode == 0) {
        FreeTurnPackets(*this);
        return seed;
    }
    ResetTurnPackets(*this);
    // The hook runs after the mode is set and the packets are fresh, so it can rely on both and
    // fill the slots.
    if (services.beginHistory) return services.beginHistory(*this, seed);
    frameLogOn = 0;
    // Without a history there is nothing to replay, so a replay mode falls back to recording.
    if (mode == 2 || mode == 3) mode = 1;
    return seed;
}

void COMMAND_STREAM::CopyTurnPacket(int from_slot, int to_slot) {
    const TURN_PACKET* from = Slot(*this, from_slot);
    if (from == nullptr || to_slot < 0 || to_slot >= kStreamSlots || from_slot == to_slot) return;
    const TURN_PACKET copy = *from;  // the source may be the block the copy replaces
    ::CopyTurnPacket(to_slot, *this, copy);
}

// 0 also is the header of a fresh slot 0, so it does not prove that the block is absent.
uint32_t COMMAND_STREAM::GetPacketHeader(int slot) const {
    if (slot < 0 || slot >= kStreamSlots || !packets[static_cast<size_t>(slot)]) return 0;
    return packets[static_cast<size_t>(slot)]->header;
}

void COMMAND_STREAM::SetPacketHeader(int slot, uint32_t header) {
    if (TURN_PACKET* packet = Slot(*this, slot)) packet->header = header;
}

// Only the count is reset; the block and its capacity stay for the next orders.
void COMMAND_STREAM::ClearPacketRecords(int slot) {
    if (TURN_PACKET* packet = Slot(*this, slot)) packet->count = 0;
}

void COMMAND_STREAM::RunTurnOrders() { ::RunTurnOrders(*this); }

void COMMAND_STREAM::TransferLobbySlots() {
    if (services.transferLobbySlots) services.transferLobbySlots();
}

// Without a hook the byte passes through unchanged.
uint8_t COMMAND_STREAM::TransferFrameByte(uint8_t byte) {
    return services.frameByte ? services.frameByte(byte) : byte;
}

void COMMAND_STREAM::WriteTurnWait(int32_t game_tick) {
    if (services.writeTurnWait) services.writeTurnWait(game_tick);
}

bool COMMAND_STREAM::MatchTurnWait(int32_t game_tick) {
    return services.matchTurnWait ? services.matchTurnWait(game_tick) : false;
}

void COMMAND_STREAM::CloseFrameHistory() {
    if (services.closeFrameHistory) services.closeFrameHistory();
}

COMMAND_STREAM& GameCommandStream() {
    static COMMAND_STREAM stream;
    return stream;
}

bool StreamBuildOrder(SELECTION& selection, int32_t type_index, int32_t x, int32_t y, uint32_t skip_flags) {
    return OrderSelectionToBuild(selection, type_index, x, y, skip_flags);
}

void AllowStreamPlacement() { BUILD_CURSOR_VERDICT = kPlacementAllowed; }

// The creation tick is kept beside the pointer because pool slots are reused: a later object at
// the same address can be told from the followed one.
void SetFollowLink(GAME_OBJECT& object, GAME_OBJECT& target) {
    object.sourceObject = &target;
    object.sourceTick = target.creationTick;
}

void InstallCommandStream() {
    SetCommandStream(&GameCommandStream());
    GetCommandQueueServices().recordOrder = [](GAME_OBJECT& object, const QUEUED_COMMAND& command, int32_t mode,
                                               uint8_t item) {
        // RecordOrder overwrites the command of a gather order, and the hook's caller hands over a
        // const one, so it works on a copy.
        QUEUED_COMMAND copy = command;
        RecordOrder(GameCommandStream(), object, copy, mode, item);
    };
}

// Narrows the command to the record's fields; code and mode keep 8 bits. The command's origin is
// not stored, the executor sets it anew.
void FillStreamOrder(const GAME_OBJECT& object, STREAM_ORDER& out, const QUEUED_COMMAND& command, int32_t mode,
                     uint8_t abilityItem) {
    out.objectIndex = PoolIndex(&object);
    out.mode = static_cast<uint8_t>(mode);
    out.code = static_cast<uint8_t>(command.code);
    out.typeIndex = command.type_index;
    out.x = static_cast<uint16_t>(command.x);
    out.y = static_cast<uint16_t>(command.y);
    out.abilityItem = abilityItem;
    out.reserved = 0;
    out.targetIndex = PoolIndex(command.target);
}

void RecordOrder(COMMAND_STREAM& stream, GAME_OBJECT& object, QUEUED_COMMAND& command, int32_t mode,
                 uint8_t abilityItem) {
    if (stream.mode != 1 && !stream.frameLogOn) return;
    // A network game collects all orders in the filling slot, whoever owns the object; otherwise
    // each owner has a slot of its own.
    const int slot = NetworkGameMode() ? kStreamFillingSlot : object.owner;
    if (slot < 0 || slot >= kStreamSlots) return;
    const uint32_t needed = command.code == kStreamGather ? 2 : 1;
    std::unique_ptr<TURN_PACKET>& held = stream.packets[static_cast<size_t>(slot)];
    if (!held) held = EmptyPacket(slot);
    TURN_PACKET& packet = *held;
    // The block keeps at least its records in use.
    packet.count = std::min<uint32_t>(packet.count, static_cast<uint32_t>(packet.records.size()));
    // Capacity is brought between the count and the real size. The count has to be cut first, or
    // the lower bound of the clamp could exceed the upper one.
    packet.capacity = std::clamp<uint32_t>(packet.capacity, packet.count, static_cast<uint32_t>(packet.records.size()));
    // Grows by just what this order needs: with 3 of 3 records in use, a gather order raises the
    // capacity to 5.
    if (packet.capacity < packet.count + needed) {
        packet.capacity += needed;
        packet.records.resize(packet.capacity);
        stream.packetBytes[static_cast<size_t>(slot)] = kTurnPacketHeadBytes + kStreamOrderBytes * packet.capacity;
    }
    FillStreamOrder(object, packet.records[packet.count++], command, mode, abilityItem);
    // The same command object is reused, so the caller gets it back holding the delivery point
    // instead of the gather target. The stream's store fields must be set before the order is
    // recorded.
    if (needed == 2) {
        // The second record carries the gatherer's delivery point.
        command.x = stream.storeX;
        command.y = stream.storeY;
        command.target = stream.storeObject;
        FillStreamOrder(object, packet.records[packet.count++], command, mode, abilityItem);
    }
}

void RecordOrder(GAME_OBJECT& object, QUEUED_COMMAND& command, int32_t mode, uint8_t abilityItem) {
    RecordOrder(GameCommandStream(), object, command, mode, abilityItem);
}

void CopyTurnPacket(int slot, COMMAND_STREAM& stream, const TURN_PACKET& packet) {
    if (slot < 0 || slot >= kStreamSlots) return;
    const uint32_t count = std::min<uint32_t>(packet.count, static_cast<uint32_t>(packet.records.size()));
    TURN_PACKET* current = Slot(stream, slot);
    const uint32_t room = current ? static_cast<uint32_t>(current->records.size()) : 0;
    // A block that is large enough is kept; asking for 0 records only makes sure that one exists.
    // With room for 4, a packet of 6 records and capacity 8 makes the block 8 long.
    TURN_PACKET& block = Block(stream, slot, room < count ? std::max(packet.capacity, count) : 0);
    block.kind = packet.kind;
    block.header = packet.header;
    block.count = count;
    std::copy_n(packet.records.begin(), count, block.records.begin());
    block.capacity = static_cast<uint32_t>(block.records.size());
}

// A bad slot changes nothing. Any other failure leaves the slot with a usable block of count 0, so
// a refused packet runs no orders.
bool LoadTurnPacket(int slot, COMMAND_STREAM& stream, const uint8_t* bytes, uint32_t size) {
    if (slot < 0 || slot >= kStreamSlots) return false;
    kl::ByteReader in(bytes, bytes == nullptr ? 0 : size);
    in.U8();  // the kind: always 8 once loaded
    in.U32();  // the header: the slot's own number once loaded
    const uint32_t capacity = in.U32();
    const uint32_t count = in.U32();
    // Whole records in the bytes after the head: 30 bytes left hold 2 records, and the odd 2 bytes
    // are ignored.
    const uint32_t held = in.ok() ? static_cast<uint32_t>(in.remaining() / kStreamOrderBytes) : 0;
    TURN_PACKET& block = Block(stream, slot, 0);
    block.kind = kTurnPacketKind;
    block.header = static_cast<uint32_t>(slot);
    // A capacity no game reaches would only make the block a hostile file asks for.
    if (!in.ok() || count > held || capacity > kMaxTurnPacketRecords) {
        block.count = 0;
        return false;
    }
    // Room for the recorded bytes and the recorded capacity alike; the capacity field as read.
    Block(stream, slot, std::max(held, capacity));
    // May be lower than the count; RecordOrder raises it to the count before it appends.
    block.capacity = capacity;
    block.count = count;
    for (uint32_t i = 0; i < count; ++i) block.records[i] = ReadStreamOrder(in);
    return true;
}

void ResetTurnPackets(COMMAND_STREAM& stream) {
    FreeTurnPackets(stream);
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        stream.packets[static_cast<size_t>(slot)] = EmptyPacket(slot);
        stream.packetBytes[static_cast<size_t>(slot)] = kTurnPacketHeadBytes;
    }
}

void FreeTurnPackets(COMMAND_STREAM& stream) {
    for (auto& packet : stream.packets) packet.reset();
    stream.packetBytes.fill(0);
}

// Answers false while the packets are being executed, even in a replay, because the executor sets
// the mode to 0 for that time.
bool IsReplayingCommandLog(const COMMAND_STREAM& stream) { return stream.mode == 2 || stream.mode == 3; }

namespace {

// The executor: packets 0-7 in slot order, with the stream's mode and the mouse mode set to 0
// meanwhile. Answers the records skipped.
int32_t ExecuteTurnPackets(COMMAND_STREAM& stream) {
    const int32_t saved_mode = stream.mode;
    stream.mode = 0;
    SESSION_MESSAGE_STATE messages;
    // The mouse mode to put back is kept in the message state, which the session messages are
    // handed too, and is read from there at the end.
    messages.restoreMouseMode = MOUSE_MODE;
    MOUSE_MODE = 0;
    int32_t skipped = 0;
    // TurnSync manages the packets of a live network game; a replay takes its game mode from
    // the history and must still empty them, or a turn without a block would run them again.
    const bool keep_packets = NetworkGameMode() && !DEMO_SESSION && saved_mode == 1;
    for (int slot = 0; slot < kExecutedSlots; ++slot) {
        TURN_PACKET* packet = Slot(stream, slot);
        if (packet == nullptr) continue;
        const uint32_t count = std::min<uint32_t>(packet->count, static_cast<uint32_t>(packet->records.size()));
        for (uint32_t r = 0; r < count; ++r) {
            const STREAM_ORDER& record = packet->records[r];
            if (services.traceRecord) services.traceRecord(slot, record);
            // Codes past the last known one are passed over without being counted as skipped.
            if (record.code > kStreamLanding) continue;
            GAME_OBJECT* object = LiveObject(record.objectIndex);
            GAME_OBJECT* target = record.targetIndex == kNoStreamIndex ? nullptr : LiveObject(record.targetIndex);
            // No target and a lost target are kept apart: the marker is a valid order without a
            // target, while an index that names no live object spoils the order.
            const bool bad_target = record.targetIndex != kNoStreamIndex && target == nullptr;
            QUEUED_COMMAND command;
            command.code = record.code;
            command.type_index = record.typeIndex;
            command.x = SignExtend(record.x);
            command.y = SignExtend(record.y);
            command.target = target;
            command.origin = kOriginSimulation;
            command.abilityItem = kNoAbilityItem;
            // Session messages come before the object tests, so they may arrive with a null
            // object.
            if (record.code >= kStreamDiplomacy) {
                if (!ExecuteSessionMessage(record, object, messages)) ++skipped;
                continue;
            }
            // A gather order's second record belongs to it; a gather record that ends its packet
            // (a damaged history) has no delivery point and is skipped.
            const STREAM_ORDER* next = nullptr;
            if (record.code == kStreamGather) {
                if (r + 1 >= count) {
                    ++skipped;
                    continue;
                }
                // Advancing r here keeps the delivery record from being run as an order of its
                // own. In a packet of 3, a gather at r = 1 takes record 2 and the loop ends.
                next = &packet->records[++r];
                if (services.traceRecord) services.traceRecord(slot, *next);
                if (next->targetIndex != kNoStreamIndex && LiveObject(next->targetIndex) == nullptr) {
                    ++skipped;
                    continue;
                }
            }
            // Only lost objects and targets count as skipped here; the rejections below, for age
            // or a parent, are silent.
            if (object == nullptr || bad_target) {
                ++skipped;
                continue;
            }
            // Objects created within the last turn take no stream orders.
            if (!(object->creationTick < GAME_TICK - TURN_LENGTH)) continue;
            // Stands before the parent test, so an object inside another can still be given a
            // build order.
            if (record.code == kBuildCode) {
                ExecuteBuildOrder(*object, command);
                continue;
            }
            if (object->parent != nullptr && record.code != kUnloadCode) continue;
            ExecuteObjectOrder(*object, record, command, next);
        }
        if (!keep_packets) packet->count = 0;
    }
    // Must run before the mouse mode is restored, since it works on the state that holds the
    // value.
    FinishChat(messages);
    stream.mode = saved_mode;
    MOUSE_MODE = messages.restoreMouseMode;
    return skipped;
}

}  // namespace

void RunTurnOrders(COMMAND_STREAM& stream) {
    if (stream.mode == 0) return;
    int32_t skipped = 0;
    if ((stream.mode == 2 || stream.mode == 3) && services.replayTurn) {
        // The hook decides when and how often the packets run, so the skipped records are added up
        // over its calls.
        services.replayTurn(stream, [&] { skipped += ExecuteTurnPackets(stream); });
    } else {
        // The history has to see the packets before they run, because execution may set their
        // counts to 0.
        if (services.historyBlock) services.historyBlock(stream);
        skipped = ExecuteTurnPackets(stream);
    }
    if (services.closeHistory) services.closeHistory(stream);
    if (skipped > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "Turn orders at tick %d: %d records skipped (no live object or a bad parameter)",
                      GAME_TICK, skipped);
        WriteErrorLog(String(line));
    }
}

// Shows values as the executor reads them: a stored x of 65535 prints as -1, and so does a missing
// target.
std::string DescribeStreamOrder(const STREAM_ORDER& order) {
    char text[128];
    std::snprintf(text, sizeof text, "code %u obj %u mode %u type %u x %d y %d item %u target %d", order.code,
                  order.objectIndex, order.mode, order.typeIndex, SignExtend(order.x), SignExtend(order.y),
                  order.abilityItem, order.targetIndex == kNoStreamIndex ? -1 : static_cast<int>(order.targetIndex));
    return text;
}
