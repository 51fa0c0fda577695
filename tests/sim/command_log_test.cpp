/*
 * Exercises the command history, which stores a session's header, player slots and per-tick order
 * blocks, and the frame history, which stores frame bytes and event markers. The helpers build
 * packets, join them into blocks and either write them through the recording calls to a temporary
 * folder or place the bytes straight into a COMMAND_LOG, after which the replay calls read them
 * back. A replay has to go in file order: header, slots, then blocks tick by tick, and with no
 * frame history it turns into a recording once the blocks run out. The last tests cover how the
 * configuration picks a log mode and which names a history may carry.
 */
#include "sim/command_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "tests/harness/test_folder.h"

namespace {

namespace fs = std::filesystem;

// A packet's byte form: kind, header, capacity, count, then `count` records whose bytes count
// up from `first`.
std::vector<uint8_t> Packet(uint32_t header, uint32_t capacity, uint32_t count, uint8_t first = 1, uint8_t kind = 8) {
    kl::ByteWriter out;
    out.U8(kind);
    out.U32(header);
    out.U32(capacity);
    out.U32(count);
    // The byte value keeps counting across record borders, so a reader that swaps or shifts
    // records is caught. Packet(3, 4, 2, 20) carries 28 record bytes, 20 to 47, after its 13 byte
    // head.
    for (uint32_t i = 0; i < count * kHistoryRecordBytes; ++i) out.U8(static_cast<uint8_t>(first + i));
    return out.bytes();
}

using Packets = std::array<std::vector<uint8_t>, kHistoryPlayerSlots>;

// The spans own nothing, so the packets passed in must outlive every use of the result.
std::array<std::span<const uint8_t>, kHistoryPlayerSlots> Spans(const Packets& packets) {
    std::array<std::span<const uint8_t>, kHistoryPlayerSlots> spans;
    for (int i = 0; i < kHistoryPlayerSlots; ++i) spans[i] = packets[i];
    return spans;
}

// Each packet has its slot number as header and a count of 0. The block writer leaves such packets
// out, so a test fills in just the slots it needs, and a turn made only of these writes no block.
Packets EmptyPackets() {
    Packets packets;
    for (int i = 0; i < kHistoryPlayerSlots; ++i) packets[i] = Packet(static_cast<uint32_t>(i), 0, 0);
    return packets;
}

// Gives a block's bytes without touching a file. The layout is tick, seed, draw sum and packet
// size at offsets 0, 4, 8 and 12, then the packet from 16, and four 0xFF bytes as the end mark.
std::vector<uint8_t> BlockBytes(int32_t tick, int32_t seed, int32_t sum, const Packets& packets) {
    kl::ByteWriter out;
    WriteTurnBlockBytes(out, tick, seed, sum, Spans(packets));
    return out.bytes();
}

// The seed is the one Record writes into its blocks and ReadTurn checks them against. The empty
// campaign makes the layout test cover a string of length zero.
COMMAND_LOG_HEADER SampleHeader() {
    return {.seed = 1234, .gameMode = 1, .mapPath = "Maps/Duel.klc", .campaign = "", .mission = "Duel", .localPlayer = 0};
}

// Slot 0 is the named local player, slot 1 differs from the defaults only in its colour, and the
// rest are absent, so a round trip can show mixed-up slots.
std::array<PLAYER_SLOT, kPlayerSlotCount> SampleSlots() {
    std::array<PLAYER_SLOT, kPlayerSlotCount> slots;
    SetPlayerSlotName(slots[0], "Ann");
    slots[0].state = kSlotLocalPlayer;
    slots[1].colour = 0x0000FF;
    for (int p = 2; p < kPlayerSlotCount; ++p) slots[p].state = kSlotAbsent;
    return slots;
}

// Gives a test its own folder for the histories and the error log, and counts the calls the log
// makes to its two outside services. The services and the error log folder are global, so they are
// set up and put back around each test.
class CommandLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetErrorLogFolder(folder_.Path().c_str());
        // The reset comes first because it would wipe callbacks installed before it.
        ResetCommandLogServices();
        GetCommandLogServices().resetTurnPackets = [this] { ++resets_; };
        GetCommandLogServices().saveReplayEndGame = [this] { ++saves_; };
    }
    void TearDown() override {
        // The callbacks hold a pointer to this fixture, so they must be gone before it is
        // destroyed.
        ResetCommandLogServices();
        SetErrorLogFolder("");
    }

    std::string CommandPath() const { return folder_.Path() + "keyboard.log"; }
    std::string FramePath() const { return folder_.Path() + "input.log"; }
    void Paths(COMMAND_LOG& log) const { SetCommandLogPaths(log, CommandPath(), FramePath()); }

    // A file that can't be read gives an empty vector, the same as an empty file. A test for the
    // presence of content must therefore check that the result isn't empty.
    std::vector<uint8_t> FileBytes(const std::string& path) const {
        std::vector<uint8_t> bytes;
        if (!kl::ReadWholeFile(path, bytes)) bytes.clear();
        return bytes;
    }
    // Counts CRLF pairs, one for each line of the error log. If no log was written, the stream
    // yields no text and the count is 0.
    int ErrorLines() const {
        std::ifstream in(folder_.Path() + "error.log", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int lines = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        return lines;
    }

    // Records a session: header, slots, and a block for each entry of `turns`.
    void Record(const std::vector<std::pair<int32_t, Packets>>& turns, int32_t sum = 77) {
        COMMAND_LOG log;
        Paths(log);
        log.mode = COMMAND_LOG_RECORD;
        // The header and slots are written before any block, which is the order a replay reads
        // them in.
        WriteCommandLogHeader(log, SampleHeader());
        const auto slots = SampleSlots();
        WriteCommandLogSlots(log, slots);
        for (const auto& [tick, packets] : turns) {
            OpenCommandLog(log);
            // The stored draw sum is the base plus the tick, so tick 10 holds 77 + 10 = 87.
            // ReadTurn passes the same figure, and a recording made with another base would
            // mismatch there in the modes that check the sum.
            WriteTurnBlock(log, tick, SampleHeader().seed, sum + tick, Spans(packets));
            CloseCommandLog(log);
        }
    }

    // A replay log at the first block, past the header and slots.
    void StartReplay(COMMAND_LOG& log, int32_t mode = COMMAND_LOG_REPLAY, bool frame_log = false) {
        Paths(log);
        log.mode = mode;
        log.frameLogOn = frame_log;
        COMMAND_LOG_HEADER header;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on with a log that isn't ready.
        ASSERT_TRUE(OpenCommandLogForReplay(log, header));
        std::array<PLAYER_SLOT, kPlayerSlotCount> slots;
        // Reading the slots brings the read position to the first block. If no block follows and
        // the frame history is off, the log has already turned to recording when this returns.
        ASSERT_TRUE(ReadCommandLogSlots(log, slots));
    }

    // Reads what is recorded for one tick, with the seed and sum Record used, so a mismatch here
    // comes from the bytes or their tick. The default game mode 1 is one in which the draw sum is
    // checked. The read may also change log.mode, when it takes the last block.
    HISTORY_TURN ReadTurn(COMMAND_LOG& log, int32_t tick, int32_t game_mode = 1) {
        OpenCommandLog(log);
        HISTORY_TURN turn = ReadTurnBlocks(log, tick, SampleHeader().seed, 77 + tick, game_mode);
        CloseCommandLog(log);
        return turn;
    }

    kl::TestFolder folder_{"command_log"};
    // Calls to resetTurnPackets, which the log makes when a replay turns into a recording.
    int resets_ = 0;
    // Calls to saveReplayEndGame, which the log makes when a replay that also records runs out of
    // blocks.
    int saves_ = 0;
};

TEST_F(CommandLogTest, HeaderSlotsAndBlockHaveTheirByteLayout) {
    Packets packets = EmptyPackets();
    // The high bits of the header and a capacity larger than the count are there to show that the
    // writer stores both as given. It is the reader that normalises them.
    packets[1] = Packet(0x20010001, 3, 1, 0x40);
    Record({{10, packets}});
    const std::vector<uint8_t> bytes = FileBytes(CommandPath());

    const std::vector<uint8_t> header = {
        0xD2, 0x04, 0x00, 0x00,  // seed 1234
        0x01, 0x00, 0x00, 0x00,  // game mode 1
        0x0D, 0x00, 'M', 'a', 'p', 's', '/', 'D', 'u', 'e', 'l', '.', 'k', 'l', 'c',
        0x00, 0x00,              // no campaign
        0x04, 0x00, 'D', 'u', 'e', 'l',
        0x00, 0x00, 0x00, 0x00,  // local player 0
    };
    const std::vector<uint8_t> first_slot = {
        'A', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // name
        0x00,                                               // named flag
        0x00, 0x00, 0x00, 0x00,                             // colour
        0x00, 0x00, 0x00, 0x00,                             // race choice
        0x00,                                               // start points
        0x00, 0x00, 0x00, 0x00,                             // alliance
        0x00, 0x00,                                         // no alliance, no objects
        0x00, 0x00, 0x00, 0x00,                             // kept word
        0x01, 0x00, 0x00, 0x00,                             // state: the local player
    };
    std::vector<uint8_t> block = {
        0x0A, 0x00, 0x00, 0x00,  // tick 10
        0xD2, 0x04, 0x00, 0x00,  // seed
        0x57, 0x00, 0x00, 0x00,  // draw sum 87
        0x1B, 0x00, 0x00, 0x00,  // size 27
        0x08, 0x01, 0x00, 0x01, 0x20, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    };
    // The single record is 14 bytes, 0x40 to 0x4D, which with the 13 byte packet head makes the
    // size of 27 above.
    for (uint8_t i = 0; i < 14; ++i) block.push_back(static_cast<uint8_t>(0x40 + i));
    // The end mark that closes a block, four bytes of 0xFF.
    for (int i = 0; i < 4; ++i) block.push_back(0xFF);

    // The total leaves no room for the seven empty packets, so this also proves they take no bytes
    // in the block.
    ASSERT_EQ(bytes.size(), header.size() + kPlayerSlotBytes * kPlayerSlotCount + block.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + header.size()), header);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + header.size(), bytes.begin() + header.size() + kPlayerSlotBytes),
              first_slot);
    // Compared from the end of the file, as the block is the last thing written.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - block.size(), bytes.end()), block);
}

TEST_F(CommandLogTest, SessionWithoutOrdersWritesHeaderAndSlotsOnly) {
    // Two turns are passed in, yet neither has a packet with records, so the file must end right
    // after the slots.
    Record({{5, EmptyPackets()}, {10, EmptyPackets()}});
    kl::ByteWriter expected;
    WriteCommandLogHeaderBytes(expected, SampleHeader());
    const auto slots = SampleSlots();
    WriteCommandLogSlotBytes(expected, slots);
    EXPECT_EQ(FileBytes(CommandPath()), expected.bytes());
}

TEST_F(CommandLogTest, ReplayReadsEveryBlockAtItsTickAndTwoBlocksOfOneTick) {
    Packets a = EmptyPackets(), b = EmptyPackets(), c = EmptyPackets();
    a[0] = Packet(0, 1, 1, 10);
    a[3] = Packet(3, 4, 2, 20);
    b[3] = Packet(3, 1, 1, 50);  // a second block of tick 10: orders on two frames of a menu pause
    c[7] = Packet(7, 1, 1, 90);
    // Both blocks of tick 10 carry the sum 87, so one call to ReadTurnBlocks with that sum can
    // accept the two of them.
    Record({{5, a}, {10, a}, {10, b}, {20, c}});

    COMMAND_LOG log;
    StartReplay(log);
    std::vector<int32_t> ticks_with_blocks;
    // Starts well before the first block at tick 5, since the ticks without orders must give kNone
    // and leave the next block in place for its own tick.
    for (int32_t tick = 0; tick <= 20; ++tick) {
        const HISTORY_TURN turn = ReadTurn(log, tick);
        ASSERT_NE(turn.result, HISTORY_READ::kMismatch) << tick;
        if (turn.result == HISTORY_READ::kNone) continue;
        ticks_with_blocks.push_back(tick);
        if (tick == 10) {
            ASSERT_EQ(turn.blocks.size(), 2u);
            ASSERT_EQ(turn.blocks[1].packets.size(), 1u);
            EXPECT_EQ(turn.blocks[1].packets[0].bytes, b[3]);
        }
        if (tick == 5) {
            ASSERT_EQ(turn.blocks.size(), 1u);
            ASSERT_EQ(turn.blocks[0].packets.size(), 2u);
            EXPECT_EQ(turn.blocks[0].packets[0].slot, 0);
            EXPECT_EQ(turn.blocks[0].packets[0].bytes, a[0]);
            EXPECT_EQ(turn.blocks[0].packets[1].slot, 3);
            EXPECT_EQ(turn.blocks[0].packets[1].bytes, a[3]);
        }
    }
    EXPECT_EQ(ticks_with_blocks, (std::vector<int32_t>{5, 10, 20}));
    // The data has run out without a frame history: the session records from here on.
    EXPECT_EQ(log.mode, COMMAND_LOG_RECORD);
    // The switch to recording resets the turn packets once, not once per tick or block.
    EXPECT_EQ(resets_, 1);
    EXPECT_EQ(ErrorLines(), 0);
}

// The orders of a tick's first block may draw before its second block was written: each block is
// checked against the sum just before it runs, one at a time.
TEST_F(CommandLogTest, BlocksOfOneTickAreReadOneByOneEachAgainstItsOwnSum) {
    Packets a = EmptyPackets(), b = EmptyPackets();
    a[0] = Packet(0, 1, 1, 10);
    b[0] = Packet(0, 1, 1, 40);
    COMMAND_LOG log;
    log.mode = COMMAND_LOG_REPLAY;
    // The blocks go straight into the log's buffer, with no file opened, so the loaded flag and
    // the length have to be set by hand to match.
    for (const std::vector<uint8_t>& block : {BlockBytes(10, 1, 100, a), BlockBytes(10, 1, 130, b)})
        log.commandBytes.insert(log.commandBytes.end(), block.begin(), block.end());
    log.commandLoaded = true;
    log.commandLogLength = log.commandBytes.size();
    const std::vector<uint8_t> all = log.commandBytes;

    struct Case {
        const char* what;
        // The sum handed to the second read. The second block was recorded at 130, so 130 passes,
        // while 100 fails in mode 1 and is ignored in mode 2.
        int32_t second_sum;
        int32_t game_mode;
        HISTORY_READ second;
    };
    const Case cases[] = {
        {"the sum after the first block's orders", 130, 1, HISTORY_READ::kRead},
        {"the first block's sum again", 100, 1, HISTORY_READ::kMismatch},
        {"no sum check in network modes", 100, 2, HISTORY_READ::kRead},
    };
    for (const Case& c : cases) {
        // Rewinds to the first block, because the reads of the case before moved the position to
        // the end.
        log.readOffset = 0;
        HISTORY_BLOCK block;
        EXPECT_EQ(ReadNextTurnBlock(log, 10, 1, 100, c.game_mode, block), HISTORY_READ::kRead) << c.what;
        ASSERT_EQ(block.packets.size(), 1u) << c.what;
        EXPECT_EQ(block.packets[0].bytes, a[0]) << c.what;
        EXPECT_EQ(ReadNextTurnBlock(log, 10, 1, c.second_sum, c.game_mode, block), c.second) << c.what;
        // A failed check still hands the block over: it runs.
        ASSERT_EQ(block.packets.size(), 1u) << c.what;
        EXPECT_EQ(block.packets[0].bytes, b[0]) << c.what;
        // The block reports the sum it was recorded with, not the one passed in, so it stays 130
        // when the check fails on 100.
        EXPECT_EQ(block.drawSum, 130) << c.what;
        // A block that fails only its sum is still consumed. If the position stayed, the next read
        // would hand over the same orders again.
        EXPECT_EQ(log.readOffset, all.size()) << c.what;
        EXPECT_EQ(ReadNextTurnBlock(log, 10, 1, 130, c.game_mode, block), HISTORY_READ::kNone) << c.what;
    }
    // Before its tick nothing is read; after it, the block is one the replay never ran.
    log.readOffset = 0;
    HISTORY_BLOCK block;
    EXPECT_EQ(ReadNextTurnBlock(log, 9, 1, 100, 1, block), HISTORY_READ::kNone);
    EXPECT_EQ(ReadNextTurnBlock(log, 11, 1, 100, 1, block), HISTORY_READ::kMismatch);
    // Neither a block that is still to come nor one whose tick has passed is consumed, unlike a
    // block of the right tick with a wrong sum.
    EXPECT_EQ(log.readOffset, 0u);
    EXPECT_TRUE(block.packets.empty());
}

TEST_F(CommandLogTest, ReadPacketTakesKindEightAndItsSlotAsHeaderWithABoundedCapacity) {
    Packets packets = EmptyPackets();
    // Built to differ from what a reader should hand on: kind 9, extra high bits in the header and
    // the largest possible capacity. Slot 5 and the count of 2 are the parts that must survive.
    packets[5] = Packet(0xE0020005, 0xFFFFFFFF, 2, 3, 9);
    const std::vector<uint8_t> bytes = BlockBytes(4, 1, 2, packets);
    size_t offset = 0;
    HISTORY_BLOCK block;
    ASSERT_TRUE(ReadTurnBlockBytes(bytes, offset, block));
    EXPECT_EQ(offset, bytes.size());
    ASSERT_EQ(block.packets.size(), 1u);
    const std::vector<uint8_t>& p = block.packets[0].bytes;
    EXPECT_EQ(block.packets[0].slot, 5);
    EXPECT_EQ(p[0], 8);
    // Skips the kind byte, then reads the three words of the head: the header cut down to the
    // slot, the capacity held to the limit, and the count unchanged.
    kl::ByteReader in(p.data() + 1, p.size() - 1);
    EXPECT_EQ(in.U32(), 5u);
    EXPECT_EQ(in.U32(), kHistoryMaxPacketRecords);
    EXPECT_EQ(in.U32(), 2u);
    // The records start at byte 13, after one kind byte and three words, and must come through
    // untouched.
    EXPECT_TRUE(std::equal(p.begin() + 13, p.end(), packets[5].begin() + 13));
}

// Each bad block is refused whole; in a replay it is a mismatch and nothing of it runs.
TEST_F(CommandLogTest, BadBlocksAreMismatchesAndNoneOfThemRuns) {
    Packets packets = EmptyPackets();
    packets[2] = Packet(2, 2, 2);
    const std::vector<uint8_t> good = BlockBytes(8, SampleHeader().seed, 77 + 8, packets);
    // Offsets into the block. Three words come before the size at 12, so the packet starts at 16;
    // its kind takes one byte and its header four, which puts the capacity at 21 and the count at
    // 25.
    constexpr size_t kSize = 12, kCapacity = 21, kCount = 25;
    // Overwrites four bytes in little-endian order, the byte order of the block's own words.
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // The good packet holds two records, so its size is 13 + 14 * 2 = 41. A size of 12 is shorter
    // than the head, 40 cuts the last record, and 13 + 14 * 9 = 139 is a whole number of records
    // but more than the 45 bytes that follow the size field.
    const Case cases[] = {
        {"size below the head", [&](auto& b) { put(b, kSize, 12); }},
        {"size not a whole record", [&](auto& b) { put(b, kSize, 13 + 14 * 2 - 1); }},
        {"count other than the size holds", [&](auto& b) { put(b, kCount, 3); }},
        {"capacity below the count", [&](auto& b) { put(b, kCapacity, 1); }},
        {"size beyond the bytes left", [&](auto& b) { put(b, kSize, 13 + 14 * 9); }},
        {"negative size", [&](auto& b) { put(b, kSize, static_cast<uint32_t>(-7)); }},
        {"no end mark", [&](auto& b) { b.resize(b.size() - 4); }},
        {"cut in the head", [&](auto& b) { b.resize(10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        size_t offset = 0;
        HISTORY_BLOCK block;
        EXPECT_FALSE(ReadTurnBlockBytes(bad, offset, block));
        // A refused block leaves the offset where it was, so the caller doesn't go on from the
        // middle of a broken one.
        EXPECT_EQ(offset, 0u);

        COMMAND_LOG log;
        log.mode = COMMAND_LOG_REPLAY;
        log.commandBytes = bad;
        log.commandLoaded = true;
        log.commandLogLength = bad.size();
        // The tick, seed and sum passed are those of the good block, so the damage is the cause of
        // the mismatch.
        const HISTORY_TURN turn = ReadTurnBlocks(log, 8, SampleHeader().seed, 77 + 8, 1);
        EXPECT_EQ(turn.result, HISTORY_READ::kMismatch);
        EXPECT_TRUE(turn.blocks.empty());
    }
}

TEST_F(CommandLogTest, SeedAndDrawSumChecks) {
    Packets packets = EmptyPackets();
    packets[0] = Packet(0, 1, 1);
    struct Case {
        // The deltas are added to the seed and sum given to the reader; the block itself holds 100
        // and 200. The row {0, 1, 2} thus reads with sum 201 and still passes, as mode 2 skips
        // that check, while {1, 0, 2} fails because the seed is checked there too.
        int32_t seedDelta, sumDelta, gameMode;
        HISTORY_READ result;
    };
    const Case cases[] = {
        {0, 0, 1, HISTORY_READ::kRead},
        {0, 1, 1, HISTORY_READ::kMismatch},
        {0, 1, 0, HISTORY_READ::kMismatch},
        {0, 1, 5, HISTORY_READ::kMismatch},
        {0, 1, 2, HISTORY_READ::kRead},  // network play checks the sum in the packet headers
        {0, 1, 3, HISTORY_READ::kRead},
        {1, 0, 2, HISTORY_READ::kMismatch},
        {1, 0, 1, HISTORY_READ::kMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seedDelta << " " << c.sumDelta << " " << c.gameMode);
        COMMAND_LOG log;
        log.mode = COMMAND_LOG_REPLAY;
        log.commandBytes = BlockBytes(3, 100, 200, packets);
        log.commandLoaded = true;
        log.commandLogLength = log.commandBytes.size();
        const HISTORY_TURN turn = ReadTurnBlocks(log, 3, 100 + c.seedDelta, 200 + c.sumDelta, c.gameMode);
        EXPECT_EQ(turn.result, c.result);
        // A failed check still runs its block, as the recording did.
        EXPECT_EQ(turn.blocks.size(), 1u);
    }
}

TEST_F(CommandLogTest, BlockOfAnEarlierTickIsAMismatchAndStays) {
    Packets packets = EmptyPackets();
    packets[1] = Packet(1, 1, 1);
    COMMAND_LOG log;
    log.mode = COMMAND_LOG_REPLAY;
    log.commandBytes = BlockBytes(5, 1, 2, packets);
    log.commandLoaded = true;
    log.commandLogLength = log.commandBytes.size();
    // A block for a later tick is normal waiting, so tick 4 gives kNone. At tick 6 the block of
    // tick 5 can no longer run in its place, which is a mismatch.
    EXPECT_EQ(ReadTurnBlocks(log, 4, 1, 2, 1).result, HISTORY_READ::kNone);
    EXPECT_EQ(ReadTurnBlocks(log, 6, 1, 2, 1).result, HISTORY_READ::kMismatch);
    EXPECT_EQ(log.readOffset, 0u);
}

TEST_F(CommandLogTest, EndOfDataWithTheFrameHistoryKeepsReplayingOtherwiseRecords) {
    Packets packets = EmptyPackets();
    packets[0] = Packet(0, 1, 1);
    struct Case {
        int32_t mode;
        bool frameLog;
        int32_t modeAfter;
        int saves;
    };
    const Case cases[] = {
        {COMMAND_LOG_REPLAY, false, COMMAND_LOG_RECORD, 0},
        {COMMAND_LOG_REPLAY_AND_RECORD, false, COMMAND_LOG_RECORD, 1},
        {COMMAND_LOG_REPLAY, true, COMMAND_LOG_REPLAY, 0},
        {COMMAND_LOG_REPLAY_AND_RECORD, true, COMMAND_LOG_REPLAY_AND_RECORD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.frameLog);
        Record({{2, packets}});
        // Cleared for each case, since the counters belong to the fixture and would add up over
        // the loop.
        resets_ = saves_ = 0;
        COMMAND_LOG log;
        StartReplay(log, c.mode, c.frameLog);
        // One block is still unread here, so the mode hasn't changed yet. The read of tick 2 takes
        // that block, and the switch happens within the same read.
        EXPECT_EQ(log.mode, c.mode);
        EXPECT_EQ(ReadTurn(log, 2).result, HISTORY_READ::kRead);
        EXPECT_EQ(log.mode, c.modeAfter);
        EXPECT_EQ(saves_, c.saves);
        EXPECT_EQ(resets_, c.modeAfter == COMMAND_LOG_RECORD ? 1 : 0);
        EXPECT_EQ(ReadTurn(log, 3).result, HISTORY_READ::kNone);
        // A recording from here on appends to the same file.
        const size_t before = FileBytes(CommandPath()).size();
        WriteTurnBlock(log, 9, 1, 1, Spans(packets));
        // WriteTurnBlock adds to the file only while the log records; a log that goes on replaying
        // must leave its history as it is.
        EXPECT_EQ(FileBytes(CommandPath()).size() > before, c.modeAfter == COMMAND_LOG_RECORD);
    }
}

TEST_F(CommandLogTest, SessionWithoutOrdersTurnsIntoARecordingAfterTheSlots) {
    // With no blocks at all, the end of the data is reached as soon as the slots are read, before
    // any tick is asked for.
    Record({});
    COMMAND_LOG log;
    StartReplay(log);
    EXPECT_EQ(log.mode, COMMAND_LOG_RECORD);
}

TEST_F(CommandLogTest, HistoryCutInsideABlockEndsThereAndIsCutBackBeforeAppending) {
    Packets a = EmptyPackets(), b = EmptyPackets();
    a[0] = Packet(0, 1, 1, 1);
    b[4] = Packet(4, 2, 2, 2);
    Record({{3, a}, {6, b}});
    const std::vector<uint8_t> whole = FileBytes(CommandPath());
    // The size doesn't depend on the seed or sum, which are fixed-width words, so zeros do. Two
    // records give 16 + 41 + 4 = 61 bytes.
    const size_t last_block = BlockBytes(6, 0, 0, b).size();
    const size_t data_end = whole.size() - last_block;
    // Takes off the end mark and the last byte of the last record, as a session stopped in the
    // middle of a write could leave it.
    fs::resize_file(CommandPath(), whole.size() - 5);

    COMMAND_LOG log;
    StartReplay(log);
    // The usable length stops before the partial block, so the replay sees tick 3 as the last one.
    EXPECT_EQ(log.commandLogLength, data_end);
    EXPECT_EQ(ReadTurn(log, 3).result, HISTORY_READ::kRead);
    EXPECT_EQ(log.mode, COMMAND_LOG_RECORD);
    // The file itself has been cut to the same length by now. Without that, the block appended
    // next would follow the leftover bytes and couldn't be found by a later replay.
    EXPECT_EQ(FileBytes(CommandPath()).size(), data_end);
    WriteTurnBlock(log, 8, SampleHeader().seed, 77 + 8, Spans(b));

    COMMAND_LOG again;
    StartReplay(again);
    EXPECT_EQ(ReadTurn(again, 3).result, HISTORY_READ::kRead);
    // Nothing of the partial block is left, and the new block of tick 8 follows the one of tick 3
    // directly.
    EXPECT_EQ(ReadTurn(again, 6).result, HISTORY_READ::kNone);
    const HISTORY_TURN turn = ReadTurn(again, 8);
    ASSERT_EQ(turn.result, HISTORY_READ::kRead);
    EXPECT_EQ(turn.blocks[0].packets[0].bytes, b[4]);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(CommandLogTest, MalformedBlockBeforeTheEndIsAMismatchNotACut) {
    Packets a = EmptyPackets();
    a[0] = Packet(0, 1, 1, 1);
    Record({{3, a}});
    std::vector<uint8_t> bytes = FileBytes(CommandPath());
    kl::ByteWriter bad;
    bad.I32(6);
    bad.I32(SampleHeader().seed);
    bad.I32(77 + 6);
    bad.I32(5);  // no packet is this short
    // Eight bytes follow a claimed size of 5, so the packet isn't short of data. That marks the
    // block as malformed rather than cut off at the end of the file.
    bad.Bytes("abcdefgh", 8);
    bytes.insert(bytes.end(), bad.bytes().begin(), bad.bytes().end());
    ASSERT_TRUE(kl::WriteFileReplacing(CommandPath(), bytes.data(), bytes.size()));

    COMMAND_LOG log;
    StartReplay(log);
    // The bad block still counts as data. Dropping it would make the replay end quietly at tick 3
    // and hide the fault.
    EXPECT_EQ(log.commandLogLength, bytes.size());
    EXPECT_EQ(ReadTurn(log, 3).result, HISTORY_READ::kRead);
    const HISTORY_TURN turn = ReadTurn(log, 6);
    EXPECT_EQ(turn.result, HISTORY_READ::kMismatch);
    EXPECT_TRUE(turn.blocks.empty());
    // The bad block stays unread, so the data hasn't run out and the log doesn't turn to
    // recording.
    EXPECT_EQ(log.mode, COMMAND_LOG_REPLAY);
}

TEST_F(CommandLogTest, RefusedOrMissingHistoryRecordsANewHeader) {
    struct Case {
        const char* name;
        COMMAND_LOG_HEADER header;
        int cut;  // bytes taken off the end
        int errorLines;
    };
    COMMAND_LOG_HEADER h = SampleHeader();
    // Works on a fresh copy each time, so each case differs from the good header in one field
    // only.
    auto with = [h](auto change) {
        COMMAND_LOG_HEADER copy = h;
        change(copy);
        return copy;
    };
    const Case cases[] = {
        {"game mode 6", with([](auto& x) { x.gameMode = 6; }), 0, 1},
        {"game mode -1", with([](auto& x) { x.gameMode = -1; }), 0, 1},
        {"local player 8", with([](auto& x) { x.localPlayer = 8; }), 0, 1},
        {"parent folder", with([](auto& x) { x.mapPath = "Maps/../../etc/x"; }), 0, 1},
        {"absolute path", with([](auto& x) { x.mapPath = "/etc/passwd"; }), 0, 1},
        {"drive", with([](auto& x) { x.mapPath = "C:\\Maps\\x.klc"; }), 0, 1},
        {"control byte", with([](auto& x) { x.mission = std::string("Du\nel"); }), 0, 1},
        {"campaign with a folder", with([](auto& x) { x.campaign = "a/b"; }), 0, 1},
        {"slots cut", h, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case so that ErrorLines counts the lines of this case alone.
        fs::remove(folder_.Path() + "error.log");
        kl::ByteWriter out;
        WriteCommandLogHeaderBytes(out, c.header);
        const auto slots = SampleSlots();
        WriteCommandLogSlotBytes(out, slots);
        // For the cut case the slot table lacks its last byte. The opening call must notice this
        // itself, before ReadCommandLogSlots is ever reached.
        out.bytes().resize(out.size() - c.cut);
        ASSERT_TRUE(kl::WriteFileReplacing(CommandPath(), out.bytes().data(), out.size()));

        COMMAND_LOG log;
        Paths(log);
        log.mode = COMMAND_LOG_REPLAY_AND_RECORD;
        resets_ = 0;
        COMMAND_LOG_HEADER session = SampleHeader();
        session.seed = 999;
        EXPECT_FALSE(OpenCommandLogForReplay(log, session));
        // The session's own header must stay as it was, since nothing from a refused file may leak
        // into the game that now starts. The seed 999 differs from the file's 1234 to show this.
        EXPECT_EQ(session.seed, 999);
        EXPECT_EQ(log.mode, COMMAND_LOG_RECORD);
        EXPECT_EQ(resets_, 1);
        EXPECT_EQ(ErrorLines(), c.errorLines);
        kl::ByteWriter fresh;
        WriteCommandLogHeaderBytes(fresh, session);
        // The refused history is replaced, not appended to: the file holds the session's header
        // and nothing else, with the slots still to be written.
        EXPECT_EQ(FileBytes(CommandPath()), fresh.bytes());
    }
    // A missing history is no fault: a recording starts without a line.
    fs::remove(folder_.Path() + "error.log");
    fs::remove(CommandPath());
    COMMAND_LOG log;
    Paths(log);
    log.mode = COMMAND_LOG_REPLAY;
    COMMAND_LOG_HEADER session = SampleHeader();
    EXPECT_FALSE(OpenCommandLogForReplay(log, session));
    EXPECT_EQ(log.mode, COMMAND_LOG_RECORD);
    EXPECT_EQ(ErrorLines(), 0);
    EXPECT_FALSE(FileBytes(CommandPath()).empty());
}

TEST_F(CommandLogTest, ReplayGivesBackTheRecordedHeaderAndSlots) {
    Record({});
    COMMAND_LOG log;
    Paths(log);
    log.mode = COMMAND_LOG_REPLAY;
    COMMAND_LOG_HEADER header;
    ASSERT_TRUE(OpenCommandLogForReplay(log, header));
    EXPECT_EQ(header.seed, SampleHeader().seed);
    EXPECT_EQ(header.mapPath, SampleHeader().mapPath);
    EXPECT_EQ(header.mission, SampleHeader().mission);
    std::array<PLAYER_SLOT, kPlayerSlotCount> slots;
    ASSERT_TRUE(ReadCommandLogSlots(log, slots));
    const auto expected = SampleSlots();
    for (int p = 0; p < kPlayerSlotCount; ++p) {
        EXPECT_STREQ(slots[p].name, expected[p].name);
        EXPECT_EQ(slots[p].state, expected[p].state);
        EXPECT_EQ(slots[p].colour, expected[p].colour);
    }
}

TEST_F(CommandLogTest, UnwritableHistoryGivesOneErrorLineAndKeepsRecording) {
    COMMAND_LOG log;
    // The subfolder doesn't exist, so writes to this path can't succeed.
    SetCommandLogPaths(log, folder_.Path() + "missing/keyboard.log", FramePath());
    log.mode = COMMAND_LOG_RECORD;
    WriteCommandLogHeader(log, SampleHeader());
    const auto slots = SampleSlots();
    WriteCommandLogSlots(log, slots);
    Packets packets = EmptyPackets();
    packets[0] = Packet(0, 1, 1);
    for (int32_t tick = 1; tick < 4; ++tick) WriteTurnBlock(log, tick, 1, 1, Spans(packets));
    EXPECT_EQ(log.mode, COMMAND_LOG_RECORD);
    // The header, the slots and three blocks all fail to be written, but the error is reported
    // once, so a long session doesn't fill the error log.
    EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(CommandLogTest, FrameHistoryBytesAndMarkers) {
    COMMAND_LOG rec;
    Paths(rec);
    rec.mode = COMMAND_LOG_RECORD;
    rec.frameLogOn = 1;
    OpenFrameLog(rec);
    ASSERT_TRUE(rec.frameLogOn);
    EXPECT_EQ(FrameLogStep(rec, 0, 1), 1);
    // In a recording the last argument says whether the event happened, and it is returned. A
    // marker is written only when it did.
    EXPECT_TRUE(FrameMarkerEvent(rec, kMarkerInput, 0, true));
    EXPECT_FALSE(FrameMarkerEvent(rec, kMarkerPopup, 0, false));  // no event, no marker
    WriteDrawMarker(rec, 0);
    EXPECT_EQ(FrameLogStep(rec, 1, 0), 0);
    WritePopupMarker(rec, 1);
    EXPECT_EQ(FrameLogStep(rec, 2, 1), 1);
    WriteTurnWaitMarker(rec, 2);
    EXPECT_EQ(FrameLogStep(rec, 3, 0), 0);
    CloseFrameLog(rec);
    EXPECT_FALSE(rec.frameLogOn);
    // A frame step is one byte and a marker is six: a two-byte code and a four-byte tick. The
    // sequence is frame 1, input at tick 0, draw at tick 0, frame 0, popup at tick 1, frame 1,
    // turn wait at tick 2, frame 0, 28 bytes in total.
    const std::vector<uint8_t> expected = {1, 0xF4, 0x19, 0, 0, 0, 0, 0x16, 0xF7, 0, 0, 0, 0, 0,
                                           0xA6, 0x59, 1, 0, 0, 0, 1, 0x2F, 0xA6, 2, 0, 0, 0, 0};
    EXPECT_EQ(FileBytes(FramePath()), expected);

    COMMAND_LOG play;
    Paths(play);
    play.mode = COMMAND_LOG_REPLAY;
    play.frameLogOn = 1;
    OpenFrameLog(play);
    ASSERT_TRUE(play.frameLogOn);
    // The patterns passed in during the replay are the opposite of the recorded ones, so a match
    // proves the value came from the file.
    EXPECT_EQ(FrameLogStep(play, 0, 0), 1);
    EXPECT_FALSE(CheckDrawMarker(play, 0));   // another code first: left in the file
    EXPECT_FALSE(CheckInputMarker(play, 1));  // another tick: left in the file
    EXPECT_TRUE(FrameMarkerEvent(play, kMarkerInput, 0, false));  // the recorded event happens
    // The draw marker of tick 0 and the popup marker of tick 1 are never checked (headless):
    // a frame head skips them rather than reading them as frame bytes.
    EXPECT_EQ(FrameLogStep(play, 1, 1), 0);
    EXPECT_FALSE(CheckPopupMarker(play, 0));
    EXPECT_EQ(FrameLogStep(play, 2, 0), 1);
    EXPECT_FALSE(CheckTurnWaitMarker(play, 1));
    EXPECT_TRUE(CheckTurnWaitMarker(play, 2));
    // A matching check consumes its marker, so the same one can't be found twice.
    EXPECT_FALSE(CheckTurnWaitMarker(play, 2));
    EXPECT_EQ(FrameLogStep(play, 3, 1), 0);
    EXPECT_EQ(FrameLogStep(play, 4, 1), 1);  // past the end: the step's own pattern
}

TEST_F(CommandLogTest, MarkerOfALaterTickAtAFrameHeadStays) {
    COMMAND_LOG play;
    play.mode = COMMAND_LOG_REPLAY;
    play.frameLogOn = 1;
    play.frameOpen = true;
    // One turn wait marker for tick 5, followed by the frame byte 1.
    play.frameBytes = {0x2F, 0xA6, 5, 0, 0, 0, 1};
    // The marker lies in the future at tick 2, so the step neither skips it nor takes its first
    // byte as a frame byte. It falls back to the pattern passed in, 0, and stays at position 0.
    EXPECT_EQ(FrameLogStep(play, 2, 0), 0);
    EXPECT_EQ(play.framePosition, 0u);
    EXPECT_TRUE(CheckTurnWaitMarker(play, 5));
    // The check consumed the six marker bytes, so the step now reads the recorded 1 instead of its
    // own 0.
    EXPECT_EQ(FrameLogStep(play, 5, 0), 1);
}

TEST_F(CommandLogTest, MissingFrameHistoryIsSwitchedOff) {
    COMMAND_LOG log;
    Paths(log);
    log.mode = COMMAND_LOG_REPLAY;
    log.frameLogOn = 1;
    OpenFrameLog(log);
    // Opening clears the flag when there is no file to replay, and from then on a step returns the
    // pattern it is given.
    EXPECT_FALSE(log.frameLogOn);
    EXPECT_EQ(FrameLogStep(log, 0, 1), 1);
}

TEST(CommandLogMode, ChoiceTable) {
    struct Case {
        const char* value;  // "Журнал команд" as game.cfg holds it (UTF-8 here)
        bool inputLog, menus;
        int32_t gameMode;
        bool frameFile;
        COMMAND_LOG_CHOICE expected;
    };
    const Case cases[] = {
        {"", false, false, 1, false, {0, false, false}},
        {"создать", true, false, 1, false, {1, true, false}},
        {"create", false, false, 0, false, {1, false, false}},
        {"исполнить", false, false, 1, false, {2, false, false}},
        {"execute", true, false, 1, false, {2, true, false}},
        {"исполнить+запись", false, false, 1, false, {3, false, false}},
        {"execute+save", false, false, 1, false, {3, false, false}},
        {"Execute", false, false, 1, false, {0, false, false}},
        {"execute", false, true, 1, false, {1, false, false}},   // the menus record every game
        {"", false, true, 5, true, {2, true, false}},            // a demo with its frame history
        {"", false, true, 5, false, {2, false, true}},           // without it: the history menu
    };
    // GAME_CONFIG is global, so each case saves it, reads its own text into it and puts it back
    // before the checks, where a failure could no longer leave changed values for other tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GAME_CONFIG_VALUES saved = GAME_CONFIG;
        // The configuration is read as CP1251, so both the key and the value are converted from
        // this file's UTF-8; unconverted, the Cyrillic key wouldn't match.
        std::string text = kl::Utf8ToCp1251("Журнал команд=") + kl::Utf8ToCp1251(c.value) + "\r\n";
        if (c.inputLog) text += kl::Utf8ToCp1251("Журнал ввода=Да\r\n");
        if (c.menus) text += kl::Utf8ToCp1251("Меню установлено=1\r\n");
        CONFIG_STORE store;
        InitConfigStore(store);
        ASSERT_TRUE(AddConfigText(store, std::vector<uint8_t>(text.begin(), text.end())));
        ReadGameConfigFrom(store);
        const COMMAND_LOG_CHOICE choice = ChooseCommandLogMode(GAME_CONFIG, c.gameMode, c.frameFile);
        FreeConfigStore(store);
        GAME_CONFIG = saved;
        EXPECT_EQ(choice.mode, c.expected.mode);
        EXPECT_EQ(choice.frameLogOn, c.expected.frameLogOn);
        EXPECT_EQ(choice.openHistoryMenu, c.expected.openHistoryMenu);
    }
}

TEST(CommandLogNames, PathNamesTable) {
    struct Case {
        const char* name;
        // The first flag is passed in and says whether folder separators are allowed; the second
        // is the expected answer.
        bool folders, safe;
    };
    // Even with folders allowed, a name may not start at a root, name a drive or step up through
    // "..". Only a whole ".." part is refused, so "..a" passes. The empty name passes because a
    // session may have no campaign.
    const Case cases[] = {
        {"Maps\\Duel.klc", true, true},   {"Maps/Duel.klc", true, true},  {"Duel", false, true},
        {"", false, true},                {"Maps\\Duel.klc", false, false}, {"..", false, false},
        {"Maps/../x", true, false},       {"Maps\\..\\x", true, false},     {"/x", true, false},
        {"\\x", true, false},             {"C:x", true, false},             {"a\tb", false, false},
        {"a\x7f", false, false},          {"..a", false, true},             {"Maps/..a/b", true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeHistoryName(c.name, c.folders), c.safe) << c.name;
}

}  // namespace
