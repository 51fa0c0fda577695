/*
 * Exercises the command stream, where orders are written as 14-byte records into one packet per
 * slot and RunTurnOrders later reads slots 0 to 7 and issues the commands. The first tests follow
 * the writing side: exact bytes, growth, choice of slot, copying and loading. The later ones
 * mostly put records in by hand and check what a turn executes, skips and logs. Stream mode, game
 * mode and the demo flag are shared state that decides whether orders are recorded, whether a turn
 * runs and whether packets are emptied after it.
 */
#include "sim/command_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/selection.h"
#include "stream_fixture.h"

namespace {

using kl::test::StreamTest;

constexpr uint8_t kMove = 2, kGather = 8, kAttack = 4, kUnload = 29, kBuild = 1, kStand = 3;

// A head of 13 bytes holds kind, header, capacity and count. Each record then holds object, mode,
// code, type, x, y, item, a reserved byte and target, low byte first. The move takes one record,
// the gather two and the two-letter chat three, so six records make 13 + 14 * 6 = 97 bytes.
TEST_F(StreamTest, PacketOfMoveGatherAndChatAsWritten) {
    QUEUED_COMMAND move = Command(kMove, 10, 12);
    RecordOrder(Unit(1), move, 0, kNoAbilityItem);
    // A gather needs two places but a record holds one. RecordOrder takes the store from these
    // fields and writes it as a second record after the one that names the thing to gather.
    Stream().storeX = 20;
    Stream().storeY = 21;
    Stream().storeObject = &Unit(4);
    QUEUED_COMMAND gather = Command(kGather, -1, -1, &Unit(5));
    RecordOrder(Unit(2), gather, 2, kNoAbilityItem);
    // The caller's command ends with the store point.
    EXPECT_EQ(gather.x, 20);
    EXPECT_EQ(gather.y, 21);
    EXPECT_EQ(gather.target, &Unit(4));
    PLAYERS[0].chatTo[0] = PLAYERS[0].chatTo[1] = 1;
    SendChatText(String("Hi"));

    // A reserved byte left over in the block never reaches the bytes.
    Packet(0).records[0].reserved = 0x5A;
    const std::vector<uint8_t> expected = {
        8,    0,    0,    0,    0,    6,    0,    0,    0,    6,    0,    0,    0,     // head
        1,    0,    0,    2,    0xFF, 0xFF, 10,   0,    12,   0,    0xFF, 0, 0xFF, 0xFF,  // move
        2,    0,    2,    8,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 5,    0,     // gather
        2,    0,    2,    8,    0xFF, 0xFF, 20,   0,    21,   0,    0xFF, 0, 4,    0,     // its store
        1,    0,    0,    101,  0xFF, 0xFF, 2,    0,    0,    0,    0xFF, 0, 0xFF, 0xFF,  // chat head
        1,    0,    0,    101,  'H',  0,    0xFF, 0xFF, 3,    0,    0xFF, 0, 0xFF, 0xFF,
        1,    0,    0,    101,  'i',  0,    0xFF, 0xFF, 3,    0,    0xFF, 0, 0xFF, 0xFF,
    };
    EXPECT_EQ(Bytes(Packet(0)), expected);
    EXPECT_EQ(Packet(0).ByteSize(), 13u + 14u * 6u);
    EXPECT_EQ(Stream().packetBytes[0], 13u + 14u * 6u);
}

// Positions travel as 16 bits, so -1 and -2 have to be read through int16_t to come back negative.
// The reserved byte is preset to show that FillStreamOrder clears it.
TEST_F(StreamTest, FilledRecordHasReservedZeroAndSignExtendsBack) {
    STREAM_ORDER order;
    order.reserved = 0x77;
    QUEUED_COMMAND c = Command(kMove, -1, -2, &Unit(3));
    c.type_index = 1;
    FillStreamOrder(Unit(2), order, c, 3, 7);
    EXPECT_EQ(order.reserved, 0);
    kl::ByteWriter out;
    WriteStreamOrder(out, order);
    ASSERT_EQ(out.size(), kStreamOrderBytes);
    kl::ByteReader in(out.bytes().data(), out.size());
    const STREAM_ORDER back = ReadStreamOrder(in);
    EXPECT_EQ(back.objectIndex, 2);
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.typeIndex, 1);
    EXPECT_EQ(static_cast<int16_t>(back.x), -1);
    EXPECT_EQ(static_cast<int16_t>(back.y), -2);
    EXPECT_EQ(back.abilityItem, 7);
    EXPECT_EQ(back.targetIndex, 3);
}

// A packet without enough room grows by the full number of records the order takes, not by the
// shortfall: at capacity 3 with 2 used, a gather ends at capacity 5 and count 4. If the records
// fit, the capacity stays. packetBytes follows the capacity rather than the count, here 13 + 14 *
// 5 = 83.
TEST_F(StreamTest, GrowthIsExactlyTheRecordsNeeded) {
    struct Case {
        uint32_t capacity, count;
        uint8_t code;
        uint32_t capacity_after, count_after;
    };
    const Case cases[] = {
        {0, 0, kMove, 1, 1}, {0, 0, kGather, 2, 2}, {3, 1, kGather, 3, 3},
        {3, 2, kGather, 5, 4}, {2, 2, kMove, 3, 3}, {5, 0, kMove, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.count << " code " << int(c.code));
        TURN_PACKET& p = Packet(0);
        p.records.assign(c.capacity, STREAM_ORDER{});
        p.capacity = c.capacity;
        p.count = c.count;
        Stream().packetBytes[0] = 13u + 14u * c.capacity;
        QUEUED_COMMAND command = Command(c.code, 3, 4);
        RecordOrder(Unit(1), command, 0, kNoAbilityItem);
        EXPECT_EQ(p.capacity, c.capacity_after);
        EXPECT_EQ(p.records.size(), c.capacity_after);
        EXPECT_EQ(p.count, c.count_after);
        EXPECT_EQ(Stream().packetBytes[0], 13u + 14u * c.capacity_after);
    }
}

// The slot is the owner's player number, with 16 added in game modes 2 and 3, so player 1 writes
// to slot 1 or 17. In replay an order is recorded if the frame history is on.
TEST_F(StreamTest, RecordsOnlyWhileRecordingAndIntoTheRightSlot) {
    struct Case {
        const char* name;
        int32_t mode;
        bool frames;
        int32_t game_mode;
        int slot;  // -1: nothing recorded
    };
    const Case cases[] = {
        {"off", 0, false, 1, -1},          {"replay", 2, false, 1, -1},
        {"record", 1, false, 1, 1},        {"frame history", 2, true, 1, 1},
        {"network game", 1, false, 2, 17}, {"network game 3", 1, false, 3, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream().BeginSession(1, false, 0);
        // Set after the session has started, because BeginSession turns mode 2 into 1 when no
        // history service is installed.
        Stream().mode = c.mode;
        Stream().frameLogOn = c.frames;
        GAME_MODE = c.game_mode;
        QUEUED_COMMAND command = Command(kMove, 1, 1);
        RecordOrder(Unit(5), command, 0, kNoAbilityItem);  // an object of player 1
        for (int slot = 0; slot < kStreamSlots; ++slot) EXPECT_EQ(Packet(slot).count, slot == c.slot ? 1u : 0u) << slot;
    }
}

// The header keeps the low three bits of the slot, so slot 17 holds 1. A session started in mode 0
// has no packets, so code that reaches into a slot must allow for a null pointer.
TEST_F(StreamTest, ResetPacketsHoldTheirSlotNumber) {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        EXPECT_EQ(Packet(slot).kind, kTurnPacketKind);
        EXPECT_EQ(Packet(slot).header, static_cast<uint32_t>(slot & 7));
        EXPECT_EQ(Packet(slot).capacity, 0u);
        EXPECT_EQ(Stream().packetBytes[static_cast<size_t>(slot)], 13u);
    }
    EXPECT_FALSE(IsReplayingCommandLog(Stream()));
    Stream().BeginSession(0, false, 0);
    for (const auto& packet : Stream().packets) EXPECT_EQ(packet, nullptr);
    for (int32_t mode : {2, 3}) {
        Stream().mode = mode;
        EXPECT_TRUE(IsReplayingCommandLog(Stream()));
    }
}

// Replay and frame logging need the beginHistory service. Without it modes 2 and 3 fall back to
// recording, the frame flag is dropped and the seed stays 11. With it the service is given the
// seed, and its answer of 99 is returned. Mode 0, which an unknown mode also becomes, does not ask
// the service.
TEST_F(StreamTest, SessionStartWithAndWithoutTheHistories) {
    struct Case {
        const char* name;
        int32_t mode;
        bool frames, histories;
        int32_t mode_after;
        bool frames_after;
        int32_t seed_after;
    };
    const Case cases[] = {
        {"off", 0, true, true, 0, false, 11},
        {"record", 1, false, false, 1, false, 11},
        {"replay without histories records", 2, true, false, 1, false, 11},
        {"replay 3 without histories records", 3, false, false, 1, false, 11},
        {"replay with histories", 2, true, true, 2, true, 99},
        {"bad mode is off", 7, false, true, 0, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = -1;
        GetCommandStreamServices().beginHistory = nullptr;
        if (c.histories)
            GetCommandStreamServices().beginHistory = [&](COMMAND_STREAM&, int32_t seed) {
                asked = seed;
                return 99;
            };
        EXPECT_EQ(Stream().BeginSession(c.mode, c.frames, 11), c.seed_after);
        EXPECT_EQ(Stream().Mode(), c.mode_after);
        EXPECT_EQ(Stream().FrameLogOn(), c.frames_after);
        EXPECT_EQ(asked, c.histories && c.mode_after != 0 ? 11 : -1);
        EXPECT_EQ(Stream().packets[0] != nullptr, c.mode_after != 0);
    }
}

// A block that can hold the packet's count is reused and keeps its own capacity: room 5 takes 2
// records and stays 5. A block that is too small gets max(capacity, count) of the source, so room
// 1 with capacity 10 becomes 10, and capacity 1 with count 3 gives 3. Capacity has to match the
// block, or a later append would misjudge the room left.
TEST_F(StreamTest, CopyLeavesTheRealCapacityInTheSlot) {
    struct Case {
        uint32_t room;                 // records the slot's block holds
        uint32_t capacity, count;      // of the copied packet
        uint32_t capacity_after;
    };
    const Case cases[] = {{5, 10, 2, 5}, {1, 10, 2, 10}, {0, 7, 0, 0}, {0, 1, 3, 3}, {4, 4, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.capacity << " " << c.count);
        Packet(3).records.assign(c.room, STREAM_ORDER{});
        Packet(3).capacity = c.room;
        TURN_PACKET packet;
        packet.header = 0x20010003;
        packet.capacity = c.capacity;
        packet.count = c.count;
        packet.records.assign(std::max(c.capacity, c.count), Record(1, kMove, 9, 9));
        CopyTurnPacket(3, Stream(), packet);
        EXPECT_EQ(Packet(3).capacity, c.capacity_after);
        EXPECT_EQ(Packet(3).records.size(), c.capacity_after);
        EXPECT_EQ(Packet(3).count, c.count);
        EXPECT_EQ(Packet(3).header, 0x20010003u);
        EXPECT_EQ(Stream().packetBytes[3], 13u + 14u * c.capacity_after);
        // An append after the copy stays within the block.
        QUEUED_COMMAND command = Command(kMove, 1, 1);
        // Unit 1 records into slot 0, so the copied packet is swapped there for the append and
        // swapped back below.
        Stream().packets[0].swap(Stream().packets[3]);
        RecordOrder(Unit(1), command, 0, kNoAbilityItem);
        EXPECT_EQ(Packet(0).count, c.count + 1);
        EXPECT_LE(Packet(0).capacity, Packet(0).records.size());
        Stream().packets[0].swap(Stream().packets[3]);
    }
    // The session's copy between slots (the sent packet and the local one).
    Put(17, Record(1, kMove, 5, 6));
    // The source slot comes first here, while the free function above takes its destination first.
    Stream().CopyTurnPacket(17, 16);
    EXPECT_EQ(Packet(16).count, 1u);
    EXPECT_EQ(Packet(16).records[0].x, 5);
}

// The block gets max(capacity, count) records while p.capacity keeps the value read, so 1 and 3
// give room for 3. Loading fails when the bytes end inside the head or before count records, or
// when capacity exceeds kMaxTurnPacketRecords, which bounds the allocation. The header becomes the
// slot number instead of the 0x1234 in the bytes, even after a failure.
TEST_F(StreamTest, PacketFromAHistoryIsSizedForItsBytesAndItsCapacity) {
    auto bytes_of = [](uint32_t capacity, uint32_t count, uint32_t records) {
        kl::ByteWriter out;
        out.U8(8);
        out.U32(0x1234);
        out.U32(capacity);
        out.U32(count);
        for (uint32_t i = 0; i < records; ++i) WriteStreamOrder(out, STREAM_ORDER{});
        return out.bytes();
    };
    struct Case {
        const char* name;
        uint32_t capacity, count, records;
        bool ok;
        uint32_t room;  // the block's records afterwards
    };
    const Case cases[] = {
        {"capacity below the count", 1, 3, 3, true, 3},
        {"capacity above the bytes", 50, 1, 1, true, 50},
        {"as written", 2, 2, 2, true, 2},
        {"count beyond the bytes", 5, 5, 2, false, 0},
        {"truncated head", 0, 0, 0, false, 0},
        {"a capacity no game reaches", kMaxTurnPacketRecords + 1, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream().BeginSession(1, false, 0);
        std::vector<uint8_t> bytes = bytes_of(c.capacity, c.count, c.records);
        // Cuts the last part off the 13-byte head, which a row without records would otherwise
        // leave complete.
        if (c.records == 0 && !c.ok) bytes.resize(9);
        EXPECT_EQ(LoadTurnPacket(2, Stream(), bytes.data(), static_cast<uint32_t>(bytes.size())), c.ok);
        TURN_PACKET& p = Packet(2);
        EXPECT_EQ(p.header, 2u);
        EXPECT_EQ(p.records.size(), c.room);
        if (!c.ok) {
            EXPECT_EQ(p.count, 0u);
            continue;
        }
        EXPECT_EQ(p.capacity, c.capacity);  // as read
        EXPECT_EQ(p.count, c.count);
        // Later appends never write past the block (the sanitizer build checks).
        Stream().packets[0].swap(Stream().packets[2]);
        for (int i = 0; i < 3; ++i) {
            QUEUED_COMMAND command = Command(kGather, 1, 1);
            RecordOrder(Unit(1), command, 0, kNoAbilityItem);
        }
        EXPECT_EQ(Packet(0).count, c.count + 6);
        EXPECT_LE(Packet(0).capacity, Packet(0).records.size());
        Stream().packets[0].swap(Stream().packets[2]);
    }
}

// An object must be at least 5 ticks old to obey: with the turn at tick 100, one created at 96 is
// skipped and one from 95 gets its move. The record is used up either way.
TEST_F(StreamTest, ObjectsCreatedWithinTheTurnTakeNoOrders) {
    struct Case {
        int32_t created;
        bool executed;
    };
    const Case cases[] = {{100 - 4, false}, {100 - 3, false}, {100, false}, {100 - 5, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.created);
        Unit(1).queueCount = 0;
        Unit(1).creationTick = c.created;
        Put(0, Record(1, kMove, 7, 8));
        Stream().RunTurnOrders();
        EXPECT_EQ(Top(1).code, c.executed ? kMove : kStand);
        EXPECT_EQ(Packet(0).count, 0u);
    }
}

// Each of these orders clears an earlier follow once, even the attack and the move to a point. A
// new follow is set for a move whose target has a move animation, so moving onto the building
// clears the old one and sets none.
TEST_F(StreamTest, MoveFollowsOnlyATargetThatMoves) {
    GAME_OBJECT* followed = nullptr;
    GetCommandStreamServices().setFollow = [&](GAME_OBJECT&, GAME_OBJECT& target) { followed = &target; };
    int cleared = 0;
    COMMAND_QUEUE_SERVICES& queue = GetCommandQueueServices();
    queue.clearFollow = [&](GAME_OBJECT&) { ++cleared; };
    queue.hasMoveAnimation = [](const GAME_OBJECT& o) { return o.type == nullptr || o.type->kind != kObjectBuilding; };
    Unit(6).type = &types_.types[1];  // a building: no move animation
    struct Case {
        uint8_t code;
        uint16_t target;
        GAME_OBJECT* followed;
    };
    const Case cases[] = {{kMove, 5, &Unit(5)}, {kMove, 6, nullptr}, {kAttack, 5, nullptr}, {kMove, kNoStreamIndex, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " " << c.target);
        followed = nullptr;
        cleared = 0;
        Put(0, Record(1, c.code, -1, -1, c.target));
        Stream().RunTurnOrders();
        EXPECT_EQ(followed, c.followed);
        EXPECT_EQ(cleared, 1);
    }
}

// A move ends holding for a unit with a move animation. An unload leaves the flag at 1, and so
// does a move given to a building, which has no such animation.
TEST_F(StreamTest, HoldPositionIsLetGoOnlyByOrdersThatMoveAUnit) {
    GetCommandQueueServices().hasMoveAnimation = [](const GAME_OBJECT& o) { return o.type->kind == kObjectUnit; };
    struct Case {
        const char* name;
        bool building;
        uint8_t code;
        uint8_t holds_after;
    };
    const Case cases[] = {{"unit moved", false, kMove, 0}, {"unit unloading", false, kUnload, 1}, {"building", true, kMove, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit(2).type = &types_.types[c.building ? 1 : 0];
        Unit(2).holdsPosition = 1;
        Put(0, Record(2, c.code, 3, 3));
        Stream().RunTurnOrders();
        EXPECT_EQ(Unit(2).holdsPosition, c.holds_after);
    }
}

// The two records are used up as a pair: the first gives the queued command its target, unit 5,
// and the second sets the store point and store object. The empty log confirms that neither was
// counted as skipped.
TEST_F(StreamTest, GatherTakesItsStorePointFromTheSecondRecord) {
    Put(0, Record(2, kGather, -1, -1, 5));
    Put(0, Record(2, kGather, 30, 31, 4));
    Stream().RunTurnOrders();
    EXPECT_EQ(Unit(2).storeX, 30);
    EXPECT_EQ(Unit(2).storeY, 31);
    EXPECT_EQ(Unit(2).storeObject, &Unit(4));
    EXPECT_EQ(Top(2).code, kGather);
    EXPECT_EQ(Top(2).target, &Unit(5));
    EXPECT_EQ(ErrorLog(), "");
}

// A set parent marks the object as carried. The move is then dropped and the stand remains, while
// an unload is still issued.
TEST_F(StreamTest, CarriedObjectsTakeOnlyUnload) {
    Unit(3).parent = &Unit(4);
    Put(0, Record(3, kMove, 5, 5));
    Stream().RunTurnOrders();
    EXPECT_EQ(Top(3).code, kStand);
    Put(0, Record(3, kUnload, 5, 5));
    Stream().RunTurnOrders();
    EXPECT_EQ(Top(3).code, kUnload);
    Unit(3).parent = nullptr;
}

// Skipped records are counted across packets and reported once for the turn, so the bad ones in
// slots 0 and 1 add up to four. They do not keep the good move behind them from running.
TEST_F(StreamTest, RecordsNamingNoLiveObjectAreSkippedWithOneLogLine) {
    Unit(7).inUse = 0;
    Put(0, Record(60, kMove, 1, 1));                // beyond the used count
    Put(0, Record(7, kMove, 1, 1));                 // a free slot
    Put(0, Record(1, kAttack, -1, -1, 7));          // a free target
    // Goes into a slot of its own so that it is the last record there; in slot 0 the move below
    // would come after it.
    Put(1, Record(5, kGather, -1, -1, 2));          // a gather without its second record
    Put(0, Record(2, kMove, 9, 9));                 // a good one still runs
    Stream().RunTurnOrders();
    EXPECT_EQ(Top(1).code, kStand);
    EXPECT_EQ(Top(5).code, kStand);
    EXPECT_EQ(Top(2).code, kMove);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("4 records skipped"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    Stream().RunTurnOrders();  // a clean turn writes nothing
    EXPECT_EQ(ErrorLog(), log);
}

// A packet outlives the turn when three things hold together: game mode 2 or 3, no demo session,
// and stream mode 1. Rows that break one of them end with a count of 0.
TEST_F(StreamTest, PacketsAreEmptiedAfterTheTurnExceptInNetworkGames) {
    struct Case {
        int32_t game_mode;
        uint8_t demo;
        int32_t stream_mode;
        uint32_t count_after;
    };
    const Case cases[] = {{1, 0, 1, 0}, {2, 0, 1, 1}, {3, 0, 1, 1}, {2, 1, 1, 0},
                          {0, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.game_mode << " demo " << int(c.demo) << " stream " << c.stream_mode);
        GAME_MODE = c.game_mode;
        DEMO_SESSION = c.demo;
        Stream().mode = c.stream_mode;
        // The network rows leave their record behind, so the count is reset before the next one is
        // put in.
        Packet(4).count = 0;
        Put(4, Record(1, 120));  // ignored code
        Stream().RunTurnOrders();
        EXPECT_EQ(Packet(4).count, c.count_after);
    }
    // Slots past 7 are never executed; mode 0 runs nothing.
    GAME_MODE = 1;
    Stream().mode = 1;
    Put(8, Record(1, kMove, 4, 4));
    Stream().RunTurnOrders();
    EXPECT_EQ(Top(1).code, kStand);
    EXPECT_EQ(Packet(8).count, 1u);
    Stream().mode = 0;
    Put(0, Record(1, kMove, 4, 4));
    Stream().RunTurnOrders();
    EXPECT_EQ(Packet(0).count, 1u);
}

// A build record calls buildOrder with a selection made for the unit alone, taking player and
// layer from the unit and leaving the cells at -1. Stream mode and MOUSE_MODE are 0 during the
// call, so orders given inside are issued directly instead of being recorded again, and both
// values come back afterwards.
TEST_F(StreamTest, BuildRecordRunsTheBuildOrderForTheObjectAlone) {
    SELECTION own;
    AddToSelection(own, Unit(5));
    int placement = 0;
    // Filled inside the hook, because both modes have been restored by the time the checks run.
    struct Call {
        int32_t count = 0, kind = 0, player = -1, layer = -1, cellX = 0, cellY = 0;
        GAME_OBJECT* object = nullptr;
        int32_t type = 0, x = 0, y = 0;
        uint32_t flags = 0;
        int32_t mode = -1, mouse = -1;
    } call;
    COMMAND_STREAM_SERVICES& s = GetCommandStreamServices();
    s.allowPlacement = [&] { ++placement; };
    s.buildOrder = [&](SELECTION& selection, int32_t type, int32_t x, int32_t y, uint32_t flags) {
        call = {selection.count, selection.kind, selection.player, selection.layer, selection.cellX, selection.cellY,
                selection.items[0], type, x, y, flags, Stream().mode, MOUSE_MODE};
        return true;
    };
    Unit(5).layer = 1;
    MOUSE_MODE = 2;
    Put(1, Record(5, kBuild, 12, -3, kNoStreamIndex, 1));
    Stream().RunTurnOrders();
    EXPECT_EQ(placement, 1);
    EXPECT_EQ(call.count, 1);
    EXPECT_EQ(call.kind, kSelectionObjects);
    EXPECT_EQ(call.player, 1);
    EXPECT_EQ(call.layer, 1);
    EXPECT_EQ(call.cellX, -1);
    EXPECT_EQ(call.cellY, -1);
    EXPECT_EQ(call.object, &Unit(5));
    EXPECT_EQ(call.type, 1);
    EXPECT_EQ(call.x, 12);
    EXPECT_EQ(call.y, -3);
    EXPECT_EQ(call.flags, kStreamBuildSkipLock | kStreamBuildSkipOwner);
    // The orders the build order gives run at once, with the interface idle.
    EXPECT_EQ(call.mode, 0);
    EXPECT_EQ(call.mouse, 0);
    EXPECT_EQ(Stream().mode, 1);
    EXPECT_EQ(MOUSE_MODE, 2);
    // The object's own selection is left as it was.
    EXPECT_TRUE(IsInSelection(own, Unit(5)));
    EXPECT_EQ(Unit(5).selectionSlot, &own.items[0]);
    // The unit holds a pointer into this local selection, so it is cleared before the selection
    // goes out of scope.
    ClearSelection(own);
}

// Joins both halves: the order first lands in packet 0 with no effect on the queue, and the turn
// then issues it with the player's origin, just as a live order would have.
TEST_F(StreamTest, PlayerOrdersGoThroughTheStreamWhileItRecords) {
    ORDER_TARGET where;
    where.x = 14;
    where.y = 15;
    RecordPlayerOrder(Unit(1), kMove, where);
    EXPECT_EQ(Top(1).code, kStand);  // not before the turn
    ASSERT_EQ(Packet(0).count, 1u);
    Stream().RunTurnOrders();
    EXPECT_EQ(Top(1).code, kMove);
    EXPECT_EQ(Top(1).x, 14);
    EXPECT_EQ(Top(1).origin, kOriginPlayer);
}

// The hook receives the slot and the raw record. In the text x is signed and reads -1, while type
// 0xFFFF is unsigned and reads 65535.
TEST_F(StreamTest, TraceDecodesEachExecutedRecord) {
    std::vector<std::string> lines;
    GetCommandStreamServices().traceRecord = [&](int slot, const STREAM_ORDER& r) {
        lines.push_back(std::to_string(slot) + " " + DescribeStreamOrder(r));
    };
    Put(1, Record(5, kMove, -1, 7, 2));
    Stream().RunTurnOrders();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "1 code 2 obj 5 mode 0 type 65535 x -1 y 7 item 255 target 2");
}

}  // namespace
