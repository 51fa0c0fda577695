#pragma once
// The two roads into a replay: the first-start demo of the program folder and the history of a
// finished game kept in the player's folder. Both copy their pair of files over the session's
// history files ("keyboard.log", "input.log") and enter the starting screen in game mode 5.
struct GAME_RESULT;
class GGame;

// Button 102, also pressed by start-up while "demo.ctl" is missing: "Demo/demo.hsr" over the order
// history; with "Demo/demo.inp" that goes over the frame history and the demo starts at
// 1152 x 864; without it the frame history is deleted and the main menu shown.
void StartDemo(GGame* game);
// Button 123: the order history of the result's map, and its frame history when there is one
// (else the frame history is deleted), at the profile's screen mode.
void StartHistoryReplay(GGame* game, const GAME_RESULT& result, int screen_mode);
