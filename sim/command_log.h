#pragma once
// The two history files of a session. The command history ("keyboard.log") holds the session's
// start data and, for every turn with orders, the turn packets with the seed and the random-draw
// sum as a check. The frame history ("input.log") holds one byte per simulation step and a few
// tick-stamped markers of interface events that change the timing or the local view.
//
// This layer works on bytes: a turn packet goes in and out as its whole byte form (13-byte head
// {u8 kind, u32 header, u32 capacity, u32 count}, then 14-byte records), so it needs none of the
// command stream's records. A recording appends each block to the file when it is made; a replay
// reads the whole history into memory once and walks it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue.h"
#include "data/game_config.h"
#include "engine/base/byte_io.h"

constexpr int kHistoryPlayerSlots = 8;
constexpr uint32_t kHistoryPacketHeadBytes = 13;
constexpr uint32_t kHistoryRecordBytes = 14;
constexpr int32_t kHistoryBlockEnd = -1;
// A packet block read from a history is never made larger than this many records, whatever
// capacity the file claims; a session gives a few hundred orders a turn at most.
constexpr uint32_t kHistoryMaxPacketRecords = 65536;
// The largest history a replay reads into memory.
constexpr size_t kHistoryMaxFileBytes = size_t(256) << 20;

// The frame history's marker codes.
enum FRAME_MARKER : uint16_t {
    kMarkerDraw = 0xF716,      // a rubber-band selection starts
    kMarkerPopup = 0x59A6,     // the command pop-up opens
    kMarkerInput = 0x19F4,     // the view scrolls by keys
    kMarkerTurnWait = 0xA62F,  // the turn synchroniser held the tick
};
constexpr size_t kFrameMarkerBytes = 6;

// The start data of a recorded session.
struct COMMAND_LOG_HEADER {
    int32_t seed = 0;
    int32_t gameMode = 0;     // 0-5
    std::string mapPath;      // the session file, relative to the data folder
    std::string campaign;     // empty for a single map
    std::string mission;
    int32_t localPlayer = 0;  // 0-7
};

// What the history asks of the rest of the game; each answers as a game without it would.
struct COMMAND_LOG_SERVICES {
    // Frees the stream's 18 packet blocks and makes empty ones.
    std::function<void()> resetTurnPackets = [] {};
    // Writes "Save/debug.kls" in the program folder (mode 3 at the end of the recorded data).
    std::function<void()> saveReplayEndGame = [] {};
};
COMMAND_LOG_SERVICES& GetCommandLogServices();
void ResetCommandLogServices();

// The history state of the command stream.
struct COMMAND_LOG {
    std::string commandLogPath;  // OS paths
    std::string frameLogPath;
    int32_t mode = COMMAND_LOG_NONE;  // 0 off, 1 record, 2 replay, 3 replay then record
    uint8_t frameLogOn = 0;
    size_t readOffset = 0;        // where the next replay access continues
    size_t commandLogLength = 0;  // the end of the recorded data (the last whole block)

    // A replay's history in memory; empty while recording.
    std::vector<uint8_t> commandBytes;
    bool commandLoaded = false;
    bool commandOpen = false;
    // A write failed this session: reported once, the mode stays 1.
    bool writeFailed = false;

    // The frame history: a recording writes through the file, a replay reads from memory.
    std::FILE* frameFile = nullptr;
    std::vector<uint8_t> frameBytes;
    size_t framePosition = 0;
    bool frameOpen = false;

    COMMAND_LOG() = default;
    ~COMMAND_LOG();
    COMMAND_LOG(const COMMAND_LOG&) = delete;
    COMMAND_LOG& operator=(const COMMAND_LOG&) = delete;
};

// The game's one history state.
COMMAND_LOG& GameCommandLog();

// Sets both paths (the data folder's "keyboard.log" and "input.log").
void SetCommandLogPaths(COMMAND_LOG& log, std::string command_path, std::string frame_path);
bool IsReplayingCommandLog(const COMMAND_LOG& log);

// The mode chosen at session start.
struct COMMAND_LOG_CHOICE {
    int32_t mode = COMMAND_LOG_NONE;
    bool frameLogOn = false;
    bool openHistoryMenu = false;  // a demo without its frame history opens the history menu
};
// From "Журнал команд" and "Журнал ввода"; "Меню установлено" records every game, and a demo
// or history replay (game mode 5) replays, with the frame history exactly when its file exists.
COMMAND_LOG_CHOICE ChooseCommandLogMode(const GAME_CONFIG_VALUES& config, int32_t game_mode,
                                        bool frame_file_exists);

// A name from a history that becomes part of a path: no control bytes, no "..", no absolute
// path; a map path may name sub-folders of the data folder, the other names may not.
bool IsSafeHistoryName(std::string_view name, bool may_have_folders);

// The header's and the slots' byte forms.
void WriteCommandLogHeaderBytes(kl::ByteWriter& out, const COMMAND_LOG_HEADER& header);
// False for a header that is cut, holds a game mode outside 0-5 or a local player outside 0-7,
// or a name that may not become a path.
bool ReadCommandLogHeaderBytes(kl::ByteReader& in, COMMAND_LOG_HEADER& header);
void WriteCommandLogSlotBytes(kl::ByteWriter& out, std::span<const PLAYER_SLOT, kPlayerSlotCount> slots);
bool ReadCommandLogSlotBytes(kl::ByteReader& in, std::span<PLAYER_SLOT, kPlayerSlotCount> slots);

// Mode 1: nothing to open (every write appends); modes 2 and 3: the history is read into memory
// once and the replay continues at readOffset.
void OpenCommandLog(COMMAND_LOG& log);
// Ends an access. When a replay has reached the end of its data: with the frame history the
// replay just finds no more blocks; without it mode 3 first saves "Save/debug.kls", then the
// stream records from here on, appending to the same file (cut back to its last whole block).
void CloseCommandLog(COMMAND_LOG& log);
// When the mode is not 0: writes a new history holding just the header. A history that cannot
// be written gives one "error.log" line; the mode stays as it is.
void WriteCommandLogHeader(COMMAND_LOG& log, const COMMAND_LOG_HEADER& header);
// Modes 2 and 3: reads the header into `header`. A missing, unreadable or refused history turns
// the session into a recording: mode 1, fresh packets and a new header from the caller's
// `header` (refusals give an "error.log" line). True while the session replays.
bool OpenCommandLogForReplay(COMMAND_LOG& log, COMMAND_LOG_HEADER& header);
// The eight lobby slots right after the header; nothing in mode 0.
void WriteCommandLogSlots(COMMAND_LOG& log, std::span<const PLAYER_SLOT, kPlayerSlotCount> slots);
bool ReadCommandLogSlots(COMMAND_LOG& log, std::span<PLAYER_SLOT, kPlayerSlotCount> slots);

// One turn block's byte form: the packets of slots 0-7 with records, in slot order. A packet
// is its whole byte form; only its first 13 + 14 x count bytes are written.
void WriteTurnBlockBytes(kl::ByteWriter& out, int32_t tick, int32_t seed, int32_t draw_sum,
                         std::span<const std::span<const uint8_t>, kHistoryPlayerSlots> packets);
// Mode 1: appends the turn's block when at least one packet holds records; nothing otherwise.
void WriteTurnBlock(COMMAND_LOG& log, int32_t tick, int32_t seed, int32_t draw_sum,
                    std::span<const std::span<const uint8_t>, kHistoryPlayerSlots> packets);

// One packet read back: its slot and its byte form (kind 8, header the slot number, capacity
// and count as read, the records).
struct HISTORY_PACKET {
    int slot = 0;
    std::vector<uint8_t> bytes;
};
struct HISTORY_BLOCK {
    int32_t tick = 0;
    int32_t seed = 0;
    int32_t drawSum = 0;
    std::vector<HISTORY_PACKET> packets;  // in slot order as written
};
enum class HISTORY_READ : uint8_t {
    kNone,      // no block of this tick (or the end of the data)
    kRead,      // one or more blocks of this tick
    kMismatch,  // the replay is out of step: the caller writes the debug log and ends the session
};
struct HISTORY_TURN {
    HISTORY_READ result = HISTORY_READ::kNone;
    // Every block of this tick in file order (a menu pause makes several); the caller executes
    // them one after another, each as its own turn. On a mismatch: the blocks that still run
    // (a failed seed or draw-sum check runs its block; a malformed block runs nothing).
    std::vector<HISTORY_BLOCK> blocks;
};

// Reads one block at `offset` of `data` (bounded by data.size()) into `block`: false for a bad
// block (size below 13, a count that is not (size - 13) / 14, a capacity below the count, a
// size beyond the bytes left, a negative size, no end mark).
bool ReadTurnBlockBytes(std::span<const uint8_t> data, size_t& offset, HISTORY_BLOCK& block);
// The end of the last whole block from `offset`: where a history cut inside a block ends.
size_t FindWholeBlocksEnd(std::span<const uint8_t> data, size_t offset);

// Modes 2 and 3 at a turn boundary: the next block when it belongs to this tick, checked against
// the running seed and draw sum. kNone: no (further) block of this tick, or the end of the data.
// kMismatch: a block of an earlier tick or a malformed block (nothing is read; `block` is left as
// it was), or a seed (or, outside game modes 2 and 3, a draw sum) other than the running one (the
// block is read into `block` and still runs). Orders executed between two blocks of one tick may
// draw, so each block is checked just before it runs.
HISTORY_READ ReadNextTurnBlock(COMMAND_LOG& log, int32_t tick, int32_t seed, int32_t draw_sum, int32_t game_mode,
                               HISTORY_BLOCK& block);
// Modes 2 and 3 at a turn boundary: every consecutive block of this tick, checked. A block of
// an earlier tick, a malformed block, or a seed (or, outside game modes 2 and 3, a draw sum)
// other than the running one answers kMismatch.
HISTORY_TURN ReadTurnBlocks(COMMAND_LOG& log, int32_t tick, int32_t seed, int32_t draw_sum,
                            int32_t game_mode);

// The frame history: opened at session start when frameLogOn is set and the mode is not 0
// (mode 1 empties it, a replay reads it); a file that cannot be opened clears frameLogOn.
void OpenFrameLog(COMMAND_LOG& log);
// Closes it and clears frameLogOn (the end of the session).
void CloseFrameLog(COMMAND_LOG& log);
// The frame byte at the head of a simulation step: mode 1 appends `pattern` and answers it; a
// replay answers the recorded byte. Frame bytes are 0 or 1, so a marker of this or an earlier
// tick found at a frame head (one nothing checked) is skipped. Without a recorded byte the
// step keeps its own pattern.
uint8_t FrameLogStep(COMMAND_LOG& log, int32_t tick, uint8_t pattern);
// A writer appends the code and the tick; a checker consumes the marker when both match and
// otherwise leaves the history where it was.
void WriteFrameMarker(COMMAND_LOG& log, uint16_t code, int32_t tick);
bool CheckFrameMarker(COMMAND_LOG& log, uint16_t code, int32_t tick);
inline void WriteDrawMarker(COMMAND_LOG& log, int32_t tick) { WriteFrameMarker(log, kMarkerDraw, tick); }
inline bool CheckDrawMarker(COMMAND_LOG& log, int32_t tick) { return CheckFrameMarker(log, kMarkerDraw, tick); }
inline void WritePopupMarker(COMMAND_LOG& log, int32_t tick) { WriteFrameMarker(log, kMarkerPopup, tick); }
inline bool CheckPopupMarker(COMMAND_LOG& log, int32_t tick) { return CheckFrameMarker(log, kMarkerPopup, tick); }
inline void WriteInputMarker(COMMAND_LOG& log, int32_t tick) { WriteFrameMarker(log, kMarkerInput, tick); }
inline bool CheckInputMarker(COMMAND_LOG& log, int32_t tick) { return CheckFrameMarker(log, kMarkerInput, tick); }
inline void WriteTurnWaitMarker(COMMAND_LOG& log, int32_t tick) { WriteFrameMarker(log, kMarkerTurnWait, tick); }
inline bool CheckTurnWaitMarker(COMMAND_LOG& log, int32_t tick) {
    return CheckFrameMarker(log, kMarkerTurnWait, tick);
}
// An event of the marker table: with the frame history a replay lets it happen exactly when
// its marker is recorded for this tick, and a recording writes the marker when the event
// happens by its own rule; without the frame history the own rule holds.
bool FrameMarkerEvent(COMMAND_LOG& log, uint16_t code, int32_t tick, bool by_own_rule);
