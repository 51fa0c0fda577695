#pragma once
// Landing parties: a player of the second race accumulates units of its landing types, one
// per landing time, in six stock slots of at most nine each; a landing's carrier brings the
// ordered units in when it is created.
#include <cstdint>

#include "data/object_type.h"
#include "sim/type_flags.h"

struct PLAYER_STATE;

constexpr int32_t kLandingRace = 2;


// Appends a unit type of side 2 with both landing flags to a race-2 player's landing types,
// once, at most 30 of them.
void AddLandingType(PLAYER_STATE& record, int32_t type_index);
// Once a game second: the countdown of the unit being accumulated, then the next type drawn.
void LandingTick(PLAYER_STATE& record);
// With LastCreatedObject the carrier just made: the ordered units are created inside it, each
// slot at most what the same slot holds of that type in stock; the order is emptied.
void LaunchLanding(PLAYER_STATE& record);
