#include "sim/selection_orders.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/law_services.h"
#include "data/object_type.h"
#include "data/queued_command.h"
#include "map/map_grid.h"
#include "sim/abilities.h"
#include "sim/actions_produce.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/type_flags.h"

int32_t BUILD_CURSOR_VERDICT = kPlacementAllowed;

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
    return map != nullptr && x >= 0 && y >= 0 && x < map->cols() && y < map->rows();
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
