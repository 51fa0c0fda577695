#pragma once
// Player numbers shared by every layer.
#include <cstdint>

// The neutral side, beside players 0 to 7: nature, start points and unowned objects.
constexpr int32_t kNeutralOwner = 8;
