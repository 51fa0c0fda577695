#include "sim/abilities.h"

bool IsAbilityApplicable(const GAME_OBJECT&, const TYPE_COMMAND&) { return true; }
bool IsAbilityResearched(int, const OBJECT_TYPE&, const TYPE_COMMAND&) { return true; }
bool CanUseCommand(const GAME_OBJECT&, int32_t) { return false; }
int32_t FindAbilityItem(const GAME_OBJECT&, int32_t) { return -1; }
int32_t CheckAbilityCost(int32_t, GAME_OBJECT&, uint8_t& item, bool) {
    item = 255;
    return kAbilityNoCostItem;
}
bool PayAbilityCost(uint8_t, GAME_OBJECT&) { return true; }
bool CheckItemCost(GAME_OBJECT&, uint8_t) { return true; }
bool IsTypeAvailable(int32_t, int) { return false; }
bool IsResearchAvailable(const GAME_OBJECT&, int32_t) { return false; }
