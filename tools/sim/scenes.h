#pragma once
// Scenes the headless driver and the benchmarks set up on a running session.
#include <cstdint>

// The battle scene: each of the first two players gets an army of `units` in front of its first
// building, half of them of its first melee type and half of its first ranged type, and the whole
// army attack-moves (command 5) to the other player's building. Answers the units placed.
int32_t SetUpBattle(int32_t units);
// The spell scene: as the battle, each of the first two players gets `casters` units of its
// side's caster type (the unit type with the most spell items) and as many melee units, so that
// each side's casters meet twice as many enemies. Answers the units placed.
int32_t SetUpSpellBattle(int32_t casters);
// The defeat rules have put one of the first two players out.
bool BattleOver();
// The first two players' living units (not dying), by owner.
void CountBattleUnits(int32_t counts[2]);
