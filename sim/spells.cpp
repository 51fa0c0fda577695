#include "sim/spells.h"
