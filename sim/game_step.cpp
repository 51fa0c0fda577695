/*
 * Runs one frame of the game, along one of two paths chosen in RunGameFrame. The split path
 * completes the simulation in SimulationStep and draws afterwards if the frame byte says so; the
 * inline path weaves drawing steps between the simulation steps. Both deal with failed starts and
 * pending requests first, then settle whether the frame is held, advance the tick, and run the
 * logic block and the layer step. The globals here carry the countdowns and flags from frame to
 * frame, and TICK_SKIPPED must be settled before the tick or the logic block is touched.
 */
#include "sim/game_step.h"

#include "data/error_log.h"
#include "data/game_config.h"
#include "data/game_mission.h"
#include "data/sound_samples.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/game_speed.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_mission.h"
#include "sim/sim_arithmetic.h"
#include "sim/sim_random.h"

int32_t GAME_SECONDS = 0;
int32_t UI_REQUEST = 0;
uint8_t TICK_HELD = 0;
uint8_t TICK_SKIPPED = 0;
uint8_t MENU_PAUSE = 0;
int32_t LAW_PAUSE_FRAMES = 0;
int32_t FOG_REFRESH_COUNTDOWN = kFogRefreshTicks;
uint8_t FOG_REFRESH_DUE = 0;
int32_t UPKEEP_PLAYER_COUNTER = 0;
int32_t STATS_COUNTDOWN = 0;
uint8_t STATS_TICK = 0;
int32_t AI_EVENT_TIMER = 0;
int32_t AI_ROUND_PLAYER = -1;
uint8_t LOCATION_CHECK_TICK = 0;
// Raised at the end of the logic block that counts a second and cleared after the next block's
// unit pool update, so that block's passive and unit pools run with it set. It starts at 1 to give
// the first block the same.
uint8_t SECOND_TICK = 1;

namespace {

constexpr int kResultScene = 8;
constexpr int kMainMenuScene = 1;

PLAYER_STATE& LocalPlayer() { return PLAYERS[LOCAL_PLAYER]; }

bool IsLocalNetworkPlay() { return LocalPlayer().isRemote && !DEMO_SESSION; }


void EndSessionOnRequest() { EndSessionToScene(DEMO_SESSION ? kMainMenuScene : kResultScene); }

// A session whose file could not be opened ends on its first frame.
bool EndFailedStart() {
    if (!SESSION_START_FAILED) return false;
    // Cleared before anything else, so the failure is logged and acted on once.
    SESSION_START_FAILED = false;
    WriteErrorLog(String("The session file could not be opened: ") + SESSION_MAP_FILE.view());
    EndSessionToScene(kMainMenuScene);
    return true;
}

// Requests are carried out between two frames, before the running test, so that a load asked
// for while the session started happens on the first frame. Without pools and players (after
// FreeSession) there is nothing to save or end: the request is dropped.
bool HandleRequest() {
    if (UI_REQUEST == 0) return false;
    const int32_t request = UI_REQUEST;
    // Cleared before the services run, so a request raised while this one is carried out is kept
    // for the next frame.
    UI_REQUEST = 0;
    if (!GetPool(kPoolMain)) {
        WriteErrorLog(String("A request without a session is dropped: ") + String(std::to_string(request)).view());
        return true;
    }
    SESSION_SERVICES& services = GetSessionServices();
    if (request == kRequestLoad) {
        const String path(SAVE_LOAD_PATH.view());
        services.loadGame(path);
        SAVE_LOAD_PATH = String();
    } else if (request == kRequestSave) {
        const String path(SAVE_LOAD_PATH.view());
        services.saveGame(path);
        SAVE_LOAD_PATH = String();
    } else if (request == kRequestEndSession) {
        EndSessionOnRequest();
    }
    return true;
}

void AdvanceGameTick(bool refresh_fog_now) {
    ++GAME_TICK;
    if (FOG_REFRESH_COUNTDOWN > 0) {
        --FOG_REFRESH_COUNTDOWN;
    } else if (refresh_fog_now) {
        if (MapGrid* map = CurrentMap()) RefreshFog(*map);
        FOG_REFRESH_COUNTDOWN = kFogRefreshTicks;
    } else {
        // The countdown stays at 0 on this branch, so the flag is raised again on each tick until
        // the countdown is restarted.
        FOG_REFRESH_DUE = 1;
    }
    if (GAME_TICK % kl::kTicksPerGameSecond == 0) {
        // One player per game second, starting with player 0, so a given player comes round again
        // after kPlayerCount seconds.
        GetSessionServices().refreshTypeCommandCache(UPKEEP_PLAYER_COUNTER % kPlayerCount);
        ++UPKEEP_PLAYER_COUNTER;
    }
}

void SetTickSkipped() {
    TICK_SKIPPED = MENU_PAUSE || TICK_HELD;
    // Only frames that would otherwise have run use up the law pause; a held or menu-paused frame
    // leaves its count alone.
    if (!TICK_SKIPPED && LAW_PAUSE_FRAMES > 0) {
        --LAW_PAUSE_FRAMES;
        TICK_SKIPPED = 1;
    }
}

// While a menu pauses the game the tick does not advance, so running the turn's orders on such
// a frame would give the coming tick a second block of orders.
bool TurnSyncAllowed() { return !MENU_PAUSE; }

void DecideHold() {
    CommandStream& stream = GetCommandStream();
    // An inactive slot holds the frame before any turn is asked for. At speed 2, nine of every 15
    // frames get past this test.
    if (!GAME_SPEED_PATTERN.slots[FRAME_COUNTER % kGameSpeedPatternLength]) {
        TICK_HELD = 1;
        return;
    }
    TICK_HELD = 0;
    if (IsLocalNetworkPlay()) {
        // A refused turn leaves GAME_TICK where it is, so the next active frame meets the same
        // boundary and asks again. With a turn length of 5 the boundaries are ticks 0, 5, 10 and
        // so on.
        if (GAME_TICK % TURN_LENGTH == 0) TICK_HELD = !TurnSync();
        if (stream.FrameLogOn() && TICK_HELD) stream.WriteTurnWait(GAME_TICK);
        return;
    }
    if (stream.FrameLogOn() && stream.IsReplaying()) TICK_HELD = stream.MatchTurnWait(GAME_TICK);
    if (!TurnSyncAllowed()) return;
    // The answer is not needed: outside live network play TurnSync has no packets to wait for and
    // returns true.
    if (!LocalPlayer().isRemote)
        TurnSync();
    else if (GAME_TICK % TURN_LENGTH == 0 && !TICK_HELD)
        TurnSync();
}

void UpdateEndOfPlayMenu() {
    const int32_t state = LocalPlayer().state;
    CommandStream& stream = GetCommandStream();
    int32_t menu = -1;
    // An observer or absent local player falls through to the replay test; a finished player's
    // menu takes precedence over it.
    if (state != kPlayerPlaying && state != kPlayerObserver && state != kPlayerAbsent) {
        menu = state == kPlayerOut ? 0 : 1;
    } else if (stream.IsReplaying() && !stream.FrameLogOn()) {
        menu = 4;
    }
    if (menu < 0) return;
    // Set again on every logic tick while it holds; the view hears of it once.
    const bool changed = OPEN_MENU != menu;
    OPEN_MENU = menu;
    MOUSE_MODE = 4;
    if (changed) GetSessionView().RequestEndOfPlayMenu(menu);
}

void RunStatistics() {
    if (STATS_COUNTDOWN == 0) {
        STATS_TICK = 1;
        // The decrement below also applies on this call, so the work falls on calls 1, 6 and 11:
        // every fifth one.
        STATS_COUNTDOWN = 5;
        GetSessionServices().updatePlayerStatistics();
        GetSessionServices().applyResearchObjects();
    } else {
        STATS_TICK = 0;
    }
    --STATS_COUNTDOWN;
}

bool MissionHasLocations() { return CURRENT_MISSION && CURRENT_MISSION->locationCount > 0; }

}  // namespace

void ResetStepCounters() {
    FRAME_COUNTER = GAME_TICK = GAME_SECONDS = 0;
    FOG_REFRESH_COUNTDOWN = kFogRefreshTicks;
    FOG_REFRESH_DUE = 0;
    UPKEEP_PLAYER_COUNTER = STATS_COUNTDOWN = LAW_PAUSE_FRAMES = 0;
    SECOND_TICK = 1;
    STATS_TICK = 0;
    AI_ROUND_PLAYER = -1;
    LOCATION_CHECK_TICK = 0;
    TICK_HELD = TICK_SKIPPED = 0;
}

void RunComputerPlayerEvent() {
    if (AI_EVENT_TIMER > 0) {
        --AI_EVENT_TIMER;
    } else {
        // "At 0" of the schedule is this else branch: a timer found at 0 fires and is drawn anew.
        AI_EVENT_TIMER = SimRandom(18720, 12960);
        int first = -1;
        for (int p = 0; p < kPlayerCount && first < 0; ++p)
            if (PLAYER_AI[p]) first = p;
        // The timer's random draw is already taken here, even with no computer player; the second
        // draw is made only when there is one.
        if (first < 0) return;
        const int32_t rounds = SimRandom(120, 48);  // one draw serves every ally
        for (int q = 0; q < kPlayerCount; ++q) {
            if (!PLAYER_AI[q] || !PLAYERS[q].allied[first]) continue;
            PLAYER_AI[q]->SetAttackGroupCountdown(rounds);
            PLAYER_AI[q]->ReleaseGuards();
        }
    }
}

void ChooseThinkRound() {
    AI_ROUND_PLAYER = -1;
    if (GAME_TICK % 4 != 0) return;
    // Ticks 4, 8 and 12 give players 1, 2 and 3, and tick 32 gives player 0. BeginRound runs
    // before the pool updates, Think after them in the same tick.
    const int p = (GAME_TICK / 4) % kPlayerCount;
    if (PLAYER_AI[p] && PLAYERS[p].state == kPlayerPlaying) {
        AI_ROUND_PLAYER = p;
        PLAYER_AI[p]->BeginRound();
    }
}

void ThinkAfterPools() {
    if (AI_ROUND_PLAYER < 0 || AI_ROUND_PLAYER >= kPlayerCount) return;
    // Tested again because the pools have been updated since the round was chosen.
    if (PLAYER_AI[AI_ROUND_PLAYER] && PLAYERS[AI_ROUND_PLAYER].state == kPlayerPlaying)
        PLAYER_AI[AI_ROUND_PLAYER]->Think();
}

void RunLogicBlock(bool split_path) {
    SessionView& view = GetSessionView();
    UpdateEndOfPlayMenu();
    GetSessionServices().rebuildDiplomacyLists();
    RunStatistics();
    // The computer players run only in the game's own view, not in the editor.
    const bool computer_players = GameViewActive != 0;
    if (computer_players) {
        RunComputerPlayerEvent();
        ChooseThinkRound();
    } else {
        AI_ROUND_PLAYER = -1;
    }
    LOCATION_CHECK_TICK = GAME_TICK % kl::kTicksPerGameSecond == 0 && MissionHasLocations();
    if (OBJECT_POOL* pool = GetPool(kPoolPassive)) UpdatePassivePool(*pool);
    if (split_path) view.TakeMinimapMarkBatch();
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) UpdateUnitPool(*pool, kPlayerCount);
    SECOND_TICK = 0;
    if (OBJECT_POOL* pool = GetPool(kPoolProjectiles)) UpdateProjectiles(*pool);
    if (!split_path) {
        if (OBJECT_POOL* pool = GetPool(kPoolGhosts)) UpdateFogGhosts(*pool);
        view.ValidateSelection();
    }
    if (computer_players) ThinkAfterPools();
    // AdvanceGameTick has already counted this tick, so the session's first block, at tick 1,
    // counts a second.
    const bool second = (GAME_TICK - 1) % kl::kTicksPerGameSecond == 0;
    // The inline path stops counting game seconds once the local player has left play.
    if (second && (split_path || LocalPlayer().state == kPlayerPlaying)) {
        ++GAME_SECONDS;
        SECOND_TICK = 1;
        RunLawSecond(static_cast<uint32_t>(GAME_TICK), LocalPlayer().state);
        for (int p = 0; p < kPlayerCount; ++p) GetSessionServices().updateLandingParty(p);
    }
    if (split_path) view.DropMinimapMarkBatch();
}

void RunLayerChangeStep() {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    // Held to kLayerSlots because j also indexes each player's layerListCounts.
    const int32_t layers = LAYER_COUNT < kLayerSlots ? LAYER_COUNT : kLayerSlots;
    for (int p = 0; p < kPlayerCount; ++p) {
        for (int j = 0; j < layers; ++j) {
            const int32_t count = GetSessionServices().layerObjectCount(p, j);
            if (count == PLAYERS[p].layerListCounts[j]) continue;
            PLAYERS[p].layerListCounts[j] = count;
            if (!pool) continue;
            for (int32_t slot = 0; slot < pool->count; ++slot) {
                GAME_OBJECT& object = (*pool)[slot];
                // A changed count drops the layer targets of all this player's objects on that
                // layer, not just of those that came or went.
                if (object.owner == p && object.layer == j) object.layerTarget = nullptr;
            }
        }
    }
}

uint8_t SimulationStep() {
    CommandStream& stream = GetCommandStream();
    uint8_t frame = DRAW_PATTERN.slots[FRAME_COUNTER % TURN_LENGTH];
    // Done ahead of the early returns below, so every call passes one byte through the log while
    // it is on.
    if (stream.FrameLogOn()) frame = stream.TransferFrameByte(frame);
    if (EndFailedStart()) return frame;
    if (HandleRequest()) return frame;
    if (!SESSION_RUNNING) return 0;
    DecideHold();
    GetSoundManager().PlayQueued();
    SetTickSkipped();
    // Counts held frames too; otherwise the speed pattern would stay on an inactive slot and the
    // game would never tick again.
    ++FRAME_COUNTER;
    if (!TICK_SKIPPED) AdvanceGameTick(false);
    if (GAME_CONFIG.gameCommands && !TICK_SKIPPED) RunLogicBlock(true);
    RunLayerChangeStep();
    return frame;
}

namespace {

void RunInlineFrame(const VIEW_RECT& rect) {
    SessionView& view = GetSessionView();
    if (EndFailedStart()) return;
    if (!SAVE_LOAD_PATH.IsEmpty()) {
        const String path(SAVE_LOAD_PATH.view());
        // On this path a path that is not empty is itself the order to load, so it is emptied
        // first or the load would repeat on each frame.
        SAVE_LOAD_PATH = String();
        if (UI_REQUEST == kRequestLoad) UI_REQUEST = 0;
        GetSessionServices().loadGame(path);
    }
    // Saving and ending act at once on this path; only a desync or a replay mismatch leaves a
    // request here, and it ends the session as on the split path.
    if (UI_REQUEST == kRequestEndSession) {
        UI_REQUEST = 0;
        if (GetPool(kPoolMain)) {
            EndSessionOnRequest();
            return;
        }
    }
    if (!SESSION_RUNNING) return;
    TICK_HELD = 0;
    if (IsLocalNetworkPlay()) {
        if (GAME_TICK % TURN_LENGTH == 0) TICK_HELD = !TurnSync();
    } else if (TurnSyncAllowed()) {
        TICK_HELD = !TurnSync();
    }
    GetSoundManager().PlayQueued();
    view.BeginFrame(rect);
    SetTickSkipped();
    if (view.ScrollAndInput()) TICK_SKIPPED = 1;
    ++FRAME_COUNTER;
    if (!TICK_SKIPPED) AdvanceGameTick(true);
    view.DrawLandscape();
    if (GAME_CONFIG.gameCommands && !TICK_SKIPPED) {
        // Skipped frames do not get here, so DrawWorld finds the lists as the last logic block
        // left them.
        view.ClearObjectDrawLists();
        RunLogicBlock(false);
    }
    view.DrawWorld();
    RunLayerChangeStep();
    view.DrawInterface();
}

}  // namespace

// The draw pattern thins out drawing on the split path only; the inline path draws on each frame
// that gets past its early returns.
void RunGameFrame(const VIEW_RECT& rect) {
    if (SPLIT_FRAME_PATH) {
        const uint8_t frame = SimulationStep();
        if (!SPLIT_DRAWING_OFF && frame) GetSessionView().DrawGameFrame(rect);
        return;
    }
    RunInlineFrame(rect);
}
