#include "tools/sim/skirmish.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/command_stream.h"
#include "sim/costs.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/selection_orders.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kProduceCode = 1;
constexpr int32_t kStandCode = 3;
constexpr int32_t kAttackMoveCode = 5;
constexpr int32_t kGatherCode = 8;

// The last tick the script has handled, so that a second call in one tick gives no orders twice.
int32_t last_tick = -1;

bool Alive(const GAME_OBJECT& o) { return o.inUse && o.dyingTicks == 0 && o.type != nullptr; }

bool IsWorkerType(const OBJECT_TYPE& type) {
    return type.kind == kObjectUnit && type.effects[kToolGatherTree] != nullptr;
}

bool IsFighterType(const OBJECT_TYPE& type) {
    return type.kind == kObjectUnit && !IsWorkerType(type) && type.aggressive && HasWeapon(type);
}

// The object stands: its queue is empty or holds the stand command alone.
bool Idle(const GAME_OBJECT& o) { return o.GetCurrentCommand().code == kStandCode && o.queueCount <= 1; }

// The one rule of the script's orders: while a history is recorded an order goes into it (and
// runs at the turn, as a player's order does), otherwise it is given at once as a player's.
// A replay gives none: the history holds them.
void GiveOrder(GAME_OBJECT& object, int32_t code, int32_t x, int32_t y) {
    CommandStream& stream = GetCommandStream();
    if (stream.IsReplaying()) return;
    QUEUED_COMMAND command;
    command.code = static_cast<uint8_t>(code);
    command.x = x;
    command.y = y;
    command.target = nullptr;
    if (stream.Mode() == 1) {
        COMMAND_STREAM& history = GameCommandStream();
        // The script names no delivery point; the gatherer finds its own.
        history.storeObject = nullptr;
        history.storeX = history.storeY = -1;
        RecordOrder(history, object, command, kIssueReplace, kNoAbilityItem);
        return;
    }
    object.holdsPosition = 0;  // as a player's order lets it go
    IssueCommand(kIssueReplace, kOriginPlayer, object, command, kNoAbilityItem);
}

// What a player has and has asked for in this tick's orders.
struct SIDE {
    int32_t workers = 0, fighters = 0;
    COST reserved;  // what this tick's orders will pay later
    GAME_OBJECT* base = nullptr;  // its first building that is no main object
    GAME_OBJECT* builder = nullptr;  // its first worker that holds no position
    bool makesFighters = false;  // it has a building (or a site) that makes fighters
    bool building = false;  // one of its workers has a build order
};

bool Affordable(int player, const SIDE& side, const COST& cost) {
    if (cost.magic > 0 || cost.invisibility > 0) return false;  // the script makes no casters
    if (GAME_CONFIG.freePayment) return true;
    const PLAYER_STATE& p = PLAYERS[player];
    return cost.wood + side.reserved.wood <= p.wood && cost.stone + side.reserved.stone <= p.stone &&
           cost.mineral1 + side.reserved.mineral1 <= p.minerals &&
           cost.mineral2 + side.reserved.mineral2 <= p.energy &&
           (cost.population <= 0 || cost.population + side.reserved.population <= GetFreePopulation(player));
}

bool Produces(const OBJECT_TYPE& type, int32_t building) {
    if (type.producedBy == building) return true;
    return std::find(std::begin(type.producers), std::end(type.producers), building) != std::end(type.producers);
}

// The building type makes a fighter of the side.
bool MakesFighters(int32_t building, int side) {
    for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index)
        if (type->side == side && IsFighterType(*type) && Produces(*type, building)) return true;
    return false;
}

bool Producing(const GAME_OBJECT& building) {
    if (building.queue == nullptr) return false;
    const int32_t count = std::clamp(building.queueCount, 0, kObjectQueueCapacity);
    for (int32_t i = 0; i < count; ++i)
        if (building.queue[i].code == kProduceCode) return true;
    return false;
}

// The object's production (or build) order for one type, as a one-object selection; the
// selection orders record it while a history is recorded.
bool OrderBuilding(GAME_OBJECT& object, int32_t type_index, int32_t x, int32_t y) {
    SELECTION selection;
    // Filled by hand, so that the object's own selection keeps its back-pointer.
    selection.items[0] = &object;
    selection.count = 1;
    selection.kind = kSelectionObjects;
    selection.layer = object.layer;
    selection.player = object.owner;
    const bool ordered = OrderSelectionToBuild(selection, type_index, x, y, kBuildStreamOrder);
    selection.items[0] = nullptr;
    selection.count = 0;
    selection.kind = kSelectionNone;
    return ordered;
}

// The selection orders record rather than give orders (as they decide it).
bool OrdersRecorded() {
    const CommandStream& stream = GetCommandStream();
    return stream.Mode() == 1 || (stream.Mode() != 0 && stream.FrameLogOn());
}

void Reserve(SIDE& side, const COST& cost) {
    side.reserved.wood += cost.wood;
    side.reserved.stone += cost.stone;
    side.reserved.mineral1 += cost.mineral1;
    side.reserved.mineral2 += cost.mineral2;
    side.reserved.population += std::max(0, cost.population);
}

// A free place for the footprint at (x, y) with a free cell around it, on open ground the
// builder can walk to.
bool OpenSite(const MapGrid& map, int32_t x, int32_t y, const OBJECT_TYPE& type, uint8_t area) {
    for (int32_t r = x - 1; r <= x + type.footprintWidth; ++r)
        for (int32_t c = y - 1; c <= y + type.footprintHeight; ++c) {
            if (!map.InMap(r, c)) return false;
            const MAP_CELL& cell = map.Cell(r, c);
            if ((cell.flags & kCellWalkable) == 0 || (cell.flags & (kCellOccupied | kCellReserved)) != 0 ||
                cell.object_sprite != kNoSprite || map.RouteArea(r, c) != area)
                return false;
        }
    return true;
}

// The nearest open site to the base in rings of growing distance (each ring row by row).
bool FindSite(const MapGrid& map, const GAME_OBJECT& base, const OBJECT_TYPE& type, uint8_t area, int32_t& x,
              int32_t& y) {
    constexpr int32_t kFarthest = 16;
    const int32_t cx = base.cellX + base.type->footprintWidth / 2, cy = base.cellY + base.type->footprintHeight / 2;
    for (int32_t ring = 2; ring <= kFarthest; ++ring)
        for (int32_t r = cx - ring; r <= cx + ring; ++r)
            for (int32_t c = cy - ring; c <= cy + ring; ++c) {
                if (std::max(std::abs(r - cx), std::abs(c - cy)) != ring) continue;
                if (OpenSite(map, r, c, type, area)) {
                    x = r;
                    y = c;
                    return true;
                }
            }
    return false;
}

// A player without a building that makes fighters has its first worker build the first such
// type it can pay, near its base.
void BuildFighterMaker(int player, SIDE& side) {
    if (side.makesFighters || side.building || side.builder == nullptr || side.base == nullptr) return;
    GAME_OBJECT& worker = *side.builder;
    const MapGrid* map = MapOfLayer(worker.layer);
    if (map == nullptr || !map->InMap(worker.cellX, worker.cellY)) return;
    const uint8_t area = map->RouteArea(worker.cellX, worker.cellY);
    for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index) {
        if (type->kind != kObjectBuilding || type->side != PLAYERS[player].race) continue;
        if (!Produces(*type, worker.typeIndex) || !MakesFighters(index, type->side)) continue;
        COST cost;
        GetTypeCost(cost, *type, player);
        int32_t x = -1, y = -1;
        if (!Affordable(player, side, cost) || !FindSite(*map, *side.base, *type, area, x, y)) continue;
        if (!OrderBuilding(worker, index, x, y)) continue;
        Reserve(side, cost);  // the site pays when it is put up
        side.building = true;
        return;
    }
}

// One worker for every two fighters, and no more than the cap.
bool WantsWorker(const SIDE& side) {
    return side.workers < kSkirmishMaxWorkers && side.workers * 2 <= side.fighters + 2;
}

// An idle producing building makes the kind of unit the ratio asks for, else the other kind
// (workers only below the cap), of the first type it can make and pay.
void Produce(GAME_OBJECT& building, SIDE& side) {
    const int player = building.owner;
    const bool worker_first = WantsWorker(side);
    for (int pass = 0; pass < 2; ++pass) {
        const bool worker = pass == 0 ? worker_first : !worker_first;
        if (worker && side.workers >= kSkirmishMaxWorkers) continue;
        for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index) {
            if (!Produces(*type, building.typeIndex) || type->side != PLAYERS[player].race) continue;
            if (worker ? !IsWorkerType(*type) : !IsFighterType(*type)) continue;
            COST cost;
            GetTypeCost(cost, *type, player);
            if (!Affordable(player, side, cost) || !OrderBuilding(building, index, -1, -1)) continue;
            // A production given at once has paid already; a recorded one pays when it runs.
            if (OrdersRecorded()) Reserve(side, cost);
            ++(worker ? side.workers : side.fighters);
            return;
        }
    }
}

// The first other playing player with a base, by number.
const GAME_OBJECT* EnemyBase(int player, const SIDE sides[kPlayerCount]) {
    for (int other = 0; other < kPlayerCount; ++other)
        if (other != player && PLAYERS[other].state == kPlayerPlaying && sides[other].base != nullptr)
            return sides[other].base;
    return nullptr;
}

}  // namespace

void StartSkirmish() { last_tick = -1; }

void SkirmishTick() {
    if (GAME_TICK == last_tick) return;
    last_tick = GAME_TICK;
    if (GetCommandStream().IsReplaying()) return;
    // Workers and producers are looked at once a game second from tick 1; the attack every
    // two game minutes.
    const bool second = GAME_TICK % kl::kTicksPerGameSecond == 1;
    const bool attack = GAME_TICK > 0 && GAME_TICK % kSkirmishAttackTicks == 0;
    if (!second && !attack) return;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    SIDE sides[kPlayerCount];
    std::vector<TREE_CELL> trees;  // the cells workers are sent to gather at
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!Alive(o) || o.owner >= kPlayerCount) continue;
        SIDE& side = sides[o.owner];
        if (IsWorkerType(*o.type)) {
            if (const QUEUED_COMMAND& c = o.GetCurrentCommand(); c.code == kGatherCode) trees.push_back({c.x, c.y});
            ++side.workers;
            // A unit that holds its position drops a build order, and neither the history's build
            // order nor the selection's lets it go: the builder is one already sent gathering.
            if (side.builder == nullptr && !o.holdsPosition) side.builder = &o;
            if (Producing(o)) side.building = true;
        }
        if (IsFighterType(*o.type)) ++side.fighters;
        if (o.type->kind != kObjectBuilding) continue;
        if (side.base == nullptr && !IsMainObjectType(*o.type)) side.base = &o;
        if (MakesFighters(o.typeIndex, o.type->side)) side.makesFighters = true;
    }
    // The computer players' own sides are left to them.
    if (second)
        for (int p = 0; p < kPlayerCount; ++p)
            if (PLAYERS[p].state == kPlayerPlaying && !PLAYER_AI[p]) BuildFighterMaker(p, sides[p]);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!Alive(o) || o.owner >= kPlayerCount || PLAYERS[o.owner].state != kPlayerPlaying || PLAYER_AI[o.owner])
            continue;
        if (attack && IsFighterType(*o.type) && Idle(o)) {
            if (const GAME_OBJECT* enemy = EnemyBase(o.owner, sides))
                GiveOrder(o, kAttackMoveCode, enemy->cellX, enemy->cellY);
        }
        if (!second) continue;
        if (IsWorkerType(*o.type) && Idle(o)) {
            const MapGrid* map = MapOfLayer(o.layer);
            int32_t x = -1, y = -1;
            if (map != nullptr && NearestTreeCell(*map, o.cellX, o.cellY, trees, x, y)) {
                GiveOrder(o, kGatherCode, x, y);
                trees.push_back({x, y});
            }
        } else if (o.type->kind == kObjectBuilding && !Producing(o)) {
            Produce(o, sides[o.owner]);
        }
    }
}

bool NearestTreeCell(const MapGrid& map, int32_t x, int32_t y, const std::vector<TREE_CELL>& taken, int32_t& tree_x,
                     int32_t& tree_y) {
    const auto& describe = GetCellQueryHooks().describe_sprite;
    if (!describe) return false;
    int64_t best = INT64_MAX;
    for (int32_t row = 0; row < map.rows(); ++row)
        for (int32_t column = 0; column < map.cols(); ++column) {
            const MAP_CELL& cell = map.Cell(row, column);
            if ((cell.flags & (kCellWalkable | kCellOccupied)) != 0 || cell.object_sprite == kNoSprite) continue;
            if (((describe(cell.object_sprite).kind >> 4) & 7) != 1) continue;
            const int64_t dx = row - x, dy = column - y, d = dx * dx + dy * dy;
            if (d < best && std::find(taken.begin(), taken.end(), TREE_CELL{row, column}) == taken.end()) {
                best = d;
                tree_x = row;
                tree_y = column;
            }
        }
    return best != INT64_MAX;
}
