#pragma once
// A blow on a cell: which object it hits, the damage after defence and height, the victim's
// reactions (calls for help, counter-attacks, flight), damage stages and fires, and death.
#include <cstdint>

#include "sim/game_object.h"

// The cell effect of a blow (cell effect kinds 0 and 1): the attacker strikes the object in the
// cell's slot (air: the flying one) with its power, magic selecting the magic blow.
void ResolveHit(int32_t x, int32_t y, GAME_OBJECT& attacker, bool magic, bool air);
// An invisible attacker seen by the victim's player: a detector of that player is sent to it.
void AssignDetector(GAME_OBJECT& attacker, int player);

// Puts ResolveHit into the cell effect handlers 0 and 1 (after InstallCellEffects).
void InstallCombat();
