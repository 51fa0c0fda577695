// The game program.
#include "frontend/game_karvonia.h"

int main() { return WinMain(nullptr, nullptr, "", 0); }
