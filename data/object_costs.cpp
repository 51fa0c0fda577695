/*
 * Turns the fighting values of object types into resource costs, and those costs into production
 * times. A type is judged through a scratch object given to the simulation hooks; one round over
 * the list collects the largest figures in AUTOMATIC_COST_STATE, and a later one scales each
 * figure against them. New amounts go through SpreadCosts, which keeps the present mix of
 * resources. RunObjectCostPasses holds the order: player values are reset before they are read,
 * and times come last because they are measured from the final costs.
 */
#include "data/object_costs.h"

#include <algorithm>
#include <limits>

#include "data/game_tables.h"
#include "data/object_derived.h"
#include "data/simulation_hooks.h"
#include "engine/base/sim_math.h"

namespace {

constexpr uint8_t kKindResearch = 1;
constexpr uint8_t kKindUnit = 3;
constexpr uint8_t kKindBuilding = 4;
constexpr uint8_t kCommandCamouflage = 26;
constexpr float kBuildingCostShare = 1.33f;

bool IsUnitOrBuilding(const OBJECT_TYPE& t) { return t.kind == kKindUnit || t.kind == kKindBuilding; }
bool HasMove(const OBJECT_TYPE& t) { return t.actionSlots[kSlotMove] >= 0; }
bool Flies(const OBJECT_TYPE& t) { return t.moveClass == 8 || t.moveClass == 10; }

kl::ObjectRef ScratchObject(const OBJECT_TYPE& t, int index) {
    kl::ObjectRef o;
    o.type = index;
    o.player = 0;
    o.life = t.maxLife.base;
    o.protection = t.protection.base;
    o.attackPower = t.attackPower.base;
    return o;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A cost from a float share: cut toward zero, held inside 16 bits (a negative share costs
// nothing) and rounded down to a multiple of 5.
uint16_t ShareToCost(float share) {
    // Clamped before the narrowing, so a large share ends at 65535, itself a multiple of 5,
    // instead of wrapping. A share of 123.9 becomes 123 and then 120.
    const int32_t v = std::clamp(kl::SimTruncate(share), 0, 0xFFFF);
    return static_cast<uint16_t>(v - v % 5);
}

// Spreads the amount over the four resources in the proportions of the present costs (the
// second mineral counting double in the total and being halved back).
void SpreadCosts(OBJECT_TYPE& t, float amount, float divisor) {
    // The divisor must not be 0; both callers skip such types. With wood 40, second mineral 30 and
    // a total of 40 + 2 x 30 = 100, an amount of 200 gives wood 80 and second mineral 60, which
    // again counts 80 + 120 = 200.
    const float wood = amount * static_cast<float>(t.costWood) / divisor;
    const float stone = amount * static_cast<float>(t.costStone) / divisor;
    const float mineral1 = amount * static_cast<float>(t.costMineral1) / divisor;
    const float mineral2 = amount * static_cast<float>(2 * t.costMineral2) / divisor * 0.5f;
    t.costWood = ShareToCost(wood);
    t.costStone = ShareToCost(stone);
    t.costMineral1 = ShareToCost(mineral1);
    t.costMineral2 = ShareToCost(mineral2);
}

int CountSpells(const OBJECT_TYPE& t) {
    int n = 0;
    for (const TYPE_COMMAND& c : t.commands)
        if (c.commandCode < kCommandCodeCount && CommandInfoTable[c.commandCode].spell) ++n;
    return n;
}

bool HasCommand(const OBJECT_TYPE& t, uint8_t code) {
    return std::any_of(t.commands.begin(), t.commands.end(), [&](const TYPE_COMMAND& c) { return c.commandCode == code; });
}

// Dereferences effect record 0, so callers first check that it exists. Flying types are measured
// by the second weapon list, the others by the first.
int AttackRadius(const OBJECT_TYPE_LIST& list, const OBJECT_TYPE& t, const kl::ObjectRef& scratch) {
    const EFFECT_RECORD& attack = *t.effects[0];
    return Flies(t) ? GetMaxSecondWeaponRadius(list, attack, scratch) : GetMaxWeaponRadius(list, attack, scratch);
}

}  // namespace

std::optional<int32_t> ComputeTypeCost(const OBJECT_TYPE_LIST& list, int index, const GAME_CONFIG_VALUES* settings,
                                       AUTOMATIC_COST_STATE& state) {
    if (index < 0 || index >= list.typeCount) return std::nullopt;
    const OBJECT_TYPE& t = list.types[static_cast<size_t>(index)];
    kl::SimulationHooks& hooks = kl::GetSimulationHooks();
    const kl::ObjectRef scratch = ScratchObject(t, index);

    const int32_t hit_points = std::max(hooks.getEffectiveHitPoints(scratch) / 15, 1);
    const bool attacks = t.effects[0] != nullptr;
    // Without effect record 0 the damage stays 1, so strength is the hit points alone, and the
    // reach is player 0's radius, which ResetObjectTypePlayerValues must have filled.
    int32_t damage = 1;
    int32_t reach = t.radius.player[0];
    if (attacks) {
        const kl::DamagePerSecond dps = hooks.computeDamagePerSecond(scratch);
        damage = Clamp32(int64_t(dps.best) + dps.second);
        reach = AttackRadius(list, t, scratch);
    }

    // A type that neither moves nor attacks is measured by life, against a maximum of its own.
    // With a life cost of 1000 and a largest value of 40, a value of 20 gives 500.
    if (!HasMove(t) && !attacks) {
        if (!settings) {
            state.maxLifeValue = std::max(state.maxLifeValue, hit_points);
            return hit_points;
        }
        if (state.maxLifeValue <= 0) return std::nullopt;
        return Clamp32(int64_t(settings->buildingMaxLifeCost) * hit_points / state.maxLifeValue);
    }

    const int32_t speed = HasMove(t) ? hooks.computeMoveSpeed(scratch) : 0;
    // The gap is how far the reach falls short of the longest weapon radius. Hit points 10, damage
    // 20, speed 5 and a gap of 4 give 10 x 20 - 5 x 4 = 180. The result can be negative; such a
    // figure does not raise the maximum, which starts at 0.
    const float gap = static_cast<float>(int64_t(state.maxWeaponRadius) - reach);
    const float strength = static_cast<float>(hit_points) * static_cast<float>(damage);
    const int32_t fight = kl::SimTruncate(strength - static_cast<float>(speed) * gap);
    if (!settings) {
        state.maxFightValue = std::max(state.maxFightValue, fight);
        return fight;
    }
    if (state.maxFightValue <= 0) return std::nullopt;
    return Clamp32(int64_t(settings->unitMaxLifeCost) * fight / state.maxFightValue);
}

void ComputeAutomaticCosts(const OBJECT_TYPE_LIST& list, AUTOMATIC_COST_STATE& state) {
    state = AUTOMATIC_COST_STATE();
    // Needs a round of its own: the figures taken in the second loop depend on this maximum, and
    // while it still grew, early types would be judged by a smaller gap than later ones.
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (!t.playable || !t.effects[0]) continue;
        state.maxWeaponRadius = std::max(state.maxWeaponRadius, AttackRadius(list, t, ScratchObject(t, i)));
    }
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (t.playable && IsUnitOrBuilding(t)) ComputeTypeCost(list, i, nullptr, state);
    }
}

void ApplyAutomaticCosts(OBJECT_TYPE_LIST& list, const AUTOMATIC_COST_STATE& state, const GAME_CONFIG_VALUES& settings) {
    AUTOMATIC_COST_STATE working = state;  // with settings the figure leaves the maxima alone
    for (int i = 0; i < list.typeCount; ++i) {
        OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (!t.playable || !IsUnitOrBuilding(t)) continue;
        const int32_t total = CostTotal(t);
        if (total == 0) continue;
        const std::optional<int32_t> figure = ComputeTypeCost(list, i, &settings, working);
        if (!figure) continue;

        const bool store = t.kind == kKindBuilding && t.aiClass == 0;
        const int passengers = store ? 0 : t.optC27.base;
        const bool invisible = t.markA31 || (HasCommand(t, kCommandCamouflage) && t.maxInvisibility.base > 0);
        float f = static_cast<float>(*figure);
        // The surcharges compound, each applying to the amount already raised: a figure of 100
        // with two passengers at factor 1 becomes 300, and one spell at factor 1 then makes it
        // 600, not 400. A building of aiClass 0 has its passengers left out and takes the store
        // factor instead.
        f = f + f * static_cast<float>(passengers) * static_cast<float>(settings.passengerFactor);
        f = f + f * static_cast<float>(CountSpells(t)) * static_cast<float>(settings.spellFactor);
        if (store) f = f + f * static_cast<float>(settings.storeFactor);
        if (invisible) f = f + f * static_cast<float>(settings.invisibilityFactor);
        if (t.moveClass == 8) f = f + f * static_cast<float>(settings.flyingFactor);
        SpreadCosts(t, f, static_cast<float>(total));
    }
}

void ScaleBuildingCosts(OBJECT_TYPE_LIST& list, float factor) {
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& building = list.types[static_cast<size_t>(i)];
        if (!building.playable || building.kind != kKindBuilding || building.productionMode != 1) continue;
        // A producedIndex inside the list names the type whose costs are rewritten; otherwise the
        // building's own are. If several buildings name one type, each rescales it in turn and the
        // last one's life sets the amount.
        const int ordered = building.producedIndex >= 0 && building.producedIndex < list.typeCount
                                ? building.producedIndex
                                : i;
        OBJECT_TYPE& p = list.types[static_cast<size_t>(ordered)];
        const float life_share = factor * static_cast<float>(building.maxLife.base);
        // Enlarging the total by 1.33 brings the new costs to about three quarters of the share.
        // Life 500 at factor 0.2 gives 100; costs of 120 wood and 80 stone give a divisor of 266,
        // and so 45 wood and 30 stone.
        const int32_t divisor = kl::SimTruncate(kBuildingCostShare * static_cast<float>(CostTotal(p)));
        if (divisor == 0) continue;  // no proportions to keep
        SpreadCosts(p, life_share, static_cast<float>(divisor));
    }
}

void ComputeProductionTimes(OBJECT_TYPE_LIST& list, const GAME_CONFIG_VALUES& settings) {
    int32_t largest_unit = 0, largest_building = 0;
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (!t.playable || t.productionMode != 1) continue;
        if (t.kind == kKindUnit) largest_unit = std::max(largest_unit, CostTotal(t));
        if (t.kind == kKindBuilding) largest_building = std::max(largest_building, CostTotal(t));
    }
    for (int i = 0; i < list.typeCount; ++i) {
        OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (!t.playable || t.productionMode != 1) continue;
        if (t.kind == kKindResearch) {
            const int32_t time = t.enablingResearch ? settings.enablingResearchTime : settings.improvingResearchTime;
            t.productionTime = static_cast<uint8_t>(time & 0xFF);
            continue;
        }
        int32_t largest = 0, dearest_time = 0;
        if (t.kind == kKindUnit) {
            largest = largest_unit;
            dearest_time = settings.dearestUnitTime;
        } else if (t.kind == kKindBuilding) {
            largest = largest_building;
            dearest_time = settings.dearestBuildingTime;
        } else {
            continue;
        }
        if (largest == 0) continue;  // nothing to measure against: the times stay
        // The dearest type of a kind gets the full setting and the others a proportional part: a
        // total of 100 against a largest of 400 with a setting of 60 gives 15. The product is
        // formed in 64 bits, but only the low byte of the result is stored, so 300 would become
        // 44.
        const int64_t time = int64_t(CostTotal(t)) * dearest_time / largest;
        t.productionTime = static_cast<uint8_t>(time & 0xFF);
    }
}

void RunObjectCostPasses(OBJECT_TYPE_LIST& list, const GAME_CONFIG_VALUES& settings) {
    for (int i = 0; i < list.typeCount; ++i) ResetObjectTypePlayerValues(list.types[static_cast<size_t>(i)]);
    AUTOMATIC_COST_STATE state;
    ComputeAutomaticCosts(list, state);
    if (settings.automaticCosts) ApplyAutomaticCosts(list, state, settings);
    // Follows the automatic costs because it takes its proportions from what they left and then
    // overwrites the amounts.
    ScaleBuildingCosts(list, 0.2f);
    ComputeProductionTimes(list, settings);
}
