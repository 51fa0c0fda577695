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

// The melee and ranged types are the aggressive armed types of the side, by whether the weapon
// strikes itself or launches a projectile; the army makes for the enemy building's cell until
// it sees what to fight.
int32_t SetUpBattle(int32_t units) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    const MapGrid* map = MapOfLayer(0);
    if (pool == nullptr || map == nullptr) return 0;
    GAME_OBJECT* base[2] = {};
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.type == nullptr || o.owner > 1 || base[o.owner] != nullptr) continue;
        if (o.type->kind == kObjectBuilding && !IsMainObjectType(*o.type)) base[o.owner] = &o;
    }
    if (base[0] == nullptr || base[1] == nullptr) return 0;
    int32_t placed = 0;
    for (int owner = 0; owner < 2; ++owner) {
        const int side = PLAYERS[owner].race;
        int32_t melee = -1, ranged = -1;
        for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index) {
            if (type->kind != kObjectUnit || type->side != side || !type->aggressive || !HasWeapon(*type) ||
                !type->effects[0])
                continue;
            const EFFECT_RECORD& weapon = *type->effects[0];
            if (weapon.counts[0] <= 0) continue;
            int32_t& slot = weapon.entries[0].fixedWeapon ? melee : ranged;
            if (slot < 0) slot = index;
        }
        if (melee < 0 && ranged < 0) continue;
        const GAME_OBJECT& own = *base[owner];
        const GAME_OBJECT& enemy = *base[1 - owner];
        // Rows of the army from the building towards the enemy, as wide as the map allows.
        const int32_t step = enemy.cellX > own.cellX ? 1 : -1;
        const int32_t width = std::min<int32_t>(map->cols() - 8, 60);
        const int32_t first_row = own.cellX + (step > 0 ? own.type->footprintWidth + 2 : -3);
        const int32_t first_column = std::max<int32_t>(4, own.cellY + own.type->footprintHeight / 2 - width / 2);
        int32_t made = 0;
        for (int32_t i = 0; made < units && i < units * 4; ++i) {
            const int32_t row = first_row + step * (i / width), column = first_column + i % width;
            if (!map->InMap(row, column) || row < 2 || row >= map->rows() - 2) break;
            const int32_t type = (made % 2 == 0 && melee >= 0) || ranged < 0 ? melee : ranged;
            if (!CreateFinishedObject(type, row, column, owner, 0, true) || LAST_CREATED_OBJECT == nullptr) continue;
            GAME_OBJECT& unit = *LAST_CREATED_OBJECT;
            // To the enemy building's cell: a building not yet seen is no target of its own.
            QUEUED_COMMAND command;
            command.code = 5;
            command.x = enemy.cellX;
            command.y = enemy.cellY;
            command.target = nullptr;
            unit.holdsPosition = 0;  // as a player's order lets it go
            IssueCommand(0, kOriginPlayer, unit, command, kNoAbilityItem);
            ++made;
        }
        placed += made;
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
