#pragma once
// The player's scroll speeds that the game view reads, steps 0-4: at the screen edge with the
// mouse and with the arrow keys. The starting screen sets them from the running options.
#include <cstdint>

inline int32_t MOUSE_SCROLL_OPTION = 2;
inline int32_t KEY_SCROLL_OPTION = 4;
