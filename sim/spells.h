#pragma once
// The nine spells (commands 42-50): which objects each may hit and what they are worth to it,
// the spell start handler, the candidate searches of casters that cast by themselves, and the
// spell effects the cell effect handlers of kinds 5 and 14-21 run.
#include <cstdint>

#include "sim/game_object.h"
