#include "frontend/game_karvonia.h"
