#pragma once
// The price arithmetic of the game: what a type or an ability item costs a player, whether the
// player can pay it, paying it, the price of a repair step, how affordable a button is, and the
// strength figures of a unit that the automatic costs and the computer players read.
#include <cstdint>
#include <functional>
#include <vector>

struct GAME_OBJECT;
struct OBJECT_TYPE;

// A price, in this order.
struct COST {
    int32_t wood = 0;
    int32_t stone = 0;
    int32_t mineral1 = 0;
    int32_t mineral2 = 0;
    int32_t magic = 0;
    int32_t invisibility = 0;
    int32_t population = 0;
};

// What an order asks for: a type (kind 1) or an ability item of a type.
enum OrderRequestKind : int32_t { kRequestType = 1, kRequestAbility = 2 };
struct ORDER_REQUEST {
    int32_t kind = kRequestType;
    const OBJECT_TYPE* type = nullptr;  // the type asked for, or the type whose item is asked for
    int32_t itemIndex = -1;             // the ability item of that type (its commands entry)
};

// The price of a type for a player (0-8).
void GetTypeCost(COST& cost, const OBJECT_TYPE& type, int player);
// The price of an order: a type's GetTypeCost, or an ability item's seven costs. Cleared for a
// request that names nothing.
void GetOrderCost(COST& cost, int player, const ORDER_REQUEST& request);

// The owner's free population: housing plus grown population minus what is used and reserved.
int32_t GetFreePopulation(int player);

// Whether the object's owner can pay the cost. The first shortage fails the check; for the
// local player it is shown on the status line with the race's sound unless `quiet`. Always
// true with free payment.
bool CheckResources(const GAME_OBJECT& object, const COST& cost, bool quiet = false);
// Takes the cost from the owner's stocks and the object's root magic and invisibility; nothing
// with free payment.
void SpendResources(const COST& cost, GAME_OBJECT& object);

// The cost of repairing `step` hit points of the object.
void GetRepairCost(const GAME_OBJECT& object, COST& cost, int32_t step);
// 0-100: how much of the cost the owner can pay (100 only when all of it).
int32_t GetAffordability(const COST& cost, const GAME_OBJECT& object);

// Hit points weighed by armour and defence.
int32_t GetEffectiveHitPoints(const GAME_OBJECT& object);

// One weapon of a type as the damage rate needs it: damage of one phase and the phase length in
// frames (the tool's phase script, its secondary phase times the per-owner factor, and its
// multiplier), and its list: 0 the first (ground) weapons, 1 the second (air) weapons.
struct WEAPON_PHASE {
    double damage = 0;
    double length = 0;
    int32_t list = 0;
};
// The weapons of an object's type with their phase figures. The tool scripts belong to the
// tool code; until it puts its own in, an object has no weapons.
using WeaponPhaseHook = std::function<std::vector<WEAPON_PHASE>(const GAME_OBJECT&)>;
void SetWeaponPhaseHook(WeaponPhaseHook hook);  // empty puts the default back
// Damage per second of the best first weapon and of the best second weapon, 24 frames a second,
// rounded to the nearest (a fraction above .5 up); 0 for a list without weapons.
void ComputeDamagePerSecond(const GAME_OBJECT& object, int32_t& best, int32_t& second);

// The worth of a price: magic weighs most, the second mineral twice; held to 32 bits.
int32_t GetCostValue(const COST& cost);
// The worth of the object's own type for its owner; 1 for an object without a type.
int32_t GetUnitValue(const GAME_OBJECT& object);
