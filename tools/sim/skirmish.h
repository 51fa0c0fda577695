#pragma once
// The driver's built-in "skirmish" script: every playing player gathers wood with its idle
// workers, produces workers and fighters as its stocks allow, and every two game minutes sends
// its idle fighters to attack-move to the enemy's first building. The script looks at nothing
// but the game state, so a session runs alike every time.
#include <cstdint>

#include "sim/sim_arithmetic.h"

// Forgets what the script knew of an earlier session; called once the session has started.
void StartSkirmish();
// The script's orders of this tick; call once a tick. Nothing while a history is replayed (the
// history holds the orders).
void SkirmishTick();

// The script's limits.
constexpr int32_t kSkirmishMaxWorkers = 12;  // workers a player keeps at most
constexpr int32_t kSkirmishAttackTicks = 2 * 60 * kl::kTicksPerGameSecond;  // two game minutes
