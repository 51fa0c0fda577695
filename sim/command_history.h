#pragma once
// The command stream's history files: the session start writes or reads the history's header
// and the lobby's slots, every turn writes its packets (a recording) or loads the recorded ones
// (a replay, which stops with a debug line and request 65 when it goes out of step), and every
// step writes or replays its frame byte.
#include "data/catalogue.h"

// Puts the game's history files under the game's command stream (InstallCommandStream first).
// Both files lie in the data folder: "keyboard.log" and "input.log".
void InstallCommandHistory();
// The lobby's eight slots the history writes and reads; null: the history's own.
void SetHistoryLobbySlots(PLAYER_SLOT* slots);
// The tick at which the last replay went out of step; -1 while it is in step (reset when the
// next session starts).
int32_t HistoryMismatchTick();
