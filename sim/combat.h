#pragma once
// A blow on a cell: which object it hits, the damage after defence and height, the victim's
// reactions (calls for help, counter-attacks, flight), damage stages and fires, and death.
#include <cstdint>
#include <functional>

#include "sim/game_object.h"

struct OBJECT_TYPE;

// The computer players' alarm: a store request after a store fell near rich ground, or an
// attacked player's cell. Idle: -1, -1, -1, 0, 0. Saved with the game.
struct AI_ALARM_RECORD {
    int32_t player = -1;
    int32_t x = -1, y = -1;
    int32_t countdown = 0;
    int32_t stage = 0;
};
extern AI_ALARM_RECORD AI_ALARM;
constexpr int32_t kStoreRequestCountdown = 34;
void ResetAIAlarm();

// The object words the blow keeps (words no other step uses).
uint16_t& KillCount(GAME_OBJECT& object);
uint16_t& ReturnTimer(GAME_OBJECT& object);
uint8_t& InvulnerableFlag(GAME_OBJECT& object);
uint8_t& NoFlightFlag(GAME_OBJECT& object);
uint8_t& HitFlash(GAME_OBJECT& object);

// The cell effect of a blow (cell effect kinds 0 and 1): the attacker strikes the object in the
// cell's slot (air: the flying one) with its power, magic selecting the magic blow.
void ResolveHit(int32_t x, int32_t y, GAME_OBJECT& attacker, bool magic, bool air);
// An invisible attacker seen by the victim's player: a detector of that player is sent to it.
void AssignDetector(GAME_OBJECT& attacker, int player);

// Puts ResolveHit into the cell effect handlers 0 and 1 (after InstallCellEffects).
void InstallCombat();
