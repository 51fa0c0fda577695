/*
 * Decides what a unit does when it idles, holds, flees, patrols or clears a building site. Each
 * handler works on the object and its current command, and reports back through a small return
 * code. Questions about the map go through move_hooks, whose defaults read the loaded maps and the
 * main object pool. A patrol keeps its two end points in the object: TickPatrolSetup stores them,
 * StartPatrolLeg heads for B, and EndPatrolLeg or ReversePatrol swaps them so that B is again the
 * next destination.
 */
#include "sim/actions_move.h"

#include <algorithm>
#include <utility>

#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/command_queue.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/sim_random.h"
#include "sim/targets.h"
#include "sim/turning.h"

bool HOLD_TURN = false;

namespace {

// Each default looks up its map and pool when it is called, so a map loaded later is seen without
// a reset.
ACTION_MOVE_HOOKS MakeDefaultHooks() {
    ACTION_MOVE_HOOKS h;
    h.mapSize = [](int32_t layer, int32_t& rows, int32_t& columns) {
        const MapGrid* map = MapOfLayer(layer);
        rows = map != nullptr ? map->rows() : 0;
        columns = map != nullptr ? map->cols() : 0;
    };
    h.objectAt = [](int32_t layer, int32_t x, int32_t y) -> GAME_OBJECT* {
        const MapGrid* map = MapOfLayer(layer);
        if (map == nullptr || !map->InMap(x, y)) return nullptr;
        // The row and column go in the other way round here: y before x, while InMap above takes x
        // first.
        const int32_t number = GetObjectAt(*map, y, x);
        OBJECT_POOL* pool = GetPool(kPoolMain);
        if (number == 0 || pool == nullptr) return nullptr;
        // The number is used as a pool index below, so it must lie within the capacity. Number 0
        // was already taken as an empty cell.
        if (number < 0 || number >= pool->Capacity()) return nullptr;
        GAME_OBJECT& object = (*pool)[number];
        return object.inUse ? &object : nullptr;
    };
    h.placementAt = [](const GAME_OBJECT& object, int32_t x, int32_t y, GAME_OBJECT*& blocker) -> int32_t {
        blocker = nullptr;
        const MapGrid* map = MapOfLayer(object.layer);
        if (map == nullptr) return kPlaceRefused;
        int32_t row = x, column = y;
        const int answer = TestPlacement(*map, row, column, object.typeIndex, object.owner, true, true, -1);
        OBJECT_POOL* pool = GetPool(kPoolMain);
        // PlacementBlockingUnit is a global read straight after TestPlacement, so no other
        // placement test may come between. Without a usable number the answer stays kPlaceMustMove
        // while blocker stays null.
        if (answer == kPlaceMustMove && pool != nullptr && PlacementBlockingUnit > 0 &&
            PlacementBlockingUnit < pool->Capacity())
            blocker = &(*pool)[PlacementBlockingUnit];
        return answer;
    };
    return h;
}

ACTION_MOVE_HOOKS move_hooks = MakeDefaultHooks();

bool HasSlot(const GAME_OBJECT& object, int slot) {
    return object.type != nullptr && object.type->actionSlots[slot] >= 0;
}

bool PlayingSlot(const GAME_OBJECT& object, int slot) {
    // HasSlot must come first: an absent slot is negative, and cast to uint16_t it would turn into
    // a large animation number.
    return HasSlot(object, slot) && object.animation == static_cast<uint16_t>(object.type->actionSlots[slot]);
}

void SwapPatrolPoints(GAME_OBJECT& object) {
    std::swap(object.patrolAX, object.patrolBX);
    std::swap(object.patrolAY, object.patrolBY);
}

}  // namespace

ACTION_MOVE_HOOKS& GetActionMoveHooks() { return move_hooks; }
void ResetActionMoveHooks() { move_hooks = MakeDefaultHooks(); }

int EnableTargetChecks(GAME_OBJECT& object, QUEUED_COMMAND*) {
    object.targetChecksOn = 1;
    object.actionStarted = 0;
    return 0;
}

int TurnTowardsTarget(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 0;
    const int to = GetDirectionToTarget(*command, object);
    // Directions run from 0 to 7. Any other answer gives no side to face, so 0 is returned without
    // a turn.
    if (to < 0 || to > 7) return 0;
    TurnStep(object, TurnFacing(object), to);
    return object.turnState;
}

int TickIdle(GAME_OBJECT& object, QUEUED_COMMAND*) {
    // An object still playing its move animation passes through even while HOLD_TURN is set, so it
    // still reaches the idle animation or the turn below.
    if (HOLD_TURN && !PlayingSlot(object, kSlotMove)) {
        object.turnIdleState = 1;
        ANIMATION_CHANGED = true;
        return 0;
    }
    if (HasSlot(object, kSlotIdle) || !HasSlot(object, kSlotTurn)) {
        SetIdleAnimation(object);
        return 0;
    }
    // No stand animation: turn on the spot, the sense by the cell's parity.
    const int32_t from = TurnFacing(object);
    // Adding 7 and masking with 7 is one step back. From direction 2 an even cell sum gives 3 and
    // an odd one gives 1; from 0 the odd step wraps to 7.
    const int32_t step = ((object.cellX + object.cellY) & 1) == 0 ? 1 : 7;
    TurnStep(object, from, (from + step) & 7);
    return 0;
}

int TickHoldPosition(GAME_OBJECT& object, QUEUED_COMMAND*) {
    object.holdsPosition = 1;
    return 0;
}

int StartFlee(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 2;
    // The direction towards the threat; the flee cell lies the other way.
    int away = -1;
    // Flipping bit 2 gives the opposite of eight directions: 1 becomes 5 and 6 becomes 2. A
    // negative direction stays negative and then counts as no preference.
    if (command->target != nullptr) away = GetDirectionToObject(object, *command->target) ^ 4;
    int32_t rows = 0, columns = 0;
    move_hooks.mapSize(object.layer, rows, columns);
    // The object's own cell is the fallback when no draw lands on the map.
    int32_t x = object.cellX, y = object.cellY;
    int32_t tries = 0;
    // Off-map draws do not count as tries, but the draws themselves are bounded.
    for (int32_t draw = 0; draw < kFleeMaxDraws && tries < kFleeTries; ++draw) {
        const int32_t cx = object.cellX + SimRandom(10, -10);
        const int32_t cy = object.cellY + SimRandom(10, -10);
        if (cx < 0 || cy < 0 || cx >= rows || cy >= columns) continue;
        ++tries;
        x = cx;
        y = cy;
        // With no preferred direction the first cell on the map is taken. Otherwise the search
        // ends at the first cell lying the right way, or keeps the last one tried.
        if (away < 0 || GetDirectionToCell(object, cx, cy) == away) break;
    }
    command->x = x;
    command->y = y;
    command->target = nullptr;
    command->targetTick = 0;
    object.targetChecksOn = 1;
    return 0;
}

int TickPatrolSetup(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 3;
    int32_t bx = command->x, by = command->y;
    if (const GAME_OBJECT* target = command->target) {
        // Aims at the middle of the target's footprint: a width of 3 at cellX 10 gives 11.
        bx = target->cellX + FootprintWidth(*target) / 2;
        by = target->cellY + FootprintHeight(*target) / 2;
    }
    object.patrolAX = static_cast<uint16_t>(object.cellX);
    object.patrolAY = static_cast<uint16_t>(object.cellY);
    object.patrolBX = static_cast<uint16_t>(bx);
    object.patrolBY = static_cast<uint16_t>(by);
    QUEUED_COMMAND leg = DefaultCommand;
    leg.code = 19;
    leg.x = bx;
    leg.y = by;
    IssueCommand(kIssueBottom, kOriginPlayer, object, leg, kNoAbilityItem);
    return 0;
}

int StartPatrolLeg(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 2;
    // The destination is read from the object on each start, because the swap at the end of a leg
    // changes B but not the command.
    command->x = object.patrolBX;
    command->y = object.patrolBY;
    command->target = nullptr;
    command->targetTick = 0;
    command->type_index = kNoTypeIndex;
    object.targetChecksOn = 1;
    object.retargetHandler = FindHandlerIndex(HandlerKind::Retarget, TableHandler<&ReversePatrol>);
    return 0;
}

// With A at (5,5) and B at (20,5), arrival leaves B at (5,5), so the next StartPatrolLeg walks
// back.
int EndPatrolLeg(GAME_OBJECT& object, QUEUED_COMMAND*) {
    SwapPatrolPoints(object);
    object.actionStep = -1;
    return 2;
}

bool ReversePatrol(GAME_OBJECT& object, QUEUED_COMMAND*) {
    SwapPatrolPoints(object);
    object.actionStep = -1;
    return true;
}

int TickStepAside(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr || command->type_index == kNoTypeIndex) return 0;
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    const size_t index = command->type_index;
    // A negative typeCount is raised to 0 before the cast, or it would become a huge unsigned
    // limit.
    if (types == nullptr || index >= static_cast<size_t>(std::max(types->typeCount, 0)) || index >= types->types.size())
        return 3;
    const OBJECT_TYPE& site = types->types[index];
    const int32_t x0 = command->x, y0 = command->y;
    const int32_t width = site.footprintWidth, height = site.footprintHeight;
    bool blocked = false;
    for (int32_t x = x0; x < x0 + width && !blocked; ++x)
        for (int32_t y = y0; y < y0 + height && !blocked; ++y) {
            const GAME_OBJECT* there = move_hooks.objectAt(object.layer, x, y);
            // An object of the site's own type does not count as in the way, so a construction
            // already begun there leaves the site clear.
            if (there != nullptr && there->typeIndex != command->type_index) blocked = true;
        }
    if (!blocked) return 0;
    const bool inside = object.cellX >= x0 && object.cellX < x0 + width && object.cellY >= y0 &&
                        object.cellY < y0 + height;
    if (inside) {
        // Rings around the site, nearest first: the first free cell, else a unit that may move.
        GAME_OBJECT* mover = nullptr;
        bool found = false;
        int32_t fx = 0, fy = 0;
        // A site of 3 by 2 is searched up to 7 rings out.
        const int32_t reach = std::max(width, height) + 4;
        for (int32_t r = 1; r <= reach && !found; ++r)
            for (int32_t x = x0 - r; x < x0 + width + r && !found; ++x)
                for (int32_t y = y0 - r; y < y0 + height + r && !found; ++y) {
                    // Only the border of the square is tested, since the cells within it belong to
                    // the site or to a smaller ring.
                    const bool ring = x == x0 - r || x == x0 + width + r - 1 || y == y0 - r || y == y0 + height + r - 1;
                    if (!ring) continue;
                    GAME_OBJECT* blocker = nullptr;
                    const int32_t answer = move_hooks.placementAt(object, x, y, blocker);
                    if (answer == kPlaceAllowed) {
                        found = true;
                        fx = x;
                        fy = y;
                    } else if (answer == kPlaceMustMove && mover == nullptr && blocker != &object) {
                        // The first unit found is kept, but the search goes on: a free cell
                        // farther out still wins over it.
                        mover = blocker;
                    }
                }
        if (found) {
            QUEUED_COMMAND move = DefaultCommand;
            move.code = 2;
            move.x = fx;
            move.y = fy;
            IssueCommand(kIssuePush, kOriginSimulation, object, move, kNoAbilityItem);
        } else if (mover != nullptr) {
            if (command->target != mover) {
                command->target = mover;
                command->targetTick = mover->creationTick;
            }
        } else {
            return 3;
        }
    }
    // A unit outside the site comes straight here. The scan is repeated after the wait until the
    // site is clear.
    object.waitTicks = 5;
    return 1;
}
