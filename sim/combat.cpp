#include "sim/combat.h"

AI_ALARM_RECORD AI_ALARM;
void ResetAIAlarm() { AI_ALARM = AI_ALARM_RECORD{}; }

uint16_t& KillCount(GAME_OBJECT& object) { return object.hitState131; }
uint16_t& ReturnTimer(GAME_OBJECT& object) { return object.hitState170; }
uint8_t& InvulnerableFlag(GAME_OBJECT& object) { return object.stateByte169; }
uint8_t& NoFlightFlag(GAME_OBJECT& object) { return object.stateByte160; }
uint8_t& HitFlash(GAME_OBJECT& object) { return object.stateByte106; }

void ResolveHit(int32_t, int32_t, GAME_OBJECT&, bool, bool) {}
void AssignDetector(GAME_OBJECT&, int) {}
void InstallCombat() {}
