#include "sim/selection_orders.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/game_tables.h"
#include "data/law_services.h"
#include "data/object_type.h"
#include "data/queued_command.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "sim/abilities.h"
#include "sim/actions_produce.h"
#include "sim/carrying.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/command_stream.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/gathering.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/targets.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"

int32_t BUILD_CURSOR_VERDICT = kPlacementAllowed;
int32_t PendingCommand = kNoPendingCommand;

namespace {

SelectionOrderView null_view;
SelectionOrderView* current_view = &null_view;

constexpr int32_t kBuildCommand = 1;
// Mouse modes in which a selection takes orders: idle, placing a building, choosing a target.
constexpr int32_t kLastCommandMouseMode = 2;

// What the build order spends provisionally while its orders are recorded, put back afterwards.
struct STOCKS {
    int32_t wood = 0, stone = 0, minerals = 0, energy = 0, populationExtra = 0;
    std::array<int32_t, kResultCount> results{};
};

STOCKS TakeStocks(const PLAYER_STATE& p) {
    return {p.wood, p.stone, p.minerals, p.energy, p.populationExtra, p.results};
}

void PutStocks(PLAYER_STATE& p, const STOCKS& s) {
    p.wood = s.wood;
    p.stone = s.stone;
    p.minerals = s.minerals;
    p.energy = s.energy;
    p.populationExtra = s.populationExtra;
    p.results = s.results;
}

// Orders go into the turn packets while a history is recorded. The stream's executor sets the
// mode to 0, so the orders it runs are queued at once, whatever the frame history does.
bool OrdersRecorded(const CommandStream& stream) {
    return stream.Mode() == 1 || (stream.Mode() != 0 && stream.FrameLogOn());
}

// A replay without the frame history plays the recorded orders; a live one would differ.
bool OrdersDropped(const CommandStream& stream) { return stream.IsReplaying() && !stream.FrameLogOn(); }

bool CellOnMap(int32_t layer, int32_t x, int32_t y) {
    const MapGrid* map = MapOfLayer(layer);
    return map != nullptr && map->InMap(x, y);
}

// The least loaded producers first: a selection sort that keeps the first of equal loads in front.
void SortByPendingProduction(SELECTION& selection, int32_t count) {
    for (int32_t i = 0; i + 1 < count; ++i) {
        int32_t best = i;
        int32_t best_time = GetPendingProductionTime(*selection.items[i]);
        for (int32_t j = i + 1; j < count; ++j) {
            const int32_t time = GetPendingProductionTime(*selection.items[j]);
            if (time < best_time) {
                best = j;
                best_time = time;
            }
        }
        if (best == i) continue;
        GAME_OBJECT* a = selection.items[i];
        GAME_OBJECT* b = selection.items[best];
        selection.items[i] = b;
        selection.items[best] = a;
        // An entry whose back-pointer names another selection keeps it.
        if (a->selectionSlot == &selection.items[i]) a->selectionSlot = &selection.items[best];
        if (b->selectionSlot == &selection.items[best]) b->selectionSlot = &selection.items[i];
    }
}

// IssueCommand refuses a player's order during madness; checked first so that nothing is spent
// for an order that would be dropped.
bool CanTakeOrder(const GAME_OBJECT& object) {
    return object.inUse && object.queue != nullptr && object.queueCount >= 0 &&
           object.queueCount < kObjectQueueCapacity && object.madnessTicks == 0;
}

}  // namespace

void SetSelectionOrderView(SelectionOrderView* view) { current_view = view != nullptr ? view : &null_view; }
SelectionOrderView& GetSelectionOrderView() { return *current_view; }

bool IsSelectionCommandable(const SELECTION& selection, int32_t target_kind) {
    if (MOUSE_MODE < 0 || MOUSE_MODE > kLastCommandMouseMode) return false;
    if (target_kind < 0 || target_kind > kOrderTargetObject) return false;
    if (selection.kind != kSelectionObjects || selection.count <= 0 || !selection.items) return false;
    const GAME_OBJECT* first = selection.items[0];
    if (first == nullptr || first->owner != LOCAL_PLAYER) return false;
    if (selection.player == LOCAL_PLAYER) GetSelectionOrderView().PlayAcknowledgement(*first);
    return true;
}

bool OrderSelectionToBuild(SELECTION& selection, int32_t type_index, int32_t x, int32_t y, uint32_t skip_flags) {
    // 1. A law's control lock holds the local player's own orders.
    if ((skip_flags & kBuildSkipControlLock) == 0 && GetLawServices().GetControlLock() != 0 &&
        selection.player == LOCAL_PLAYER)
        return false;
    if (selection.kind != kSelectionObjects || !selection.items) return false;
    const int32_t count = std::clamp(selection.count, 0, kSelectionCapacity);
    if (count == 0) return false;
    for (int32_t i = 0; i < count; ++i)
        if (selection.items[i] == nullptr) return false;
    // 2. A unit or research is appended to the queue; a building is built at the cell.
    const OBJECT_TYPE* type = SessionTypeAt(type_index);
    if (type == nullptr) return false;
    const bool building = type->kind == kObjectBuilding;
    const int32_t mode = building ? kIssueReplace : kIssueBottom;
    // 3.
    if ((skip_flags & kBuildSkipCommandable) == 0 && !IsSelectionCommandable(selection, 0)) return false;
    if (building && !CellOnMap(selection.items[0]->layer, x, y)) return false;
    CommandStream& stream = GetCommandStream();
    if (OrdersDropped(stream)) return false;
    const bool recorded = OrdersRecorded(stream);
    // 4.
    QUEUED_COMMAND command;
    command.code = kBuildCommand;
    command.type_index = static_cast<uint16_t>(type_index);
    command.x = x;
    command.y = y;
    // 5.
    if (count > 1) SortByPendingProduction(selection, count);
    // 6. The provisional spending of recorded orders is put back at the end, objects included.
    std::array<STOCKS, kPlayerRecordCount> stocks;
    for (int p = 0; p < kPlayerRecordCount; ++p) stocks[static_cast<size_t>(p)] = TakeStocks(PLAYERS[p]);
    std::vector<std::pair<uint16_t, uint16_t>> object_stocks;
    for (int32_t i = 0; i < count; ++i)
        object_stocks.emplace_back(selection.items[i]->magic, selection.items[i]->invisibility);
    const int32_t producers = type->kind == kObjectResearch ? 1 : count;
    bool ordered = false;
    // 7.
    for (int32_t i = 0; i < producers; ++i) {
        GAME_OBJECT& object = *selection.items[i];
        if (!CanTakeOrder(object) || !IsResearchAvailable(object, type_index)) continue;
        COST cost;
        GetTypeCost(cost, *type, object.owner);
        if (!CheckResources(object, cost)) continue;
        if (building) {
            // The verdict is this machine's cursor: a stream order, run on every machine, ignores it.
            if ((skip_flags & kBuildSkipCommandable) == 0 && BUILD_CURSOR_VERDICT == kPlacementImpossible) {
                GetSelectionOrderView().ShowCannotBuildMessage(*type);
                break;
            }
            QUEUED_COMMAND order = command;
            if (recorded)
                GetCommandQueueServices().recordOrder(object, order, mode, kNoAbilityItem);
            else
                IssueCommand(mode, kOriginPlayer, object, order, kNoAbilityItem);
            ordered = true;
            continue;
        }
        SpendResources(cost, object);
        QUEUED_COMMAND order = command;
        if (!recorded) {
            // The production tick takes this population when the unit is done.
            order.y = TypePopulation(*type);
            IssueCommand(mode, kOriginPlayer, object, order, kNoAbilityItem);
            return true;
        }
        if (PLAYER_STATE* owner = object.owner < kPlayerRecordCount ? &PLAYERS[object.owner] : nullptr)
            owner->populationExtra += cost.population;
        GetCommandQueueServices().recordOrder(object, order, kIssueBottom, kNoAbilityItem);
        ordered = true;
    }
    // 8. The recorded orders spend for real when they run.
    if (recorded) {
        for (int p = 0; p < kPlayerRecordCount; ++p) PutStocks(PLAYERS[p], stocks[static_cast<size_t>(p)]);
        for (int32_t i = 0; i < count; ++i) {
            selection.items[i]->magic = object_stocks[static_cast<size_t>(i)].first;
            selection.items[i]->invisibility = object_stocks[static_cast<size_t>(i)].second;
        }
    }
    return ordered;
}

namespace {

constexpr int32_t kCancelCommand = 0;
constexpr int32_t kMoveCommand = 2;
constexpr int32_t kStayCommand = 3;
constexpr int32_t kAttackCommand = 4;
constexpr int32_t kMoveAttackingCommand = 5;
constexpr int32_t kRepairCommand = 7;
constexpr int32_t kGatherCommand = 8;
constexpr int32_t kPatrolCommand = 18;
constexpr int32_t kBoardCommand = 28;
constexpr int32_t kTakeInCommand = 30;
constexpr int32_t kRallyCommand = 38;
// A group keeps its shape at this share of its size around the clicked cell.
constexpr double kFormationScale = 0.65;
constexpr int32_t kFormationStart = 1000000;

// Stands in for a gatherer while the resources are searched, and for an object at its place in
// a formation while a distance is measured.
GAME_OBJECT scratch;

void ResetScratch() {
    scratch.type = nullptr;
    scratch.typeIndex = 0;
    scratch.owner = 0;
    scratch.layer = 0;
    scratch.inUse = 0;
    scratch.creationTick = 0;
    scratch.height = 0;
    scratch.cellX = scratch.cellY = 0;
    scratch.carriedKind = 0;
    scratch.carriedAmount = 0;
    scratch.storeX = scratch.storeY = kNoCell;
    scratch.storeObject = nullptr;
    scratch.parent = nullptr;
    scratch.root = nullptr;
    scratch.aiBase = scratch.aiGroup = 0xFFFF;
    scratch.aiCommand = -1;
}

// The selected objects, none when the selection holds no objects or a hole.
int32_t SelectedCount(const SELECTION& selection) {
    if (selection.kind != kSelectionObjects || !selection.items) return 0;
    const int32_t count = std::clamp(selection.count, 0, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i)
        if (selection.items[i] == nullptr) return 0;
    return count;
}

bool CanMove(const GAME_OBJECT& object) {
    return object.type != nullptr && object.type->actionSlots[kSlotMove] >= 0;
}

// Moving is staying for an object that cannot move.
int32_t MoveCode(const GAME_OBJECT& object) { return CanMove(object) ? kMoveCommand : kStayCommand; }

bool IsProducingBuilding(const GAME_OBJECT& object) {
    return object.type != nullptr && object.type->kind == kObjectBuilding && !object.type->producedList.empty();
}

bool HasGroundWeapons(const GAME_OBJECT& object) {
    const EFFECT_RECORD* weapon = object.type != nullptr ? ToolRecord(*object.type, kToolWeapon) : nullptr;
    return weapon != nullptr && !weapon->firstWeapons.empty();
}

bool HasAirWeapons(const GAME_OBJECT& object) {
    const EFFECT_RECORD* weapon = object.type != nullptr ? ToolRecord(*object.type, kToolWeapon) : nullptr;
    return weapon != nullptr && !weapon->secondWeapons.empty();
}

// The landscape class bits (0x10 tree, 0x20 stone, 0x30 mineral 1, others mineral 2) of the
// object covering the cell; 0 none.
int32_t LandscapeClassAt(int32_t layer, int32_t x, int32_t y) {
    const MapGrid* map = MapOfLayer(layer);
    if (map == nullptr || !map->InMap(x, y)) return 0;
    const uint16_t sprite = map->Cell(x, y).object_sprite;
    const auto& describe = GetCellQueryHooks().describe_sprite;
    if (sprite == kNoSprite || !describe) return 0;
    return describe(sprite).kind & kLandscapeKindMask;
}

// The gathering tool slot of a landscape class: tree, stone, mineral 1, anything else mineral 2.
int GatherSlot(int32_t landscape_class) {
    switch (landscape_class) {
    case kKindTree: return kToolGatherTree;
    case kKindStone: return kToolGatherTree + 1;
    case kKindMineral: return kToolGatherTree + 2;
    default: return kToolGatherLast;
    }
}

bool CanGather(const GAME_OBJECT& object, int32_t landscape_class) {
    return landscape_class != 0 && object.type != nullptr &&
           ToolRecord(*object.type, GatherSlot(landscape_class)) != nullptr;
}

// What the resource searches and the stores call the class's resource.
int32_t ResourceOfClass(int32_t landscape_class) {
    return landscape_class == kKindTree ? 16 : landscape_class == kKindStone ? 32 : 48;
}

bool AlliedWithLocalPlayer(int32_t owner) {
    if (owner == LOCAL_PLAYER) return true;
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kPlayerRecordCount || owner < 0 || owner >= kPlayerRecordCount)
        return false;
    return PLAYERS[LOCAL_PLAYER].allied[static_cast<size_t>(owner)] != 0;
}

bool IsComplete(const GAME_OBJECT& object) { return object.builtPoints >= object.maxHitPoints; }

// The type index a type's buildings are not repaired under: no type file field holds it, so none.
int32_t RepairExclusionIndex(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}

bool NeedsRepairBy(const GAME_OBJECT& target, const GAME_OBJECT& repairer) {
    if (target.type == nullptr || target.type->kind != kObjectBuilding) return false;
    if (IsComplete(target) && target.hitPoints >= target.maxHitPoints) return false;
    if (target.typeIndex == RepairExclusionIndex(*target.type)) return false;
    return repairer.type != nullptr && ToolRecord(*repairer.type, kToolRepair) != nullptr;
}

// A store of the local player that takes what the object carries (mask bit 1 wood, 2 stone,
// 4 minerals), and the object carries some.
bool TakesDeliveryFrom(const GAME_OBJECT& store, const GAME_OBJECT& carrier) {
    if (store.owner != LOCAL_PLAYER || store.type == nullptr || carrier.carriedAmount == 0) return false;
    const uint8_t kind = carrier.carriedKind;
    const uint32_t bit = kind == 16 ? 1u : kind == 32 ? 2u : kind == 48 ? 4u : 0u;
    return (store.type->specialBits & bit) != 0;
}

bool IsCarrier(const GAME_OBJECT& object) {
    return object.type != nullptr && CarrierCapacity(*object.type, object.owner) > 0;
}

void SetStreamStorePoint(int32_t x, int32_t y, GAME_OBJECT* store) {
    COMMAND_STREAM& stream = GameCommandStream();
    stream.storeX = static_cast<int16_t>(x);
    stream.storeY = static_cast<int16_t>(y);
    stream.storeObject = store;
}

// A gather order takes the store point with it: in the stream's second record while orders are
// recorded, and straight into the object when it runs now, as the stream's executor would.
void OrderGather(GAME_OBJECT& object, const ORDER_TARGET& target, int32_t store_x, int32_t store_y,
                 GAME_OBJECT* store) {
    SetStreamStorePoint(store_x, store_y, store);
    const CommandStream& stream = GetCommandStream();
    if (stream.Mode() != 1 && !stream.FrameLogOn() && !stream.IsReplaying()) {
        object.storeX = static_cast<uint16_t>(store_x);
        object.storeY = static_cast<uint16_t>(store_y);
        object.storeObject = store;
    }
    RecordPlayerOrder(object, kGatherCommand, target);
}

ORDER_TARGET CellTarget(int32_t x, int32_t y) { return ORDER_TARGET{nullptr, x, y, 0}; }

// The resource covering a cell taken off the map while the gatherers are spread, so that the
// next search finds another one.
struct TAKEN_CELL {
    int32_t x, y;
    uint16_t sprite, amount;
};

void TakeResourceOff(MapGrid& map, int32_t x, int32_t y, std::vector<TAKEN_CELL>& taken) {
    if (!map.InMap(x, y)) return;
    const uint16_t sprite = map.Cell(x, y).object_sprite;
    if (sprite == kNoSprite) return;
    int32_t ox = x, oy = y;
    FindObjectOrigin(map, ox, oy);
    int32_t rows = 1, columns = 1;
    if (const auto& describe = GetCellQueryHooks().describe_sprite) {
        const LANDSCAPE_SPRITE info = describe(sprite);
        rows = std::max(1, info.rows);
        columns = std::max(1, info.columns);
    }
    for (int32_t cx = ox; cx < ox + rows; ++cx)
        for (int32_t cy = oy; cy < oy + columns; ++cy) {
            if (!map.InMap(cx, cy)) continue;
            MAP_CELL& cell = map.Cell(cx, cy);
            if (cell.object_sprite != sprite) continue;
            taken.push_back({cx, cy, cell.object_sprite, cell.amount});
            cell.object_sprite = kNoSprite;
            cell.amount = 0;
        }
}

void PutResourcesBack(MapGrid& map, const std::vector<TAKEN_CELL>& taken) {
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        MAP_CELL& cell = map.Cell(it->x, it->y);
        cell.object_sprite = it->sprite;
        cell.amount = it->amount;
    }
}

// The nearest store for the resource. The route measure runs from an object on the map, which
// the scratch copy is not, so the gatherer itself asks, carrying the resource for the search.
GAME_OBJECT* StoreFor(GAME_OBJECT& gatherer, int32_t resource) {
    const uint8_t carried = gatherer.carriedKind;
    GAME_OBJECT* const own = gatherer.storeObject;
    gatherer.carriedKind = static_cast<uint8_t>(resource);
    GAME_OBJECT* store = ReturnResourceToStore(gatherer) ? gatherer.storeObject : nullptr;
    gatherer.carriedKind = carried;
    gatherer.storeObject = own;
    return store;
}

// The first gatherer takes the clicked resource, each further one the nearest other free one of
// the same class; gatherers left over share the found ones in turn.
void SpreadGatherers(const std::vector<GAME_OBJECT*>& gatherers, const ORDER_TARGET& target,
                     int32_t landscape_class) {
    MapGrid* map = MapOfLayer(gatherers[0]->layer);
    const int32_t resource = ResourceOfClass(landscape_class);
    std::vector<std::pair<int32_t, int32_t>> cells;
    std::vector<TAKEN_CELL> taken;
    GAME_OBJECT* store = nullptr;
    const auto& find = GetGatheringHooks().findResource;
    for (GAME_OBJECT* gatherer : gatherers) {
        ResetScratch();
        scratch.type = gatherer->type;
        scratch.typeIndex = gatherer->typeIndex;
        scratch.owner = gatherer->owner;
        scratch.layer = gatherer->layer;
        scratch.inUse = 1;
        scratch.creationTick = gatherer->creationTick;
        scratch.height = gatherer->height;
        scratch.aiBase = gatherer->aiBase;
        scratch.aiGroup = gatherer->aiGroup;
        scratch.aiCommand = gatherer->aiCommand;
        scratch.root = &scratch;
        scratch.cellX = static_cast<int16_t>(target.x);
        scratch.cellY = static_cast<int16_t>(target.y);
        scratch.storeX = static_cast<uint16_t>(target.x);
        scratch.storeY = static_cast<uint16_t>(target.y);
        scratch.carriedKind = static_cast<uint8_t>(resource);
        scratch.storeObject = store;
        int32_t x = target.x, y = target.y;
        if (!cells.empty()) {
            if (!find || !find(x, y, false, resource, scratch)) break;
            if (map == nullptr || !map->InMap(x, y)) break;
            if (LandscapeClassAt(gatherer->layer, x, y) != landscape_class) break;
        }
        cells.emplace_back(x, y);
        if (map != nullptr) TakeResourceOff(*map, x, y, taken);
        if (store == nullptr) store = StoreFor(*gatherer, resource);
    }
    ResetScratch();
    if (map != nullptr) PutResourcesBack(*map, taken);
    const size_t found = cells.size();
    if (found == 0) return;
    for (size_t i = 0; i < gatherers.size(); ++i) {
        const auto& [x, y] = cells[i < found ? i : (i - found) % found];
        OrderGather(*gatherers[i], CellTarget(x, y), target.x, target.y, store);
    }
}

// The order of a right click for one object at an object.
int32_t ObjectTargetCode(GAME_OBJECT& object, GAME_OBJECT& target) {
    if (AlliedWithLocalPlayer(target.owner)) {
        if (NeedsRepairBy(target, object)) return kRepairCommand;
        if (TakesDeliveryFrom(target, object)) return kGatherCommand;
        if (IsCarrier(target) && IsComplete(target) && CanCarry(target, object)) return kBoardCommand;
        if (IsCarrier(object) && CanCarry(object, target)) return kTakeInCommand;
        return MoveCode(object);
    }
    const bool air = target.type != nullptr && IsAirClass(*target.type);
    return (air ? HasAirWeapons(object) : HasGroundWeapons(object)) ? kAttackCommand : MoveCode(object);
}

void FormationOrder(SELECTION& selection, int32_t x, int32_t y, int32_t code) {
    const int32_t count = SelectedCount(selection);
    int32_t min_x = kFormationStart, max_x = -kFormationStart, min_y = kFormationStart, max_y = -kFormationStart;
    for (int32_t i = 0; i < count; ++i) {
        const GAME_OBJECT& o = *selection.items[i];
        if (!CanMove(o)) continue;
        min_x = std::min<int32_t>(min_x, o.cellX);
        max_x = std::max<int32_t>(max_x, o.cellX);
        min_y = std::min<int32_t>(min_y, o.cellY);
        max_y = std::max<int32_t>(max_y, o.cellY);
    }
    if (min_x > max_x) return;
    const int32_t base_x = x - (max_x - min_x) / 2, base_y = y - (max_y - min_y) / 2;
    const MapGrid* map = CurrentMap();
    for (int32_t i = 0; i < count; ++i) {
        GAME_OBJECT& o = *selection.items[i];
        if (!CanMove(o)) continue;
        int32_t tx = base_x + static_cast<int32_t>(kFormationScale * (o.cellX - min_x));
        int32_t ty = base_y + static_cast<int32_t>(kFormationScale * (o.cellY - min_y));
        if (map != nullptr && map->rows() > 0 && map->cols() > 0) {
            tx = std::clamp(tx, 0, map->rows() - 1);
            ty = std::clamp(ty, 0, map->cols() - 1);
        }
        const int32_t from_here = GetDistanceToCell(o, x, y);
        ResetScratch();
        scratch.type = o.type;
        scratch.typeIndex = o.typeIndex;
        scratch.layer = o.layer;
        scratch.height = o.height;
        scratch.cellX = static_cast<int16_t>(tx);
        scratch.cellY = static_cast<int16_t>(ty);
        const int32_t from_place = GetDistanceToCell(scratch, x, y);
        ResetScratch();
        if (from_place >= from_here) {
            RecordPlayerOrder(o, kStayCommand, CellTarget(-1, -1));
            continue;
        }
        int32_t given = code;
        if (CanUseCommand(o, code)) {
            if (code == kAttackCommand && (tx != x || ty != y)) given = kMoveAttackingCommand;
        } else if (code == kAttackCommand) {
            given = kMoveCommand;
        } else {
            continue;
        }
        RecordPlayerOrder(o, given, CellTarget(tx, ty));
    }
}

bool IsSpellCommand(int32_t code) { return code >= kFirstSpellCommand && code < kFirstSpellCommand + kSpellCount; }

// A command without a target, or one aimed at a cell only (the descriptor's flag: patrol and
// 19), is given at the cell.
bool TakesNoObjectTarget(int32_t code) {
    if (code < 0 || code >= kCommandCodeCount) return true;
    const COMMAND_INFO& info = CommandInfoTable[code];
    return info.target_mask == 0 || info.flag != 0;
}

void CommandOrder(SELECTION& selection, const ORDER_TARGET& target, int32_t code, bool attack_fallback) {
    const int32_t count = SelectedCount(selection);
    if (count == 0 || code < 0) return;
    if (target.kind == 0 && (code == kPatrolCommand || code == kAttackCommand)) {
        FormationOrder(selection, target.x, target.y, code);
        return;
    }
    if (IsSpellCommand(code)) {
        // One caster: the nearest that may and can pay.
        QUEUED_COMMAND aim;
        aim.code = code;
        aim.type_index = kNoTypeIndex;
        if (target.kind == kOrderTargetObject) {
            aim.target = target.object;
        } else {
            aim.x = target.x;
            aim.y = target.y;
        }
        GAME_OBJECT* caster = nullptr;
        int32_t nearest = 0;
        for (int32_t i = 0; i < count; ++i) {
            GAME_OBJECT& o = *selection.items[i];
            uint8_t item = kNoAbilityItem;
            if (!CanUseCommand(o, code) || CheckAbilityCost(code, o, item, true) == kAbilityTooExpensive) continue;
            const int32_t distance = GetDistanceToTarget(aim, o);
            if (caster == nullptr || distance < nearest) {
                caster = &o;
                nearest = distance;
            }
        }
        if (caster != nullptr) RecordPlayerOrder(*caster, code, target);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        GAME_OBJECT& o = *selection.items[i];
        if (CanUseCommand(o, code)) {
            SetStreamStorePoint(static_cast<int16_t>(o.storeX), static_cast<int16_t>(o.storeY), o.storeObject);
            RecordPlayerOrder(o, code, target);
        } else if (attack_fallback && code == kAttackCommand) {
            RecordPlayerOrder(o, kMoveCommand, target);
        }
    }
}

void CancelOrder(SELECTION& selection, int32_t type_index) {
    if (!IsSelectionCommandable(selection, 0)) return;
    CommandStream& stream = GetCommandStream();
    if (OrdersDropped(stream)) return;
    const bool recorded = OrdersRecorded(stream);
    const int32_t count = SelectedCount(selection);
    for (int32_t i = 0; i < count; ++i) {
        GAME_OBJECT& o = *selection.items[i];
        QUEUED_COMMAND cancel;
        cancel.code = kCancelCommand;
        const bool named = type_index >= 0 && type_index < kNoTypeIndex;
        cancel.type_index = named ? static_cast<uint16_t>(type_index) : kNoTypeIndex;
        // Without a recorded history the cancel runs now, as every other order does.
        if (recorded)
            GetCommandQueueServices().recordOrder(o, cancel, kIssueBottom, kNoAbilityItem);
        else
            IssueCommand(kIssueBottom, kOriginPlayer, o, cancel, kNoAbilityItem);
    }
}

}  // namespace

void OrderSelectionToPoint(SELECTION& selection, int32_t x, int32_t y) {
    if (!IsSelectionCommandable(selection, 0)) return;
    const int32_t count = SelectedCount(selection);
    if (count == 0) return;
    const bool rally = IsProducingBuilding(*selection.items[0]);
    for (int32_t i = 0; i < count; ++i) {
        GAME_OBJECT& o = *selection.items[i];
        const int32_t code = rally ? kRallyCommand
                             : (o.type != nullptr && HasWeapon(*o.type)) ? kMoveAttackingCommand
                                                                         : kMoveCommand;
        RecordPlayerOrder(o, code, CellTarget(x, y));
    }
    if (CurrentMinimap != nullptr) CurrentMinimap->order_target = MINIMAP_PULSE{x, y, 1, false};
}

void OrderSelectionByRightClick(SELECTION& selection, const ORDER_TARGET& target) {
    if (!IsSelectionCommandable(selection, target.kind)) return;
    const int32_t count = SelectedCount(selection);
    if (count == 0) return;
    GAME_OBJECT& first = *selection.items[0];
    if (IsProducingBuilding(first)) {
        for (int32_t i = 0; i < count; ++i) RecordPlayerOrder(*selection.items[i], kRallyCommand, target);
        return;
    }
    if (target.kind == 0) {
        FormationOrder(selection, target.x, target.y, kMoveCommand);
        return;
    }
    if (target.kind == kOrderTargetObject && target.object == nullptr) return;
    const int32_t landscape_class = target.kind == 1 ? LandscapeClassAt(first.layer, target.x, target.y) : 0;
    std::vector<GAME_OBJECT*> gatherers;
    for (int32_t i = 0; i < count; ++i) {
        GAME_OBJECT& o = *selection.items[i];
        int32_t code = kMoveCommand;
        if (IsProducingBuilding(o)) {
            code = kRallyCommand;
        } else if (target.kind == kOrderTargetObject) {
            code = ObjectTargetCode(o, *target.object);
            if (code == kGatherCommand) {
                // A delivery: the store is the target, no store point.
                OrderGather(o, target, -1, -1, target.object);
                continue;
            }
        } else if (CanGather(o, landscape_class)) {
            if (static_cast<int32_t>(gatherers.size()) < kMaxClickGatherers) gatherers.push_back(&o);
            continue;
        } else if (landscape_class == kKindTree && HasGroundWeapons(o) && o.type != nullptr &&
                   MayAttackLandscapeCells(*o.type)) {
            code = kAttackCommand;
        } else {
            code = MoveCode(o);
        }
        RecordPlayerOrder(o, code, target);
    }
    if (!gatherers.empty()) SpreadGatherers(gatherers, target, landscape_class);
}

void OrderSelectionCommand(SELECTION& selection, const ORDER_TARGET& target) {
    ORDER_TARGET aim = target;
    if (TakesNoObjectTarget(PendingCommand)) aim.kind = 0;
    if (!IsSelectionCommandable(selection, aim.kind)) return;
    CommandOrder(selection, aim, PendingCommand, true);
}

void OrderSelectionCommandCode(SELECTION& selection, const ORDER_TARGET& target, int32_t code) {
    if (!IsSelectionCommandable(selection, target.kind)) return;
    CommandOrder(selection, target, code, false);
}

void OrderSelectionCurrentCommand(SELECTION& selection, const ORDER_TARGET& target) {
    if (PendingCommand < 0 || !IsSelectionCommandable(selection, target.kind)) return;
    const int32_t count = SelectedCount(selection);
    for (int32_t i = 0; i < count; ++i) RecordPlayerOrder(*selection.items[i], PendingCommand, target);
}

void OrderSelectionInFormation(SELECTION& selection, int32_t x, int32_t y, int32_t code) {
    if (!IsSelectionCommandable(selection, 0)) return;
    FormationOrder(selection, x, y, code);
}

void CancelSelectionProduction(SELECTION& selection, int32_t type_index) { CancelOrder(selection, type_index); }
void CancelSelectionAllProduction(SELECTION& selection) { CancelOrder(selection, -1); }
