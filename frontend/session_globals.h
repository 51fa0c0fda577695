#pragma once
// The front end's names for the session's globals, in one table: the scenes read and write the
// very variables the session starts from and the saved games keep.
#include <cstdint>

#include "engine/text/string.h"
#include "sim/saved_game.h"
#include "sim/session.h"

inline int32_t& GameMode = GAME_MODE;
inline String& SessionWorldPath = SESSION_MAP_FILE;
inline String& SessionCampaignName = SESSION_CAMPAIGN_NAME;
inline String& SessionMissionName = SESSION_MISSION_NAME;
inline String& SessionMapTasks = MISSION_TASK_TEXT;
inline uint8_t& SessionRecordFlag = SESSION_RECORD_FLAG;
inline bool& SessionFromSavedGame = SESSION_FROM_SAVED_GAME;
inline uint32_t& SessionStartTime = SESSION_START_TIME;
inline int32_t& LobbySeed = LOBBY_SEED;

constexpr int32_t kGameModeCampaign = 0;
constexpr int32_t kGameModeMap = 1;
constexpr int32_t kGameModeSavedGame = 4;
constexpr int32_t kGameModeReplay = 5;

// The game mode as the front end sees it: a replay runs its session in the recorded mode, and
// is mode 5 all the same.
inline int32_t FrontEndGameMode() { return SESSION_RUNNING && DEMO_SESSION ? kGameModeReplay : GAME_MODE; }
