/*
 * Runs an object's top queued command for one tick as a chain of short rounds, and answers small
 * queries about movement, room, production and computer players. A round first serves a wait, then
 * starts a changed queue, checks the target, moves into range and calls the tick handler, whose
 * answer continues, advances or ends the command. Rounds follow one another until one reports an
 * animation change through ANIMATION_CHANGED or holds the object. The running state lives in the
 * object itself: command is the working copy of the top queue entry, and waitTicks, stuckTicks and
 * actionStep carry over between ticks. Hooks supply what other parts of the game decide, and where
 * a hook is empty a local fallback answers.
 */
#include "sim/command_driver.h"

#include "data/game_tables.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "map/route_hooks.h"
#include "map/unit_route.h"
#include "sim/abilities.h"
#include "sim/carrying.h"
#include "sim/command_queue.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/object_visibility.h"
#include "sim/route_probes.h"
#include "sim/session.h"
#include "sim/targets.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kStandCode = 3;
constexpr int32_t kBoardCode = 28;
constexpr int32_t kProduceAction = 1;
// The lowest aiCommand value that ReleaseFromAICommand changes; objects with a smaller value keep
// it.
constexpr uint8_t kDynamicAICommand = 4;
constexpr int kRouteRetries = 4;
// Lies outside TickAnswer on purpose of the test in RunRound: a handler must not return -1 itself,
// or its command would be held instead of ended.
constexpr int kTickIdle = -1;  // no tick handler: nothing happens this tick

bool IsFlyingClass(const OBJECT_TYPE& type) { return type.moveClass == 8; }

// Folds every negative slot id into 0xFFFF, so callers test one value for "no animation".
uint16_t SlotAnimation(const OBJECT_TYPE& type, int slot) {
    const int16_t id = type.actionSlots[slot];
    return id < 0 ? 0xFFFF : static_cast<uint16_t>(id);
}

// The range test comes before PLAYER_AI is indexed, so an owner outside the player table counts as
// not run by the computer.
bool IsComputerPlayer(int player) {
    const auto& own = GetCommandDriverHooks().isComputerPlayer;
    if (own) return own(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

// Null when no type list is installed or the index lies past its end; callers must test the
// result.
const OBJECT_TYPE* TypeOfIndex(uint16_t index) {
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    if (types == nullptr || index >= types->types.size()) return nullptr;
    return &types->types[index];
}

// Whether the route code can move the object: it has a route and the routes can see it.
bool CanWalk(const GAME_OBJECT& object) {
    if (GetCommandDriverHooks().advanceRoute) return true;
    if (object.route == nullptr) return false;
    return GetRouteHooks().describe_object(NumberOfObject(&object)).exists;
}

// One route step; a step that moved the route nowhere counts as stuck.
bool AdvanceRoute(GAME_OBJECT& object) {
    // An installed hook replaces the whole step, including the stuck count below, so such a hook
    // has to raise stuckTicks itself if detours are wanted.
    const auto& own = GetCommandDriverHooks().advanceRoute;
    if (own) return own(object);
    UnitRoute* route = object.route;
    if (route == nullptr) return true;
    // The position is noted before the step because the route is changed in place; three equal
    // values afterwards mean no progress. The count stops at 0xFFFF instead of wrapping to 0,
    // which would look like fresh movement.
    const int32_t zone = route->zone_position, local = route->local_position, length = route->local_length;
    const bool done = AdvanceUnitRoute(*route, NumberOfObject(&object));
    if (!done && zone == route->zone_position && local == route->local_position && length == route->local_length &&
        object.stuckTicks < 0xFFFF)
        ++object.stuckTicks;
    return done;
}

bool TakesUnit(const GAME_OBJECT& transport, const GAME_OBJECT& unit) {
    const auto& own = GetCommandDriverHooks().canCarry;
    return own ? own(transport, unit) : CanCarry(transport, unit);
}

// Gives -1 without a map for the layer or for a cell outside it, so the cell lookup is reached
// with valid coordinates.
int32_t RouteAreaOf(const GAME_OBJECT& object) {
    const auto& own = GetCommandDriverHooks().routeArea;
    if (own) return own(object);
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || !map->InMap(object.cellX, object.cellY)) return -1;
    return map->RouteArea(object.cellX, object.cellY);
}

// The release comes first because it reads the origin of the command that is ending, which the pop
// may replace.
void EndCommand(GAME_OBJECT& object) {
    ReleaseFromAICommand(object);
    PopCommand(object);
}

// The distance test of the running action: exactly one cell for a building site.
bool InRange(GAME_OBJECT& object) {
    bool exact = false;
    const int32_t d = GetDistanceToTarget(object.command, object, &exact);
    return exact ? d == 1 : d <= object.trajectoryFlags;
}

// True when the object still turns towards its target and the round ends.
bool TurnTest(GAME_OBJECT& object) {
    // Turning is skipped for an action with range 0, for a command that names a type, and when no
    // use record is present.
    COMMAND_DRIVER_HOOKS& hooks = GetCommandDriverHooks();
    if (object.trajectoryFlags == 0 || object.command.type_index != kNoTypeIndex || object.useRecord == nullptr)
        return false;
    if (!hooks.toolTurnsHolder(object)) return false;
    return hooks.turnTowardsTarget(object, object.command) != 0;
}

// The retarget step: a new target replaces the top command, none ends it.
void Retarget(GAME_OBJECT& object) {
    const ActionHandler retarget = HandlerAtIndex(HandlerKind::Retarget, object.retargetHandler);
    // The handler works on a copy, so a failed search leaves the running command as it was until
    // EndCommand removes it.
    QUEUED_COMMAND copy = object.command;
    if (retarget == nullptr || retarget(&object, &copy) == 0) {
        EndCommand(object);
        return;
    }
    // The new target keeps the code of the running command. Passing kNoAbilityItem means that
    // changing the target brings no second charge, and the wait is put back so that reissuing does
    // not alter it.
    copy.code = object.commandCode;
    const uint16_t wait = object.waitTicks;
    IssueCommand(kIssueReplaceTop, kOriginSimulation, object, copy, kNoAbilityItem);
    object.waitTicks = wait;
}

int RunTick(GAME_OBJECT& object) {
    // The cost is taken just before the tick handler, after the target and range steps, so a
    // command dropped on the way there is not charged here. A failed payment ends the command
    // through HandleResult.
    if (object.useRecord == nullptr && object.command.abilityItem != kNoAbilityItem) {
        if (!PayAbilityCost(object.command.abilityItem, object)) return kTickUnpaid;
        // Charged once: a restart of the same top entry must not charge again.
        if (object.queue != nullptr && object.queueCount > 0 && object.queueCount <= kObjectQueueCapacity)
            object.queue[object.queueCount - 1].abilityItem = kNoAbilityItem;
        object.command.abilityItem = kNoAbilityItem;
    }
    const ActionHandler tick = CurrentTickHandler(object);
    // An action without a tick handler has nothing to do: it holds the object for this tick
    // rather than finishing over and over.
    return tick != nullptr ? tick(&object, &object.command) : kTickIdle;
}

void HandleResult(GAME_OBJECT& object, int result) {
    if (result == kTickAgain) return;
    if (result != kTickDone) {
        EndCommand(object);
        return;
    }
    // A command may consist of several actions. With actionCount 2, the first finish raises
    // actionStep to 1 and starts the next action; the second raises it to 2 and the command leaves
    // the queue.
    ++object.actionStep;
    if (object.actionStep < object.actionCount) {
        StartAction(object);
        return;
    }
    if (!IsComputerPlayer(object.owner)) {
        PopCommand(object);
        return;
    }
    const AI_UNIT_COMMAND ai = GetCommandDriverHooks().findUnitCommand(object);
    // ReleaseFromAICommand tests keepsUnits but not keepsAfterOrder, so this is the place that
    // keeps a unit under its record after a finished order. A failed order goes through EndCommand
    // and does not get this exception.
    if (ai.exists && (ai.keepsUnits || ai.keepsAfterOrder)) {
        PopCommand(object);
        return;
    }
    EndCommand(object);
}

// What a round ends with: the next round, the tick handler, the end test of the round, or the
// end of the tick whatever the flag says.
enum class Round { Next, Tick, End, Hold };

// Decides how the round goes on: Tick when the object is in range and facing its target, End when
// it is still walking or turning, Next when the command changed, and Hold when it cannot walk.
Round RangeAndMove(GAME_OBJECT& object) {
    if (InRange(object)) {
        GetCommandQueueServices().resetRoute(object);
        return TurnTest(object) ? Round::End : Round::Tick;
    }
    // An object that holds its position gives up an order out of its reach instead of walking, and
    // the next round can start whatever is queued behind it.
    if (object.holdsPosition) {
        EndCommand(object);
        return Round::Next;
    }
    // An object the routes cannot move keeps its order rather than finishing or dropping it.
    if (!CanWalk(object)) return Round::Hold;
    for (int tries = 0; tries < kRouteRetries; ++tries) {
        if (!AdvanceRoute(object)) {
            if (object.stuckTicks > kStuckLimit) {
                // The count must pass 480, so the first detour is tried at 481. After a failed one
                // it restarts at 440, and 41 more steps without progress lead to the next try; a
                // detour that was given starts again from 0.
                const int detour = GetCommandDriverHooks().issueDetourMove(object);
                object.stuckTicks = detour == 1 || detour == 2 ? 0 : kStuckAfterFailedDetour;
            }
            return Round::End;
        }
        // At the end of its route a boarding unit must be within one cell of the transport. If it
        // is not, it waits 16 ticks and keeps the order, since the transport may still be out of
        // reach.
        if (object.commandCode == kBoardCode) {
            if (object.route != nullptr) object.route->local_result = 0;
            object.trajectoryFlags = 1;
            if (!InRange(object)) {
                object.waitTicks = kBoardRetryWait;
                return Round::Next;
            }
            return TurnTest(object) ? Round::End : Round::Tick;
        }
        // This route result asks for another target, so the command is changed before any further
        // walking.
        if (object.route != nullptr && object.route->local_result == 2) {
            Retarget(object);
            return Round::Next;
        }
        // Without a use record, the end of the route is enough and no second range test is made.
        // With one, a route that ended out of range is reset and tried again, up to kRouteRetries
        // times.
        if (object.useRecord == nullptr) return Round::Tick;
        if (InRange(object)) return TurnTest(object) ? Round::End : Round::Tick;
        GetCommandQueueServices().resetRoute(object);
    }
    // A route that keeps answering at once gets no further this tick.
    return Round::End;
}

// One round; true when the driver goes on with another.
bool RunRound(GAME_OBJECT& object, int& round) {
    ++round;
    // Cleared at the start of each round, so the test at the end sees just the changes made by
    // this round.
    ANIMATION_CHANGED = false;
    if (round > kDriverRounds) {
        // Six rounds did not use up the tick: the command is stuck in a loop.
        EndCommand(object);
        object.waitTicks = kDroppedCommandWait;
        round = 0;
    }
    // A wait comes before everything else, even a changed queue. The wait set by a dropped command
    // is served in the same round: 25 becomes 24 at once. The delay animation is preferred, with
    // the idle one as fallback.
    if (object.waitTicks != 0) {
        const uint16_t wait = SlotAnimation(*object.type, kSlotDelay);
        object.animation = wait != 0xFFFF ? wait : SlotAnimation(*object.type, kSlotIdle);
        SetAnimation(object);
        --object.waitTicks;
        return !ANIMATION_CHANGED;
    }
    if (object.queueChanged) {
        object.stuckTicks = 0;
        StartTopCommand(object);
        if ((object.commandCode == 5 || object.commandCode == 19) && HasWeapon(*object.type)) {
            OBJECT_UPDATE_HOOKS& update = GetObjectUpdateHooks();
            // For these two codes an armed object looks for a target as it starts. If one is
            // found, the attack order is issued and the top command is started again so that the
            // working copy matches it.
            if (GAME_OBJECT* target = update.chooseAttackTarget(object)) {
                update.orderAttack(object, *target);
                StartTopCommand(object);
            }
        }
        // Cleared last, so a change made by the attack order above does not start the command once
        // more in the next round.
        object.queueChanged = 0;
    }
    Round next = Round::Tick;
    if (object.targetChecksOn) {
        int check = 0;
        // An invalid target skips the check handler and counts as its answer kCheckRetarget.
        // Without a check handler the answer stays 0 and the range test follows.
        if (!IsCommandTargetValid(object.command, object)) {
            check = kCheckRetarget;
        } else if (const ActionHandler handler = HandlerAtIndex(HandlerKind::Check, object.checkHandler)) {
            check = handler(&object, &object.command);
        }
        if (check == kCheckRetarget) {
            Retarget(object);
            next = Round::Next;
        } else if (check == kCheckDone) {
            HandleResult(object, kTickDone);
            // The action has already been finished, so End keeps the tick handler from running for
            // it in this round.
            next = Round::End;
        } else {
            next = RangeAndMove(object);
        }
    }
    // Next asks for another round even if an animation changed, and Hold stops even if none did;
    // the flag decides the remaining cases.
    if (next == Round::Next) return true;
    if (next == Round::Hold) return false;
    if (next == Round::Tick) {
        const int result = RunTick(object);
        if (result == kTickIdle) return false;
        HandleResult(object, result);
    }
    return !ANIMATION_CHANGED;
}

}  // namespace

COMMAND_DRIVER_HOOKS& GetCommandDriverHooks() {
    static COMMAND_DRIVER_HOOKS hooks;
    return hooks;
}
// Also empties the hooks that have no default function, which brings the local fallbacks back into
// use.
void ResetCommandDriverHooks() { GetCommandDriverHooks() = COMMAND_DRIVER_HOOKS{}; }

const COMMAND_INFO* FindCommandInfo(int32_t code) {
    return code >= 0 && code < kCommandCodeCount ? &CommandInfoTable[code] : nullptr;
}

void RunCommandsTick(GAME_OBJECT& object) {
    // RunRound reads the type without testing it, so an object lacking a type or a queue is turned
    // away here.
    if (object.type == nullptr || object.queue == nullptr) return;
    int round = 0;
    // Each pass of RunRound that does not use up the tick counts a round; the seventh drops the
    // command, so the loop always ends.
    while (RunRound(object, round)) {
    }
}

void ReleaseFromAICommand(GAME_OBJECT& object) {
    if (!IsComputerPlayer(object.owner) || object.aiCommand < kDynamicAICommand || object.command.origin == 0) return;
    const AI_UNIT_COMMAND ai = GetCommandDriverHooks().findUnitCommand(object);
    if (!ai.exists || ai.keepsUnits || !ai.active) return;
    // A unit without a move animation that belongs to a base gets 1; the others get -1. Nothing
    // changes when the record is gone, inactive or keeps its units.
    const bool moves = object.type != nullptr && object.type->actionSlots[kSlotMove] >= 0;
    object.aiCommand = !moves && object.aiBase != 0xFFFF ? 1 : -1;
}

bool HasFreeNeighbour(const GAME_OBJECT& object) {
    if (object.type == nullptr) return false;
    if (IsFlyingClass(*object.type)) return true;
    // The object's own cells count as free. A 2 by 2 object at (10, 10) stepping by (1, 0) tests
    // columns 11 and 12, and column 11 is still its own.
    for (const auto& step : kNeighbourSteps)
        if (IsFootprintFreeAt(object, object.cellX + step[0], object.cellY + step[1])) return true;
    return false;
}

bool IsFootprintFreeAt(const GAME_OBJECT& object, int32_t x, int32_t y) {
    // An object without a footprint fits anywhere, even off the map, because no cell is looked at.
    if (object.type == nullptr || object.type->footprintWidth == 0 || object.type->footprintHeight == 0) return true;
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr) return false;
    const int32_t own = NumberOfObject(&object);
    for (int32_t i = 0; i < object.type->footprintWidth; ++i) {
        for (int32_t j = 0; j < object.type->footprintHeight; ++j) {
            if (!map->InMap(x + i, y + j)) return false;
            const MAP_CELL& cell = map->Cell(x + i, y + j);
            // Either flag is enough for the ground test. An occupied cell passes if its amount is
            // this object's own number.
            if ((cell.flags & (kCellReserved | kCellWalkable)) == 0) return false;
            if ((cell.flags & kCellOccupied) != 0 && cell.amount != own) return false;
        }
    }
    return true;
}

bool IsBusyMoving(const GAME_OBJECT& object) {
    if (object.type == nullptr || object.type->kind == kObjectBuilding) return false;
    if (object.waitTicks != 0) return true;
    if (object.commandCode == kStandCode) return false;
    const OBJECT_TYPE& type = *object.type;
    // Empty slots are skipped before the cast, since -1 would become 0xFFFF and match an object
    // that has no animation.
    for (int slot : {kSlotMove, kSlotTurn, kSlotTurn2})
        if (type.actionSlots[slot] >= 0 && object.animation == static_cast<uint16_t>(type.actionSlots[slot]))
            return true;
    return false;
}

int GetAttackCommandState(const GAME_OBJECT& object) {
    if (!IsComputerPlayer(object.owner)) return 0;
    const AI_UNIT_COMMAND ai = GetCommandDriverHooks().findUnitCommand(object);
    if (!ai.exists || !ai.attackOrSiege) return 0;
    return ai.finalStage ? 2 : 1;
}

double ComputeMoveSpeed(const OBJECT_TYPE& type, int player) {
    COMMAND_DRIVER_HOOKS& hooks = GetCommandDriverHooks();
    const double speed = hooks.moveSpeedValue(type, player);
    if (speed <= 0) return 0;
    // A larger speed value means slower movement: a step of 6 with value 25 gives 6 * 100 / 25 /
    // 24 = 1 cell per second, and value 50 gives 0.5. Values of 0 or less returned above, before
    // the division.
    return hooks.moveStepLength(type, player) * 100.0 / speed / 24.0;
}

int32_t GetPendingProductionTime(const GAME_OBJECT& object) {
    if (object.queue == nullptr || object.queueCount <= 0 || object.queueCount > kObjectQueueCapacity) return 0;
    COMMAND_DRIVER_HOOKS& hooks = GetCommandDriverHooks();
    const int32_t top = object.queueCount - 1;
    int32_t total = 0;
    bool running_counted = false;
    // The running production counts with its remaining time. If it needs 100 and has reached 30,
    // and two more of 50 wait, the total is 70 + 100 = 170. A building or an unknown type is not
    // handled here and counts in full in the loop below.
    if (object.command.code == kProduceAction && object.queue[top].code == kProduceAction) {
        const OBJECT_TYPE* made = TypeOfIndex(object.command.type_index);
        if (made != nullptr && made->kind != kObjectBuilding) {
            const int32_t rest = hooks.productionTime(object.command.type_index, object.owner) -
                                 hooks.productionProgress(object);
            total += rest > 0 ? rest : 0;
            running_counted = true;
        }
    }
    // Every other production in the queue counts once, in full.
    for (int32_t i = 0; i < object.queueCount; ++i) {
        if (i == top && running_counted) continue;
        if (object.queue[i].code == kProduceAction)
            total += hooks.productionTime(object.queue[i].type_index, object.owner);
    }
    return total;
}

// Orders up to places idle or busy units to board, in pool order. The new order replaces their
// queue, so whatever they were doing is dropped.
void FillTransportFromBase(GAME_OBJECT& transport, int32_t places) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || places <= 0) return;
    COMMAND_DRIVER_HOOKS& hooks = GetCommandDriverHooks();
    const int32_t area = RouteAreaOf(transport);
    int32_t ordered = 0;
    for (int32_t slot = 0; slot < pool->count && ordered < places; ++slot) {
        GAME_OBJECT& unit = (*pool)[slot];
        if (&unit == &transport || !unit.inUse || unit.type == nullptr || unit.dyingTicks != 0 ||
            unit.deathCountdown != 0 || unit.queue == nullptr)
            continue;
        if (unit.owner != transport.owner || unit.parent != nullptr || unit.hidden || unit.layer != transport.layer)
            continue;
        if (!TakesUnit(transport, unit) || RouteAreaOf(unit) != area) continue;
        // A unit whose single order is already to board is passed over and does not count towards
        // places.
        if (unit.queueCount == 1 && unit.queue[0].code == kBoardCode) continue;
        // Units of the transport's own base come from any distance within the route area; those of
        // another base must be within the hook's range.
        if (unit.aiBase != transport.aiBase) {
            if (GetObjectDistance(unit, transport) > hooks.transportRange(transport)) continue;
        }
        QUEUED_COMMAND board;
        board.code = kBoardCode;
        board.target = &transport;
        IssueCommand(kIssueReplace, kOriginSimulation, unit, board, kNoAbilityItem);
        ++ordered;
    }
}
