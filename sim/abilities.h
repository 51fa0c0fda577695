#pragma once
// What an object may do (its type's ability items, researched and applicable), what an ability
// costs, and what a player may produce (side, level, research and bans).
#include <cstdint>

struct GAME_OBJECT;
struct OBJECT_TYPE;
struct PLAYER_STATE;
struct TYPE_COMMAND;

// The item's command may be used by the object in its present state (a transformation target
// not banned, masking and unmasking in the right mode, unloading with something aboard).
bool IsAbilityApplicable(const GAME_OBJECT& object, const TYPE_COMMAND& item);
// The player's side, level and research allow the item of the type.
bool IsAbilityResearched(int player, const OBJECT_TYPE& type, const TYPE_COMMAND& item);
// Some item of the object's type with the code is researched for the owner and applicable.
bool CanUseCommand(const GAME_OBJECT& object, int32_t code);
// The index of the first usable item with the code that costs something; -1 when there is
// none or it costs nothing.
int32_t FindAbilityItem(const GAME_OBJECT& object, int32_t code);

enum AbilityCostAnswer : int32_t { kAbilityTooExpensive = 0, kAbilityNoCostItem = 1, kAbilityAffordable = 2 };
// item is set to the affordable item, else 255. Quiet: no shortage message for anyone.
int32_t CheckAbilityCost(int32_t code, GAME_OBJECT& object, uint8_t& item, bool quiet);
// Checks and spends the item's cost; false (nothing spent) when it cannot be paid.
bool PayAbilityCost(uint8_t item, GAME_OBJECT& object);
// Only checks the item's cost (with the local player's shortage message).
bool CheckItemCost(GAME_OBJECT& object, uint8_t item);

// The player may produce the type now.
bool IsTypeAvailable(int32_t typeIndex, int player);
// Some production entry with the key, of the object's type or one of its base types, names a
// type available to the owner.
bool IsResearchAvailable(const GAME_OBJECT& object, int32_t key);

// GetAffordability (0-100) of the item's cost for the object.
int32_t GetAbilityAffordability(const GAME_OBJECT& object, const TYPE_COMMAND& item);
