/*
 * Connects the map code's cell queries and unit routes to the session's live objects by filling
 * two hook tables with functions. Objects are named by number across this boundary, and a hook
 * looks the number up again on each call, so no object pointer is kept here between calls. Queries
 * copy fields into plain records, with cell x given as the row and y as the column, while the
 * route hooks that change a unit write straight into its GAME_OBJECT. An unknown number gives an
 * empty record, false or 0, or changes nothing.
 */
#include "sim/session_map_hooks.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "data/movement_tables.h"
#include "map/cell_queries.h"
#include "map/route_hooks.h"
#include "map/unit_route.h"
#include "sim/command_driver.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"
#include "sim/targets.h"
#include "sim/turning.h"
#include "sim/type_flags.h"

namespace {

// The facing each direction code turns to; codes 3, 5 and 7 name none.
constexpr std::array<int8_t, kDirectionCodeCount> DirectionCodeFacings = [] {
    std::array<int8_t, kDirectionCodeCount> facings{};
    // The fill comes first so that a code no facing maps to keeps kNoFacing; the loop then inverts
    // FacingToDirectionCode.
    facings.fill(kNoFacing);
    for (int f = 0; f < kFacingCount; ++f) facings[static_cast<size_t>(FacingToDirectionCode[f])] = static_cast<int8_t>(f);
    return facings;
}();

// An index without a type gives a record that occupies no cells, its other fields left at their
// defaults.
PLACEMENT_TYPE DescribeType(int32_t index) {
    PLACEMENT_TYPE p;
    const OBJECT_TYPE* type = SessionTypeAt(index);
    if (type == nullptr) {
        p.occupies_cells = false;
        return p;
    }
    p.footprint_rows = type->footprintWidth;
    p.footprint_columns = type->footprintHeight;
    p.move_class = type->moveClass;
    p.kind = type->kind;
    p.occupies_cells = !IsOffMapType(*type);
    return p;
}

// The link is checked against its tick before the target's number is taken, so a target that no
// longer matches counts as none, reported as 0.
int32_t TargetNumber(const GAME_OBJECT& object) {
    const QUEUED_COMMAND& c = object.command;
    return LinkStillAims(c.target, c.targetTick) ? NumberOfObject(c.target) : 0;
}

LIVE_OBJECT_INFO DescribeLiveObject(int32_t number) {
    LIVE_OBJECT_INFO info;
    const GAME_OBJECT* o = ObjectOfNumber(number);
    if (o == nullptr) return info;
    info.exists = true;
    info.type = o->typeIndex;
    info.player = o->owner;
    info.row = o->cellX;
    info.column = o->cellY;
    info.order = o->command.code;
    info.blocking = o->holdsPosition != 0;
    info.carried = o->parent != nullptr;
    info.wait_counter = o->waitTicks;
    info.waits_for = o->blockingObject;
    // An allocated route whose local_length is 0 does not count as running.
    info.route_running = o->route != nullptr && o->route->local_length != 0;
    info.target_object = TargetNumber(*o);
    info.target_row = o->command.x;
    info.target_column = o->command.y;
    return info;
}

ROUTE_OBJECT DescribeRouteObject(int32_t number) {
    ROUTE_OBJECT r;
    GAME_OBJECT* o = ObjectOfNumber(number);
    if (o == nullptr || o->type == nullptr) return r;
    r.exists = true;
    r.footprint_rows = o->type->footprintWidth;
    r.footprint_columns = o->type->footprintHeight;
    r.move_class = o->type->moveClass;
    r.kind = o->type->kind;
    r.row = o->cellX;
    r.column = o->cellY;
    r.facing = TurnFacing(*o);
    r.attack_range = o->trajectoryFlags;
    r.map = MapOfLayer(o->layer);
    r.target_object = TargetNumber(*o);
    // An object target takes precedence over a cell, so this needs target_object set first: number
    // 0 with x = 12 gives true, x = -1 or a live target gives false.
    r.has_target_cell = r.target_object == 0 && o->command.x >= 0;
    r.last_wait = o->lastWait;
    r.blocking_object = o->blockingObject;
    r.route = o->route;
    return r;
}

// Equality is tested before the range, so a player is its own ally whatever the number. Otherwise
// only a's record is read, and the answer may differ when a and b are swapped.
bool Allied(int32_t a, int32_t b) {
    if (a == b) return true;
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

}  // namespace

void InstallSessionMapHooks() {
    CELL_QUERY_HOOKS& cells = GetCellQueryHooks();
    cells.describe_type = DescribeType;
    cells.describe_object = DescribeLiveObject;
    cells.is_busy_moving = [](int32_t number) {
        const GAME_OBJECT* o = ObjectOfNumber(number);
        return o != nullptr && IsBusyMoving(*o);
    };
    cells.allied = Allied;
    cells.allies_of = [](int32_t player) {
        // The asking player's own bit is included: player 2 allied with player 0 gives 4 + 1 = 5.
        uint8_t bits = 0;
        for (int32_t p = 0; p < kPlayerCount; ++p)
            if (Allied(player, p)) bits = static_cast<uint8_t>(bits | (1u << p));
        return bits;
    };
    cells.map_revealed = [](int32_t player) {
        return player >= 0 && player < kPlayerRecordCount && PLAYERS[player].revealed != 0;
    };

    ROUTE_HOOKS& routes = GetRouteHooks();
    routes.describe_object = DescribeRouteObject;
    routes.direction_to_object = [](int32_t number, int32_t other) {
        const GAME_OBJECT* a = ObjectOfNumber(number);
        const GAME_OBJECT* b = ObjectOfNumber(other);
        return a != nullptr && b != nullptr ? GetDirectionToObject(*a, *b) : 0;
    };
    // The object number sits between row and column in this hook's parameters, unlike in
    // GetDirectionToCell.
    routes.direction_to_cell = [](int32_t row, int32_t number, int32_t column) {
        const GAME_OBJECT* o = ObjectOfNumber(number);
        return o != nullptr ? GetDirectionToCell(*o, row, column) : 0;
    };
    routes.direction_to_target = [](int32_t number) {
        const GAME_OBJECT* o = ObjectOfNumber(number);
        return o != nullptr ? GetDirectionToTarget(o->command, *o) : 0;
    };
    routes.turn_towards = [](int32_t number, int code) {
        GAME_OBJECT* o = ObjectOfNumber(number);
        return o != nullptr && TurnTowards(*o, DirectionCodeFacings, code);
    };
    routes.set_facing = [](int32_t number, int facing) {
        GAME_OBJECT* o = ObjectOfNumber(number);
        if (o == nullptr || facing < 0 || facing >= kFacingCount) return;
        // Facings above 4 are stored as the mirror image of a lower one: 6 becomes direction 8 - 6
        // = 2 with both mirror flags set, while 4 stays 4 unmirrored.
        const bool mirrored = facing > 4;
        o->direction = mirrored ? 8 - facing : facing;
        o->mirrored = o->nextMirrored = mirrored ? 1 : 0;
    };
    routes.move_to = [](int32_t number, int32_t row, int32_t column) {
        GAME_OBJECT* o = ObjectOfNumber(number);
        if (o == nullptr) return;
        o->reservedCellX = static_cast<uint16_t>(row);
        o->reservedCellY = static_cast<uint16_t>(column);
        ApplyDirectionFrame(*o);
    };
    routes.wait = [](int32_t number, int32_t ticks) {
        GAME_OBJECT* o = ObjectOfNumber(number);
        if (o == nullptr || ticks < 0) return;
        // Waits add up and stop at 65535 instead of wrapping: 65530 + 10 gives 65535, not 4.
        // lastWait holds this call's ticks alone, here 10.
        o->waitTicks = static_cast<uint16_t>(std::min<int32_t>(o->waitTicks + ticks, 0xFFFF));
        o->lastWait = static_cast<uint16_t>(std::min<int32_t>(ticks, 0xFFFF));
    };
    routes.clear_wait = [](int32_t number) {
        // Only the running counter is cleared; lastWait still tells how long the latest wait was.
        if (GAME_OBJECT* o = ObjectOfNumber(number)) o->waitTicks = 0;
    };
    routes.set_blocking_object = [](int32_t number, int32_t blocking) {
        if (GAME_OBJECT* o = ObjectOfNumber(number)) o->blockingObject = blocking;
    };
    routes.release_assignments = [](int32_t number) {
        if (GAME_OBJECT* o = ObjectOfNumber(number)) {
            o->aiBase = 0xFFFF;
            o->aiCommand = -1;
        }
    };
}
