/*
 * Turns orders into new objects: units and research made in a building, sites raised by a builder,
 * and objects that change type or mask themselves. StartProduction clears any phase left from an
 * earlier order, then TickProduction picks TickProductionProgress or TickConstruction and records
 * the choice in phases, a table kept beside the objects. Payment comes from the owner's stocks and
 * is mirrored in its spent totals, and a refund reverses both. Many steps can be replaced through
 * the hooks, with defaults that work on the loaded maps and the unit pool.
 */
#include "sim/actions_produce.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "data/game_config.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_step.h"
#include "sim/costs.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_death.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_players.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kWaitTicks = 5;
constexpr int32_t kCodeProduce = 1;
constexpr int32_t kCodeMove = 2;
constexpr int32_t kCodeAttackMove = 5;
constexpr int32_t kCodeRepair = 7;
constexpr int32_t kCodeStepAside = 9;
constexpr int kSpentResults = 4;  // results[4..7]: spent per resource kind
constexpr int32_t kConstructionTool = kToolRepair;  // the tool that builds sites also repairs

// A static inside a function is built at the first call, so the hooks are ready even for code that
// runs during static initialisation.
ACTION_PRODUCE_HOOKS& Hooks() {
    static ACTION_PRODUCE_HOOKS hooks;
    return hooks;
}

const OBJECT_TYPE_LIST* Types() { return GetObjectCreationHooks().types; }

// Null is the single answer for an index that names no type. Both limits are tested because
// typeCount and the length of the vector are separate values.
const OBJECT_TYPE* TypeAt(int32_t index) {
    const OBJECT_TYPE_LIST* types = Types();
    if (types == nullptr || index < 0 || index >= types->typeCount) return nullptr;
    if (index >= static_cast<int32_t>(types->types.size())) return nullptr;
    return &types->types[static_cast<size_t>(index)];
}

PLAYER_STATE* OwnerOf(const GAME_OBJECT& object) {
    // An owner number beyond the player records gives null, and callers then leave stocks and
    // statistics alone.
    return object.owner < kPlayerRecordCount ? &PLAYERS[object.owner] : nullptr;
}

// Without the hook, players are all treated as human.
bool IsComputer(int32_t player) { return Hooks().isComputerPlayer && Hooks().isComputerPlayer(player); }

// The four resource costs back to the owner's stocks and off its spent totals. Nothing comes
// back while payment is off: nothing was taken.
void Refund(GAME_OBJECT& object, const COST& cost) {
    PLAYER_STATE* owner = OwnerOf(object);
    if (owner == nullptr || GAME_CONFIG.freePayment) return;
    // Both arrays must keep the same order, which also fixes the spent totals. A stone cost of 50
    // adds 50 to stone and takes 50 off results[5]. mineral1 belongs to minerals and mineral2 to
    // energy.
    int32_t* stocks[] = {&owner->wood, &owner->stone, &owner->minerals, &owner->energy};
    const int32_t amounts[] = {cost.wood, cost.stone, cost.mineral1, cost.mineral2};
    for (int k = 0; k < 4; ++k) {
        *stocks[k] += amounts[k];
        owner->results[static_cast<size_t>(kSpentResults + k)] -= amounts[k];
    }
}

// The price is worked out again for the owner at the time of the refund; the queue entry holds no
// amount.
void RefundType(GAME_OBJECT& object, int32_t type_index) {
    const OBJECT_TYPE* type = TypeAt(type_index);
    if (type == nullptr) return;
    COST cost;
    GetTypeCost(cost, *type, object.owner);
    Refund(object, cost);
}

bool IsBuildingType(const OBJECT_TYPE& type) { return type.kind == kObjectBuilding; }

bool PlaySlot(GAME_OBJECT& object, int32_t slot) {
    // False means that nothing was played, which lets TickProductionProgress mark
    // ANIMATION_CHANGED itself. When the hook is set, it decides alone.
    if (Hooks().playAnimation) return Hooks().playAnimation(object, slot);
    if (object.type == nullptr || slot < 0 || slot >= kActionSlotCount) return false;
    const int16_t id = object.type->actionSlots[slot];
    if (id < 0) return false;
    object.animation = static_cast<uint16_t>(id);
    SetAnimation(object);
    return true;
}

bool HasSlot(const GAME_OBJECT& object, int32_t slot) {
    return object.type != nullptr && slot >= 0 && slot < kActionSlotCount && object.type->actionSlots[slot] >= 0;
}

// The phase of action 1 an object is in, kept beside it: the tick handler index of the object
// names the action, not its phase. The creation tick tells a newcomer in the slot apart.
struct PRODUCTION_PHASE {
    const GAME_OBJECT* object;
    int32_t tick;
    ActionHandler handler;
    int32_t countedSecond;  // the game second whose boundary was last counted
};
// An object has at most one record, because SwitchPhase drops the old one before it adds another.
// The object pointer serves as a key and is compared, not followed.
std::vector<PRODUCTION_PHASE> phases;

// The pointer leads into the vector, so it must not be used after a record has been added or
// dropped.
PRODUCTION_PHASE* FindPhase(const GAME_OBJECT& object) {
    for (PRODUCTION_PHASE& p : phases)
        if (p.object == &object && p.tick == object.creationTick) return &p;
    return nullptr;
}

void DropPhase(const GAME_OBJECT& object) {
    // Matches the address alone, unlike FindPhase, so a record left by an earlier object in the
    // same slot goes too.
    std::erase_if(phases, [&](const PRODUCTION_PHASE& p) { return p.object == &object; });
}

// The record is kept even when the driver installs the phase itself: it holds the second last
// counted.
void SwitchPhase(GAME_OBJECT& object, ActionHandler handler) {
    DropPhase(object);
    // The -1 stands for no second counted yet, so the first boundary adds to the progress.
    phases.push_back({&object, object.creationTick, handler, -1});
    if (Hooks().switchTickHandler) Hooks().switchTickHandler(object, handler);
}

MapGrid* MapOf(const GAME_OBJECT& object) { return MapOfLayer(object.layer); }

// The unit or building standing on a map cell (its number is its slot in the unit pool).
GAME_OBJECT* StandingAt(const MapGrid& map, int32_t x, int32_t y) {
    if (!map.InMap(x, y)) return nullptr;
    const MAP_CELL& cell = map.Cell(x, y);
    // The cell's amount is taken as an object number only when the occupied flag is set, and 0 is
    // no object.
    if ((cell.flags & kCellOccupied) == 0 || cell.amount == 0) return nullptr;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || cell.amount >= pool->Capacity()) return nullptr;
    GAME_OBJECT& object = (*pool)[cell.amount];
    return object.inUse ? &object : nullptr;
}

GAME_OBJECT* DefaultObjectAt(int32_t x, int32_t y, int32_t layer) {
    const MapGrid* map = MapOfLayer(layer);
    return map != nullptr ? StandingAt(*map, x, y) : nullptr;
}

bool DefaultSiteReserved(int32_t x, int32_t y, int32_t type_index, int32_t layer) {
    const MapGrid* map = MapOfLayer(layer);
    const OBJECT_TYPE* type = TypeAt(type_index);
    // Without a map or a type there is nothing to reserve, so construction goes on to its next
    // step.
    if (map == nullptr || type == nullptr) return false;
    // The width runs along x and the height along y, as in the other footprint loops here. One
    // reserved cell is enough, and cells off the map are skipped.
    for (int32_t r = 0; r < type->footprintWidth; ++r)
        for (int32_t c = 0; c < type->footprintHeight; ++c)
            if (map->InMap(x + r, y + c) && (map->Cell(x + r, y + c).flags & kCellReserved) != 0) return true;
    return false;
}

GAME_OBJECT* DefaultSiteBlocker(int32_t x, int32_t y, int32_t type_index, int32_t layer) {
    const MapGrid* map = MapOfLayer(layer);
    const OBJECT_TYPE* type = TypeAt(type_index);
    if (map == nullptr || type == nullptr) return nullptr;
    for (int32_t r = 0; r < type->footprintWidth; ++r)
        for (int32_t c = 0; c < type->footprintHeight; ++c)
            if (GAME_OBJECT* o = StandingAt(*map, x + r, y + c); o != nullptr && o->type != nullptr) {
                // Buildings are passed over, because only a unit can be asked to step aside. The
                // first unit in scan order is returned.
                if (o->type->kind == kObjectUnit) return o;
            }
    return nullptr;
}

void DefaultSendToRallyPoint(GAME_OBJECT& producer) {
    // The unit is taken from LastCreatedObject and not passed in, so nothing else may be created
    // between its placement and this call.
    GAME_OBJECT* unit = LastCreatedObject();
    if (unit == nullptr || unit->type == nullptr || unit->queue == nullptr) return;
    // rallyX alone tells whether a rally point is set; kNoCell there leaves the unit where it was
    // placed.
    if (static_cast<uint32_t>(producer.rallyX) == kNoCell) return;
    QUEUED_COMMAND go;
    // A unit with an attack fights its way to the point, and the others simply walk.
    go.code = unit->type->hasAttack ? kCodeAttackMove : kCodeMove;
    go.x = producer.rallyX;
    go.y = producer.rallyY;
    IssueCommand(kIssueReplace, kOriginPlayer, *unit, go, kNoAbilityItem);
}

void CountInStats(GAME_OBJECT& object) {
    if (Hooks().countInPlayerStats) {
        Hooks().countInPlayerStats(object);
        return;
    }
    if (PLAYER_STATE* owner = OwnerOf(object); owner != nullptr && object.type != nullptr)
        CountCreatedObject(*owner, *object.type, object.owner);
}

// The footprint of a type at the cell lies inside the map.
bool SiteOnMap(const MapGrid* map, int32_t x, int32_t y, const OBJECT_TYPE& type) {
    if (map == nullptr || x < 0 || y < 0) return false;
    // The far edge may touch the map's end: on 64 rows a site 3 wide fits at x 61 but not at 62.
    return x + type.footprintWidth <= map->rows() && y + type.footprintHeight <= map->cols();
}

// A construction of the type already stands at the reference cell.
GAME_OBJECT* ConstructionAt(int32_t x, int32_t y, int32_t type_index, int32_t layer) {
    GAME_OBJECT* found = Hooks().objectAtCell ? Hooks().objectAtCell(x, y, layer) : DefaultObjectAt(x, y, layer);
    if (found == nullptr || found->hidden || found->typeIndex != type_index) return nullptr;
    // The object's own reference cell must match. A site that merely covers this cell from another
    // corner is not joined.
    if (found->cellX != x || found->cellY != y) return nullptr;
    // Built points below the maximum mark a site as unfinished. A finished building is not
    // returned, so the caller goes on to its other checks.
    return found->builtPoints < found->maxHitPoints ? found : nullptr;
}

// All refusals come before the object leaves the map, so an answer of 3 leaves it unchanged. On
// success the new type is only noted in pendingType, while object->type stays as it was.
int Transform(GAME_OBJECT* object, QUEUED_COMMAND* command, int which) {
    (void)command;
    if (object == nullptr || object->type == nullptr) return 3;
    const int32_t slot = which == 0 ? kSlotMutation : kSlotMutation2;
    if (!HasSlot(*object, slot)) return 3;
    const int32_t target = Hooks().transformTarget ? Hooks().transformTarget(*object, which)
                                                   : TransformationTarget(*object->type, which == 0 ? 13 : 41);
    // A target beyond the type table names nothing to become.
    const OBJECT_TYPE* into = TypeAt(target);
    if (into == nullptr) return 3;
    // Only a type without a move slot has to fit the map. The test keeps a border free on each
    // side: with 64 rows and a width of 3, x may run from 1 to 60.
    if (into->actionSlots[kSlotMove] < 0) {
        const MapGrid* map = MapOf(*object);
        const int32_t x = object->cellX, y = object->cellY;
        const bool inside = map != nullptr && x > 0 && x + into->footprintWidth < map->rows() && y > 0 &&
                            y + into->footprintHeight < map->cols();
        if (!inside) {
            if (object->owner == LOCAL_PLAYER) Hooks().placementMessage(*object);
            return 3;
        }
    }
    PlaySlot(*object, slot);
    if (Hooks().leaveMapForTransform) {
        Hooks().leaveMapForTransform(*object);
    } else {
        // Map and sight are cleared while the object still has its old type, and so the footprint
        // it was standing with.
        GetObjectPassServices().takeOffMap(*object);
        RemoveObjectSight(*object);
    }
    object->pendingType = static_cast<uint16_t>(target);
    return 0;
}

}  // namespace

ACTION_PRODUCE_HOOKS& GetActionProduceHooks() { return Hooks(); }
// The phases go with the hooks, because whether switchTickHandler is set decides if TickProduction
// follows the stored handlers.
void ResetActionProduceHooks() {
    Hooks() = ACTION_PRODUCE_HOOKS{};
    phases.clear();
}

// Forgets the recorded phases but keeps the hooks in place.
void ResetProductionPhases() { phases.clear(); }

uint16_t LowerObjectStock(uint16_t stock, int32_t amount) {
    // The difference is taken in 64 bits so that it cannot wrap before it is limited: 30 less 50
    // gives 0, and a negative amount cannot lift the stock above 65535.
    const int64_t v = static_cast<int64_t>(stock) - amount;
    return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

bool PlaceObjectNearBuilding(GAME_OBJECT& producer, int32_t type_index) {
    if (producer.type == nullptr || TypeAt(type_index) == nullptr) return false;
    const MapGrid* map = MapOf(producer);
    if (map == nullptr) return false;
    const int32_t x0 = producer.cellX, y0 = producer.cellY;
    // A research stands on no cell: it is made at the producer's own.
    if (TypeAt(type_index)->kind == kObjectResearch) return CreateObject(x0, y0, type_index, producer.owner, producer.layer, nullptr);
    const int32_t w = producer.type->footprintWidth, h = producer.type->footprintHeight;
    // The ring one cell outside the footprint, then the next one.
    for (int32_t ring = 1; ring <= 2; ++ring) {
        // For a 3 by 2 producer at (10,10) the first ring spans x 9 to 13 and y 9 to 12.
        const int32_t x1 = x0 - ring, y1 = y0 - ring, x2 = x0 + w - 1 + ring, y2 = y0 + h - 1 + ring;
        for (int32_t x = x1; x <= x2; ++x)
            for (int32_t y = y1; y <= y2; ++y) {
                // Skips the inside of the square, which is the footprint itself or the ring
                // already tried.
                if (x != x1 && x != x2 && y != y1 && y != y2) continue;
                if (!map->InMap(x, y)) continue;
                // CreateObject decides whether a cell will do. The first success ends the search,
                // and callers then fetch the object with LastCreatedObject.
                if (CreateObject(x, y, type_index, producer.owner, producer.layer, nullptr)) return true;
            }
    }
    // Both rings were full. TickProductionProgress answers this with a refund.
    return false;
}

int TickProductionQueue(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    // A dying object was refunded when it was cancelled.
    if (object == nullptr || object->type == nullptr || object->dyingTicks != 0) return 0;
    // For an unfinished building, or an object that is no building, the cancel applies to the
    // object itself: its base type is refunded and it is killed.
    if (object->builtPoints < object->maxHitPoints || !IsBuildingType(*object->type)) {
        // A base type of none (0xFFFF) gives nothing back.
        const int32_t base = Hooks().baseTypeOf ? Hooks().baseTypeOf(*object->type) : BaseTypeIndex(*object->type);
        if (base >= 0 && base != kNoTypeIndex) RefundType(*object, base);
        KillObject(*object);
        return 0;
    }
    // The count is checked against the capacity because it is used as an index into the queue
    // below.
    if (object->queue == nullptr || object->queueCount <= 0 || object->queueCount > kObjectQueueCapacity) return 0;
    const uint16_t type_index = command != nullptr ? command->type_index : kNoTypeIndex;
    // No type given cancels the running order; a given type takes out one waiting order further
    // down.
    if (type_index == kNoTypeIndex) {
        // The running command is the last entry: with three in the queue it is queue[2].
        const QUEUED_COMMAND& top = object->queue[object->queueCount - 1];
        if (top.code == kCodeProduce) RefundType(*object, top.type_index);
        --object->queueCount;
        // The phase belongs to the cancelled order. If it stayed, the next one could resume it and
        // skip its own start.
        DropPhase(*object);
        if (object->queueCount == 0) {
            // An emptied queue gets a default command in its place, and hasOrders is cleared after
            // that has been issued.
            QUEUED_COMMAND stand;
            IssueCommand(kIssueReplace, kOriginSimulation, *object, stand, kNoAbilityItem);
            object->hasOrders = 0;
        } else {
            StartTopCommand(*object);
        }
        return 0;
    }
    // The lowest matching production below the running one.
    for (int32_t i = 0; i + 1 < object->queueCount; ++i) {
        const QUEUED_COMMAND& entry = object->queue[i];
        if (entry.code != kCodeProduce || entry.type_index != type_index) continue;
        RefundType(*object, entry.type_index);
        // Closes the gap by moving later entries down. With A, B, A queued and the last A running,
        // cancelling A removes the first one and leaves B, A.
        for (int32_t j = i; j + 1 < object->queueCount; ++j) object->queue[j] = object->queue[j + 1];
        --object->queueCount;
        break;
    }
    return 0;
}

int StartProduction(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    if (object == nullptr) return 0;
    DropPhase(*object);
    const OBJECT_TYPE* made = command != nullptr ? TypeAt(command->type_index) : nullptr;
    // Only a builder that puts up a building elsewhere needs target checks and the construction
    // tool. A self-builder, or a building making units, keeps its settings.
    if (made != nullptr && IsBuildingType(*made) && object->type != nullptr && !IsSelfBuilder(*object->type)) {
        object->targetChecksOn = 1;
        object->toolSlot = kConstructionTool;
    }
    return 0;
}

int TickProduction(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    if (object == nullptr || command == nullptr) return 3;
    // Once a phase is recorded, later ticks go straight to its handler, so the charge below is
    // made once. With switchTickHandler set the driver calls the phase itself, and this shortcut
    // is left out.
    if (const PRODUCTION_PHASE* phase = FindPhase(*object);
        phase != nullptr && phase->handler != nullptr && !Hooks().switchTickHandler)
        return phase->handler(object, command);
    const OBJECT_TYPE* made = TypeAt(command->type_index);
    if (made == nullptr) return 3;
    if (IsBuildingType(*made)) {
        // No price is taken here: TickConstruction charges once the site exists.
        SwitchPhase(*object, TickConstruction);
        return TickConstruction(object, command);
    }
    // A player's order was charged when it was given.
    if (command->origin != kOriginPlayer) {
        COST cost;
        GetTypeCost(cost, *made, object->owner);
        // The check comes before the spending, and a refusal records no phase.
        if (!CheckResources(*object, cost)) return 3;
        SpendResources(cost, *object);
        if (IsComputer(object->owner)) Hooks().productionBegan(*object, *command);
    }
    // For production x is no cell: it counts the seconds worked, starting from 0. y holds the
    // population the product will take up.
    command->x = 0;
    SwitchPhase(*object, TickProductionProgress);
    return TickProductionProgress(object, command);
}

int TickProductionProgress(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    if (object == nullptr || command == nullptr) return 3;
    const OBJECT_TYPE* made = TypeAt(command->type_index);
    if (made == nullptr) return 3;
    PLAYER_STATE* owner = OwnerOf(*object);
    // Production stands still while the owner is over its population, but only for a product that
    // needs some. The seconds counted so far are kept.
    if (command->y != 0 && owner != nullptr && owner->overPopulation) {
        ANIMATION_CHANGED = true;
        return 1;
    }
    // One step for each game-second boundary, however often the driver runs in between.
    PRODUCTION_PHASE* phase = FindPhase(*object);
    if (phase == nullptr) {  // entered without TickProduction (a restored game)
        phases.push_back({object, object->creationTick, TickProductionProgress, -1});
        phase = &phases.back();
    }
    if (SECOND_TICK != 0 && phase->countedSecond != GAME_SECONDS) {
        ++command->x;
        phase->countedSecond = GAME_SECONDS;
    }
    // With a productionTime of 3, counts of 1 and 2 return here, and the run that reaches 3 goes
    // on to placement in the same call.
    if (command->x < made->productionTime) {
        if (!PlaySlot(*object, ProductionAnimationSlot(*object->type))) ANIMATION_CHANGED = true;
        return 1;
    }
    const bool placed = Hooks().placeNearBuilding ? Hooks().placeNearBuilding(*object, command->type_index)
                                                  : PlaceObjectNearBuilding(*object, command->type_index);
    // LastCreatedObject is asked only after a successful placement, since otherwise it could name
    // an object made earlier.
    GAME_OBJECT* unit = placed ? LastCreatedObject() : nullptr;
    const bool research = unit != nullptr && unit->type != nullptr && unit->type->kind == kObjectResearch;
    // A finished research takes effect for its owner at once.
    if (research) ApplyResearchEffects();
    if (unit != nullptr) {
        CountInStats(*unit);
        if (owner != nullptr) {
            // The population moves from the extra count to the used one. The extra count stops at
            // 0: 2 less 3 gives 0.
            owner->populationUsed += command->y;
            owner->populationExtra = std::max(owner->populationExtra - command->y, 0);
        }
        if (object->owner == LOCAL_PLAYER) Hooks().unitReady(*object, *unit);
        if (!research) {  // a research walks to no rally point
            if (Hooks().sendToRallyPoint)
                Hooks().sendToRallyPoint(*object);
            else
                DefaultSendToRallyPoint(*object);
        }
    } else {
        // When no cell was free the order ends with its price returned; it does not wait for room.
        COST cost;
        GetTypeCost(cost, *made, object->owner);
        Refund(*object, cost);
    }
    if (IsComputer(object->owner)) Hooks().moveProducerToCommand1(*object);
    // From here on the phase pointer taken above is no longer valid.
    DropPhase(*object);
    return 0;
}

namespace {

// The builder goes on building the site it made or joined: its order becomes a repair of the
// site, which raises a site's built points until it is complete. Ending the order here would leave
// the site at its first hit point.
int BuildSite(GAME_OBJECT& builder, GAME_OBJECT& site, QUEUED_COMMAND& command) {
    // The command is filled in before the issue and not touched afterwards, because replacing the
    // top order may overwrite the very entry it refers to.
    command.target = &site;
    command.targetTick = site.creationTick;
    QUEUED_COMMAND repair;
    repair.code = kCodeRepair;
    repair.target = &site;
    IssueCommand(kIssueReplaceTop, kOriginSimulation, builder, repair, kNoAbilityItem);
    return 1;
}

}  // namespace

// Answers 3 to give up and 1 to stay on the job. After a wait the whole list of checks runs again
// from the top, so a site begun by another builder in the meantime is joined.
int TickConstruction(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    if (object == nullptr || command == nullptr) return 3;
    const OBJECT_TYPE* made = TypeAt(command->type_index);
    if (made == nullptr) return 3;
    const int32_t x = command->x, y = command->y;
    // 1. The site lies on the map.
    if (!SiteOnMap(MapOf(*object), x, y, *made)) return 3;
    // 2. A construction of this type already there: join it.
    if (GAME_OBJECT* site = ConstructionAt(x, y, command->type_index, object->layer)) return BuildSite(*object, *site, *command);
    // 3. A computer player's builders for one site are limited.
    if (IsComputer(object->owner) && !Hooks().admitBuilder(*object, *command)) return 3;
    // 4. The price.
    COST cost;
    GetTypeCost(cost, *made, object->owner);
    // This only tests the price. The stocks are lowered after CreateObject has succeeded, so a
    // refused placement costs nothing.
    if (!CheckResources(*object, cost)) {
        if (object->owner == LOCAL_PLAYER) Hooks().placementMessage(*object);
        return 3;
    }
    // 5. A reserved cell clears soon.
    const bool reserved = Hooks().siteReserved ? Hooks().siteReserved(x, y, command->type_index, object->layer)
                                               : DefaultSiteReserved(x, y, command->type_index, object->layer);
    if (reserved) {
        // The builder keeps its order and looks again after five ticks.
        object->waitTicks = kWaitTicks;
        return 1;
    }
    // 6. The site.
    if (CreateObject(x, y, command->type_index, object->owner, object->layer, nullptr)) {
        GAME_OBJECT* site = LastCreatedObject();
        if (site == nullptr) return 3;
        PLAYER_STATE* owner = OwnerOf(*object);
        if (!GAME_CONFIG.freePayment && owner != nullptr) {
            // The same order as in Refund, so that a later refund undoes exactly these entries.
            int32_t* stocks[] = {&owner->wood, &owner->stone, &owner->minerals, &owner->energy};
            const int32_t amounts[] = {cost.wood, cost.stone, cost.mineral1, cost.mineral2};
            for (int k = 0; k < 4; ++k) {
                *stocks[k] -= amounts[k];
                owner->results[static_cast<size_t>(kSpentResults + k)] += amounts[k];
            }
            // Both stocks in their own 16 bits and never below 0.
            object->magic = LowerObjectStock(object->magic, cost.magic);
            // Magic and invisibility are paid by the builder itself and not from the owner's
            // stocks.
            object->invisibility = LowerObjectStock(object->invisibility, cost.invisibility);
        }
        CountInStats(*site);
        if (IsComputer(object->owner)) {
            // The site starts with its builder's base, set before joinNearbyBase is called.
            site->aiBase = object->aiBase;
            Hooks().joinNearbyBase(*site);
        } else {
            Hooks().afterHumanBuilding(object->owner);
        }
        if (object->owner == LOCAL_PLAYER) Hooks().constructionSound(*object);
        return BuildSite(*object, *site, *command);
    }
    // 7. Units in the way are asked to step aside.
    if (PLACEMENT_RESULT != kPlacementUnitsInWay) return 3;
    // Reached only when units are what stopped the placement; other causes have already ended the
    // order.
    GAME_OBJECT* blocker = Hooks().siteBlocker ? Hooks().siteBlocker(x, y, command->type_index, object->layer)
                                               : DefaultSiteBlocker(x, y, command->type_index, object->layer);
    // The builder is not sent away from its own site, and an object without a queue cannot take an
    // order.
    if (blocker != nullptr && blocker != object && blocker->queue != nullptr) {
        QUEUED_COMMAND aside;
        aside.code = kCodeStepAside;
        // The order carries the site's type and corner, from which TickStepAside works out the
        // cells to leave.
        aside.type_index = command->type_index;
        aside.x = x;
        aside.y = y;
        IssueCommand(kIssueReplace, kOriginSimulation, *blocker, aside, kNoAbilityItem);
        command->target = blocker;
        command->targetTick = blocker->creationTick;
    }
    // The wait applies even when no blocker was found, and the placement is then tried again.
    object->waitTicks = kWaitTicks;
    return 1;
}

int TickTransform(GAME_OBJECT* object, QUEUED_COMMAND* command) { return Transform(object, command, 0); }
int TickTransform2(GAME_OBJECT* object, QUEUED_COMMAND* command) { return Transform(object, command, 1); }

int TickMask(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    (void)command;
    if (object == nullptr) return 0;
    // The result is ignored, so a type without this animation is masked all the same.
    PlaySlot(*object, kSlotInvisibleMode);
    if (Hooks().setInvisible)
        Hooks().setInvisible(*object, true);
    else
        object->invisibleMode = 1;
    return 0;
}

int TickUnmask(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    (void)command;
    if (object == nullptr) return 0;
    PlaySlot(*object, kSlotVisibleMode);
    // The counterpart of TickMask: the hook, when set, takes over the change, and otherwise only
    // the flag is cleared.
    if (Hooks().setInvisible)
        Hooks().setInvisible(*object, false);
    else
        object->invisibleMode = 0;
    return 0;
}
