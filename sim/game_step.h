#pragma once
// One frame of a running game: the simulation step with its fixed order, in either of the two
// arrangements ("Отдельный графический поток": the simulation step first and the drawing after
// it, or both interleaved in one pass).
#include <cstdint>

#include "data/game_config.h"
#include "engine/sprite/sprite_manager.h"
#include "sim/session_interfaces.h"

// Session counters and flags (set by StartSession; partly restored by a saved game).
// The engine keeps the two counters the team-colour flashing reads; the session's names for them.
inline int32_t& FRAME_COUNTER = FrameCounter;
inline int32_t& GAME_TICK = GameTickCounter;
extern int32_t GAME_SECONDS;
// 0 none, 65 end the session, 70 save, 71 load.
extern int32_t UI_REQUEST;
extern uint8_t TICK_HELD;
extern uint8_t TICK_SKIPPED;
extern uint8_t MENU_PAUSE;
extern int32_t LAW_PAUSE_FRAMES;
extern int32_t FOG_REFRESH_COUNTDOWN;
extern uint8_t FOG_REFRESH_DUE;
extern int32_t UPKEEP_PLAYER_COUNTER;
extern int32_t STATS_COUNTDOWN;
extern uint8_t STATS_TICK;
extern int32_t AI_EVENT_TIMER;
extern int32_t AI_ROUND_PLAYER;
extern uint8_t LOCATION_CHECK_TICK;
extern uint8_t SECOND_TICK;

constexpr int32_t kRequestEndSession = 65;
constexpr int32_t kRequestSave = 70;
constexpr int32_t kRequestLoad = 71;
constexpr int32_t kFogRefreshTicks = 20;

// Which path the frames take ("Отдельный графический поток") and whether the split path leaves
// the drawing to another caller ("Разделить потоки").
inline bool& SPLIT_FRAME_PATH = GAME_CONFIG.separateGraphicsThread;
inline bool& SPLIT_DRAWING_OFF = GAME_CONFIG.splitThreads;

// The counters of the step at the session start (AI_EVENT_TIMER is drawn by the session).
void ResetStepCounters();

// One frame with the view's rectangle.
void RunGameFrame(const VIEW_RECT& rect);
// The split path's simulation part; the frame byte (non-zero: draw this frame), 0 without a
// session.
uint8_t SimulationStep();
// The per-tick work both paths share, run on logic ticks.
void RunLogicBlock(bool split_path);
// Gives every object of a player whose first list of a layer changed its count a fresh
// layer target.
void RunLayerChangeStep();
// The computer players' part of a logic tick before the pools: the event timer and the choice
// of the player who thinks this tick (BeginRound). ThinkAfterPools runs that player's Think.
void RunComputerPlayerEvent();
void ChooseThinkRound();
void ThinkAfterPools();
