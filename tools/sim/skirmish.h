#pragma once
// The driver's built-in "skirmish" script: every playing player gathers wood with its idle
// workers, produces workers and fighters as its stocks allow, and every two game minutes sends
// its idle fighters to attack-move to the enemy's first building. The script looks at nothing
// but the game state, so a session runs alike every time.
#include <cstdint>
#include <vector>

#include "sim/sim_arithmetic.h"

class MapGrid;

// Forgets what the script knew of an earlier session; called once the session has started.
void StartSkirmish();
// The script's orders of this tick; call once a tick. Nothing while a history is replayed (the
// history holds the orders).
void SkirmishTick();

// The script's limits.
constexpr int32_t kSkirmishMaxWorkers = 12;  // workers a player keeps at most
constexpr int32_t kSkirmishAttackTicks = 2 * 60 * kl::kTicksPerGameSecond;  // two game minutes

struct TREE_CELL {
    int32_t x, y;
    bool operator==(const TREE_CELL&) const = default;
};
// The nearest tree to (x, y) by straight distance (ties: the first by row, then column) that is
// not in `taken`: a landscape object of class 1 on a cell no unit can enter. False when there is
// none.
bool NearestTreeCell(const MapGrid& map, int32_t x, int32_t y, const std::vector<TREE_CELL>& taken, int32_t& tree_x,
                     int32_t& tree_y);
