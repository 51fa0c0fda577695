#pragma once
// Small text operations of the front end's screens.
#include "engine/text/magic_string.h"

// The decimal first number, the separator and the decimal second number, without leading zeros
// (1, 5 and ':' give "1:5").
CMagicString FormatNumberPair(int first, int second, char separator);
