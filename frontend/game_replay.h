#pragma once
// The two roads into a replay: the first-start demo of the program folder and the history of a
// finished game kept in the player's folder. Both copy their pair of files over the session's
// history files ("keyboard.log", "input.log") and enter the starting screen in game mode 5.
// Also the history copies themselves: kept when a result is confirmed, deleted on request.
#include <string>
#include <string_view>

struct GAME_RESULT;
class GGame;
class GPlatform;

// Button 102, also pressed by start-up while "demo.ctl" is missing: "Demo/demo.hsr" over the order
// history; with "Demo/demo.inp" that goes over the frame history and the demo starts at
// 1152 x 864; without it the frame history is deleted and the main menu shown.
void StartDemo(GGame* game);
// Button 123: the order history of the result's map, and its frame history when there is one
// (else the frame history is deleted), at the profile's screen mode.
void StartHistoryReplay(GGame* game, const GAME_RESULT& result, int screen_mode);

// The session's history files; before start-up named them, the data folder's.
std::string OrderHistoryPath(GPlatform* platform);
std::string FrameHistoryPath(GPlatform* platform);
// Copies a whole file over another through the replacing writer; false when the source cannot
// be read or the copy written.
bool CopyWholeFile(GPlatform* platform, const std::string& from, const std::string& to);

// A map text names history copies only when it is a plain file name (it may come from a
// campaign file): no separators, "..", control bytes, not empty.
bool IsHistoryName(std::string_view map);
// The copy of the order history of that map in the current player's folder can be read.
bool HasHistoryCopy(std::string_view map);
// The session's order history goes to the player's "MAP.hsr"; its frame history to "MAP.inp"
// when one was recorded, and otherwise an older "MAP.inp" goes, so that the pair replays as
// one game. Nothing for a map text that is no history name.
void KeepHistoryCopies(GPlatform* platform, std::string_view map, bool frame_history);
// Both copies of that map deleted (a missing one is no fault).
void RemoveHistoryCopies(GPlatform* platform, std::string_view map);
