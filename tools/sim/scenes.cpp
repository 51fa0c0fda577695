#include "tools/sim/scenes.h"

#include <algorithm>

#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/type_flags.h"

namespace {

// The first building (not a main object) of each of the first two players.
bool FindBases(GAME_OBJECT* base[2]) {
    base[0] = base[1] = nullptr;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return false;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.type == nullptr || o.owner > 1 || base[o.owner] != nullptr) continue;
        if (o.type->kind == kObjectBuilding && !IsMainObjectType(*o.type)) base[o.owner] = &o;
    }
    return base[0] != nullptr && base[1] != nullptr;
}

// The side's first aggressive armed unit type whose weapon strikes itself (melee) or launches
// a projectile (ranged); -1 when none.
int32_t ArmedType(int side, bool melee) {
    for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index) {
        if (type->kind != kObjectUnit || type->side != side || !type->aggressive || !HasWeapon(*type) ||
            !type->effects[0])
            continue;
        const EFFECT_RECORD& weapon = *type->effects[0];
        if (weapon.counts[0] > 0 && (weapon.entries[0].fixedWeapon != 0) == melee) return index;
    }
    return -1;
}

// The side's unit type with the most spell items (commands 42-50); -1 when none has one.
int32_t CasterType(int side) {
    int32_t best = -1, most = 0;
    for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index) {
        if (type->kind != kObjectUnit || type->side != side) continue;
        int32_t spells = 0;
        for (const TYPE_COMMAND& item : type->commands)
            if (item.commandCode >= 42 && item.commandCode <= 50) ++spells;
        if (spells > most) best = index, most = spells;
    }
    return best;
}

// Rows of `count` units from the owner's building towards the enemy's, as wide as the map
// allows, unit i of type type_of(i); each attack-moves (command 5) to the enemy building's cell:
// a building not yet seen is no target of its own. Answers the units placed.
template <typename TypeOf>
int32_t PlaceArmy(int owner, const GAME_OBJECT& own, const GAME_OBJECT& enemy, int32_t count, TypeOf type_of) {
    const MapGrid* map = MapOfLayer(0);
    if (map == nullptr) return 0;
    const int32_t step = enemy.cellX > own.cellX ? 1 : -1;
    const int32_t width = std::min<int32_t>(map->cols() - 8, 60);
    const int32_t first_row = own.cellX + (step > 0 ? own.type->footprintWidth + 2 : -3);
    const int32_t first_column = std::max<int32_t>(4, own.cellY + own.type->footprintHeight / 2 - width / 2);
    int32_t made = 0;
    for (int32_t i = 0; made < count && i < count * 4; ++i) {
        const int32_t row = first_row + step * (i / width), column = first_column + i % width;
        if (!map->InMap(row, column) || row < 2 || row >= map->rows() - 2) break;
        const int32_t type = type_of(made);
        if (type < 0) continue;
        if (!CreateFinishedObject(type, row, column, owner, 0, true) || LAST_CREATED_OBJECT == nullptr) continue;
        GAME_OBJECT& unit = *LAST_CREATED_OBJECT;
        QUEUED_COMMAND command;
        command.code = 5;
        command.x = enemy.cellX;
        command.y = enemy.cellY;
        command.target = nullptr;
        unit.holdsPosition = 0;  // as a player's order lets it go
        IssueCommand(0, kOriginPlayer, unit, command, kNoAbilityItem);
        ++made;
    }
    return made;
}

}  // namespace

int32_t SetUpBattle(int32_t units) {
    GAME_OBJECT* base[2];
    if (!FindBases(base)) return 0;
    int32_t placed = 0;
    for (int owner = 0; owner < 2; ++owner) {
        const int side = PLAYERS[owner].race;
        const int32_t melee = ArmedType(side, true), ranged = ArmedType(side, false);
        if (melee < 0 && ranged < 0) continue;
        placed += PlaceArmy(owner, *base[owner], *base[1 - owner], units, [&](int32_t i) {
            return (i % 2 == 0 && melee >= 0) || ranged < 0 ? melee : ranged;
        });
    }
    return placed;
}

int32_t SetUpSpellBattle(int32_t casters) {
    GAME_OBJECT* base[2];
    if (!FindBases(base)) return 0;
    int32_t placed = 0;
    for (int owner = 0; owner < 2; ++owner) {
        const int side = PLAYERS[owner].race;
        const int32_t caster = CasterType(side), melee = ArmedType(side, true);
        if (caster < 0) continue;
        placed += PlaceArmy(owner, *base[owner], *base[1 - owner], 2 * casters, [&](int32_t i) {
            return i % 2 == 0 || melee < 0 ? caster : melee;
        });
    }
    return placed;
}

bool BattleOver() { return PLAYERS[0].state != kPlayerPlaying || PLAYERS[1].state != kPlayerPlaying; }

void CountBattleUnits(int32_t counts[2]) {
    counts[0] = counts[1] = 0;
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& o = (*pool)[slot];
        if (o.inUse && o.dyingTicks == 0 && o.type != nullptr && o.owner < 2 && o.type->kind == kObjectUnit)
            ++counts[o.owner];
    }
}
