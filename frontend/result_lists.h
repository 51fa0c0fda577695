#pragma once
// The two lists a confirmed game enters: the ten best results of all players (a fixed array of
// the catalogue) and the player's own results (the profile's, up to 100,000). Both hold their
// entries by falling score, apart from replacements in place.
#include <cstdint>

#include "data/player_profile.h"

class CEditKLDoc;

constexpr int kOwnResultLimit = 100000;

// Inserts a copy of the result; true when the list took it. An entry of the same map (byte for
// byte) is overwritten in its place when the result scores higher, and nothing else happens;
// otherwise the result goes in before the first entry that scores lower (the last entry dropped
// from a full list), or at the end while there is room.
bool InsertGameResult(const GAME_RESULT& result, GAME_RESULT* list, int& count, int limit);
bool InsertGameResult(const GAME_RESULT& result, GAME_RESULT_LIST& list, int limit);

// The entries of the best list before the first one without a map text.
int CountBestResults(const CEditKLDoc& document);

// Which list took a confirmed result.
enum RESULT_ENTERED : int { kEnteredNone = 0, kEnteredOwn = 1, kEnteredBest = 2 };

// A finished game is recorded when a named line has won and it was a map game (modes 1-3).
bool IsRecordedResult(const GAME_RESULT& result, int32_t game_mode);
// Where the OK of a finished game leads when nothing is recorded: the campaign scene after a
// campaign mission, the map lobby after a map, else the main menu.
int ResultReturnScene(int32_t game_mode);
// The best list takes the result when the local player's line has won; the own list in any
// case. Answers the best list when it took the result, else the own list when that did.
RESULT_ENTERED EnterGameResult(const GAME_RESULT& result, CEditKLDoc& document, int local_player);
