#include "sim/combat.h"

void ResolveHit(int32_t, int32_t, GAME_OBJECT&, bool, bool) {}
void AssignDetector(GAME_OBJECT&, int) {}
void InstallCombat() {}
