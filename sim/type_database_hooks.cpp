#include "sim/type_database_hooks.h"

#include <algorithm>

#include "data/simulation_hooks.h"
#include "map/game_resources.h"
#include "sim/abilities.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/sight_mask.h"
#include "sim/spells.h"

namespace {

// The type a figure of the type database stands for.
const OBJECT_TYPE* TypeAt(int32_t index) {
    const OBJECT_TYPE_LIST* list = CurrentTypeList();
    if (list == nullptr || index < 0 || index >= list->typeCount || static_cast<size_t>(index) >= list->types.size())
        return nullptr;
    return &list->types[static_cast<size_t>(index)];
}

// The object the database's figure stands for: the type at full life, for the player. One
// scratch object, since objects are not copied; only the fields set here are read.
GAME_OBJECT& Scratch(const kl::ObjectRef& ref) {
    static GAME_OBJECT object;
    object.type = TypeAt(ref.type);
    object.typeIndex = static_cast<uint16_t>(ref.type < 0 ? kNoTypeIndex : ref.type);
    object.owner = static_cast<uint8_t>(std::clamp(ref.player, 0, 8));
    object.hitPoints = static_cast<uint16_t>(std::clamp(ref.life, 0, 0xFFFF));
    object.maxHitPoints = object.hitPoints;
    object.strength = static_cast<uint16_t>(std::clamp(ref.attackPower, 0, 0xFFFF));
    return object;
}

}  // namespace

void InstallTypeDatabaseHooks() {
    // The spell objects exist before the types load: the links count the spell commands.
    InstallSpells();
    kl::SimulationHooks& hooks = kl::GetSimulationHooks();
    hooks.getEffectiveHitPoints = [](const kl::ObjectRef& ref) {
        const GAME_OBJECT& object = Scratch(ref);
        return object.type ? GetEffectiveHitPoints(object) : ref.life;
    };
    hooks.computeDamagePerSecond = [](const kl::ObjectRef& ref) {
        kl::DamagePerSecond dps;
        const GAME_OBJECT& object = Scratch(ref);
        if (object.type) ComputeDamagePerSecond(object, dps.best, dps.second);
        return dps;
    };
    hooks.getSightMask = [](int width, int radius, int height) { return GetSightMask(width, radius, height); };
    hooks.isAbilityResearched = [](int player, int type_index, int code) {
        const OBJECT_TYPE* type = TypeAt(type_index);
        if (type == nullptr) return false;
        for (const TYPE_COMMAND& item : type->commands)
            if (item.commandCode == code && IsAbilityResearched(player, *type, item)) return true;
        return false;
    };
    hooks.gameTick = [] { return static_cast<uint32_t>(GAME_TICK); };
}
