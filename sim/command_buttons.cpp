#include "sim/command_buttons.h"

void FillCommandButtons(int32_t, COMMAND_BUTTON_LIST&, const GAME_OBJECT&, uint32_t, int32_t, bool, int32_t, bool) {}
void BuildSelectionButtons(COMMAND_BUTTON_LIST& list, const SELECTION&, int32_t, uint32_t, const GAME_OBJECT*) {
    list.count = 0;
}
bool AllSelectedHaveFlag(const SELECTION&) { return true; }
int32_t HealthBarColour(int32_t percent) { return percent >= 70 ? kBarHigh : percent < 30 ? kBarLow : kBarMiddle; }
OBJECT_BARS DrawObjectBars(const GAME_OBJECT&) { return {}; }
