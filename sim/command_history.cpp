#include "sim/command_history.h"

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "engine/base/byte_io.h"
#include "engine/base/random.h"
#include "sim/command_log.h"
#include "sim/command_stream.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/session.h"
#include "sim/sim_random.h"

namespace {

PLAYER_SLOT* lobby_slots = nullptr;
std::array<PLAYER_SLOT, kPlayerSlotCount> own_slots{};
int32_t mismatch_tick = -1;

std::span<PLAYER_SLOT, kPlayerSlotCount> LobbySlots() {
    return std::span<PLAYER_SLOT, kPlayerSlotCount>(lobby_slots != nullptr ? lobby_slots : own_slots.data(),
                                                     kPlayerSlotCount);
}

// The stream and the history keep one mode: the history may turn a replay into a recording.
void TakeMode(COMMAND_STREAM& stream, const COMMAND_LOG& log) {
    stream.mode = log.mode;
    stream.frameLogOn = log.frameLogOn;
    stream.readOffset = static_cast<int64_t>(log.readOffset);
    stream.commandLogLength = static_cast<int64_t>(log.commandLogLength);
}

void GiveMode(const COMMAND_STREAM& stream, COMMAND_LOG& log) {
    log.mode = stream.mode;
    log.frameLogOn = stream.frameLogOn;
}

int32_t BeginHistory(COMMAND_STREAM& stream, int32_t seed) {
    COMMAND_LOG& log = GameCommandLog();
    SetCommandLogPaths(log, DataFolderFile("keyboard.log"), DataFolderFile("input.log"));
    GiveMode(stream, log);
    mismatch_tick = -1;
    COMMAND_LOG_HEADER header;
    header.seed = seed;
    header.gameMode = GAME_MODE;
    header.mapPath = MapPathInDataFolder(SESSION_MAP_FILE).c_str();
    header.campaign = SESSION_CAMPAIGN_NAME.c_str();
    header.mission = SESSION_MISSION_NAME.c_str();
    header.localPlayer = LOCAL_PLAYER;
    if (log.mode == 2 || log.mode == 3) {
        if (OpenCommandLogForReplay(log, header)) {
            seed = header.seed;
            GAME_MODE = header.gameMode;
            SESSION_MAP_FILE = MapPathFromDataFolder(String(header.mapPath.c_str()));
            SESSION_CAMPAIGN_NAME = String(header.campaign.c_str());
            SESSION_MISSION_NAME = String(header.mission.c_str());
            LOCAL_PLAYER = header.localPlayer;
        }
    } else {
        WriteCommandLogHeader(log, header);
    }
    OpenFrameLog(log);
    TakeMode(stream, log);
    return seed;
}

void TransferSlots() {
    COMMAND_LOG& log = GameCommandLog();
    if (log.mode == 2 || log.mode == 3) {
        ReadCommandLogSlots(log, LobbySlots());
    } else if (log.mode == 1) {
        WriteCommandLogSlots(log, LobbySlots());
    }
    TakeMode(GameCommandStream(), log);
}

void WriteBlock(COMMAND_STREAM& stream) {
    if (stream.mode != 1) return;
    COMMAND_LOG& log = GameCommandLog();
    GiveMode(stream, log);
    OpenCommandLog(log);
    std::array<std::vector<uint8_t>, kHistoryPlayerSlots> bytes;
    std::array<std::span<const uint8_t>, kHistoryPlayerSlots> spans;
    for (int slot = 0; slot < kHistoryPlayerSlots; ++slot) {
        const TURN_PACKET* packet = stream.packets[static_cast<size_t>(slot)].get();
        if (packet != nullptr && packet->count > 0) {
            kl::ByteWriter out;
            WriteTurnPacket(out, *packet);
            bytes[static_cast<size_t>(slot)] = out.bytes();
        }
        spans[static_cast<size_t>(slot)] = bytes[static_cast<size_t>(slot)];
    }
    WriteTurnBlock(log, GAME_TICK, SESSION_SEED, static_cast<int32_t>(RANDOM_DRAW_SUM), spans);
}

// Whether the replay still has recorded turns to give. Until they run out, whatever the live
// interface put into the packets (the replayed frame history records the local player's orders
// again) is dropped, so that only the recorded orders run; afterwards the player's own orders
// run as in a game.
bool RecordedTurnsLeft(const COMMAND_LOG& log) { return log.commandLoaded && log.readOffset < log.commandLogLength; }

void ReplayTurn(COMMAND_STREAM& stream, const std::function<void()>& execute) {
    COMMAND_LOG& log = GameCommandLog();
    GiveMode(stream, log);
    OpenCommandLog(log);
    if (RecordedTurnsLeft(log))
        for (int slot = 0; slot < kHistoryPlayerSlots; ++slot) stream.ClearPacketRecords(slot);
    // Every block of this tick (a pause that holds the tick makes several), each run as its own
    // turn and checked just before it runs, as the recording wrote it just before it ran.
    bool executed = false;
    for (;;) {
        HISTORY_BLOCK block;
        const size_t before = log.readOffset;
        const HISTORY_READ read = ReadNextTurnBlock(log, GAME_TICK, SESSION_SEED,
                                                    static_cast<int32_t>(RANDOM_DRAW_SUM), GAME_MODE, block);
        if (read == HISTORY_READ::kNone) break;
        if (read == HISTORY_READ::kMismatch && mismatch_tick < 0) {
            mismatch_tick = GAME_TICK;
            WriteDebugLog(GAME_TICK);
            UI_REQUEST = kRequestEndSession;
        }
        // A malformed block or one of an earlier tick runs nothing, and the replay ends.
        if (log.readOffset == before) break;
        for (int slot = 0; slot < kHistoryPlayerSlots; ++slot) stream.ClearPacketRecords(slot);
        for (const HISTORY_PACKET& packet : block.packets)
            LoadTurnPacket(packet.slot, stream, packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size()));
        execute();
        executed = true;
        if (read == HISTORY_READ::kMismatch) break;
    }
    if (!executed) execute();
}

void CloseHistory(COMMAND_STREAM& stream) {
    COMMAND_LOG& log = GameCommandLog();
    GiveMode(stream, log);
    CloseCommandLog(log);
    TakeMode(stream, log);
}

}  // namespace

void SetHistoryLobbySlots(PLAYER_SLOT* slots) { lobby_slots = slots; }
int32_t HistoryMismatchTick() { return mismatch_tick; }

void InstallCommandHistory() {
    COMMAND_STREAM_SERVICES& s = GetCommandStreamServices();
    s.beginHistory = BeginHistory;
    s.historyBlock = WriteBlock;
    s.replayTurn = ReplayTurn;
    s.closeHistory = CloseHistory;
    s.transferLobbySlots = TransferSlots;
    s.frameByte = [](uint8_t byte) { return FrameLogStep(GameCommandLog(), GAME_TICK, byte); };
    s.writeTurnWait = [](int32_t tick) { WriteTurnWaitMarker(GameCommandLog(), tick); };
    s.matchTurnWait = [](int32_t tick) { return CheckTurnWaitMarker(GameCommandLog(), tick); };
    s.closeFrameHistory = [] { CloseFrameLog(GameCommandLog()); };
    COMMAND_LOG_SERVICES& log = GetCommandLogServices();
    log.resetTurnPackets = [] { ResetTurnPackets(GameCommandStream()); };
    log.saveReplayEndGame = [] {
        // The program folder's "Save" holds the saved games; a fresh data folder has none yet.
        const std::string path = DataFolderFile("Save/debug.kls");
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (!GetSessionServices().saveGame(String(path.c_str())))
            WriteErrorLog(String("The game at the end of the replay was not saved: ") + path.c_str());
    };
}
