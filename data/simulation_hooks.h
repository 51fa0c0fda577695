#pragma once
// What the type database asks of the simulation, which sits above it. The simulation fills
// these at start-up; until then each answers a harmless default, and tests put fakes in.
#include <cstdint>
#include <functional>

struct SIGHT_MASK;  // the simulation's shared sight masks

namespace kl {

// The parts of a live object that the type queries read: what the type database needs of one,
// and what the simulation fills from its objects.
struct ObjectRef {
    int32_t type = -1;
    int32_t player = 0;          // 0 to 7; the neutral player (8) reads the base values
    int32_t life = 0;
    int32_t protection = 0;
    int32_t attackPower = 0;     // the object's own attack power
    const ObjectRef* carrier = nullptr;
};

struct DamagePerSecond {
    int32_t best = 0;
    int32_t second = 0;
};

struct SimulationHooks {
    std::function<int32_t(const ObjectRef&)> getEffectiveHitPoints = [](const ObjectRef& o) { return o.life; };
    std::function<DamagePerSecond(const ObjectRef&)> computeDamagePerSecond = [](const ObjectRef&) {
        return DamagePerSecond{};
    };
    std::function<int32_t(const ObjectRef&)> computeMoveSpeed = [](const ObjectRef&) { return 0; };
    // The shared mask of a footprint and a sight radius; none by default.
    std::function<const SIGHT_MASK*(int width, int radius, int height)> getSightMask =
        [](int, int, int) -> const SIGHT_MASK* { return nullptr; };
    // Whether the player may use the command of a type (its research is done).
    std::function<bool(int player, int type, int command_code)> isAbilityResearched = [](int, int, int) {
        return false;
    };
    // Whether the player's record has the flag that a research of a side's second building sets.
    std::function<bool(int player)> playerHasSpecialBuildings = [](int) { return false; };
    std::function<uint32_t()> gameTick = [] { return 0u; };
    // Makes an object of the type for the player at (column, row) of the map; true when placed.
    std::function<bool(int column, int row, int type, int player, int map)> createObject = [](int, int, int, int,
                                                                                            int) {
        return false;
    };
};

// The hooks in force; ResetSimulationHooks puts every default back.
SimulationHooks& GetSimulationHooks();
void ResetSimulationHooks();

}  // namespace kl
