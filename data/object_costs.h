#pragma once
// Costs and production times computed from the object types after they are linked: the
// automatic costs from the fighting values, the costs of the types that become buildings, and
// the production times from the costs.
#include <cstdint>
#include <optional>

#include "data/game_config.h"
#include "data/object_type.h"

// The largest values over the database that the cost figures are measured against.
struct AUTOMATIC_COST_STATE {
    int32_t maxWeaponRadius = 0;
    int32_t maxFightValue = 0;
    int32_t maxLifeValue = 0;
};

// The cost figure of a type, judged on a scratch object of player 0. Without settings it raises
// the state's maxima and answers the raw figure; with settings it answers the figure scaled to
// the settings' life costs, or nothing when the maximum it is measured against is not positive.
std::optional<int32_t> ComputeTypeCost(const OBJECT_TYPE_LIST& list, int type, const GAME_CONFIG_VALUES* settings,
                                       AUTOMATIC_COST_STATE& state);

// Resets the state and finds the maxima over the playable units and buildings.
void ComputeAutomaticCosts(const OBJECT_TYPE_LIST& list, AUTOMATIC_COST_STATE& state);
// New costs of every playable unit and building from its figure, in the proportions of its
// present costs. A type without costs, or whose figure cannot be scaled, keeps its costs.
void ApplyAutomaticCosts(OBJECT_TYPE_LIST& list, const AUTOMATIC_COST_STATE& state, const GAME_CONFIG_VALUES& settings);
// The types that become buildings cost about 0.75 x factor of the building's life, in their
// old proportions.
void ScaleBuildingCosts(OBJECT_TYPE_LIST& list, float factor);
// Production times from the cost totals; a kind whose largest total is 0 keeps its times.
void ComputeProductionTimes(OBJECT_TYPE_LIST& list, const GAME_CONFIG_VALUES& settings);

// The start-up's derivation after the linking pass: every type's per-player values are reset
// (the passes read player 0's copies), then the four passes run in order, the automatic costs
// only while the settings ask for them.
void RunObjectCostPasses(OBJECT_TYPE_LIST& list, const GAME_CONFIG_VALUES& settings);
