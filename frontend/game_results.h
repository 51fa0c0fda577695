#pragma once
// What a finished game leaves behind when the game scene is left: the running options back into
// the profile, the result of every player that took part, the playing time and the played
// mission; and the score formulas of a result line.
#include <cstdint>

#include "data/player_profile.h"

class CEditKLDoc;
struct RUNNING_OPTIONS_RECORD;

// The parts of a player's score. Results come from files too, so the sums are taken wide and
// clamped to 32 bits.
int32_t ResourceScore(const PLAYER_RESULT& result);  // the four pairs, energy counted twice
int32_t UnitScore(const PLAYER_RESULT& result);      // made, plus destroyed, less lost
int32_t BuildingScore(const PLAYER_RESULT& result);
int32_t TotalScore(const PLAYER_RESULT& result);

// The result lines of players 0 to 7 from the session's player records, the local player's named
// by the profile; the map text, the file (the session's path cut to its last part, which the path
// keeps from then on), the local player's score and the hours and minutes since start_time.
void FillGameResult(GAME_RESULT& result, const PLAYER_PROFILE& profile, uint32_t start_time, uint32_t now);
// A game that was no replay ends: the running options go into the profile, the result is filled
// and the mission (campaign) or map is recorded as played, won or not; the catalogue's played
// states follow when that changed.
void RecordGameResults(GAME_RESULT& result, PLAYER_PROFILE& profile, const RUNNING_OPTIONS_RECORD& options,
                       CEditKLDoc* document, uint32_t start_time, uint32_t now);
