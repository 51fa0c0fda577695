#include "sim/costs.h"

void GetTypeCost(COST& cost, const OBJECT_TYPE&, int) { cost = COST{}; }
void GetOrderCost(COST& cost, int, const ORDER_REQUEST&) { cost = COST{}; }
int32_t GetFreePopulation(int) { return 0; }
bool CheckResources(const GAME_OBJECT&, const COST&, bool) { return true; }
void SpendResources(const COST&, GAME_OBJECT&) {}
void GetRepairCost(const GAME_OBJECT&, COST& cost, int32_t) { cost = COST{}; }
int32_t GetAffordability(const COST&, const GAME_OBJECT&) { return 100; }
int32_t GetEffectiveHitPoints(const GAME_OBJECT&) { return 0; }
void SetWeaponPhaseHook(WeaponPhaseHook) {}
void ComputeDamagePerSecond(const GAME_OBJECT&, int32_t& best, int32_t& second) { best = second = 0; }
int32_t GetUnitValue(const GAME_OBJECT&) { return 1; }
