#include "sim/object_death.h"

#include <algorithm>
#include <array>
#include <limits>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_derived.h"
#include "data/object_type.h"
#include "data/simulation_hooks.h"
#include "data/sound_samples.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/actions_produce.h"
#include "sim/animation.h"
#include "sim/costs.h"
#include "sim/game_step.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/object_update.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/sight_mask.h"
#include "sim/type_flags.h"

namespace {

// results[] of a player record: pairs {count, value}.
constexpr int kSpentResults = 4;
constexpr int kMadeUnits = 8, kMadeBuildings = 10;
constexpr int kDestroyedUnits = 12, kDestroyedBuildings = 14;
constexpr int kLostUnits = 16, kLostBuildings = 18;

// A 1 x 1 building's death object stands this much higher than the building's picture.
constexpr int32_t kSmallBuildingLift = 15;

// The owner's own entry of playerLinks: a mark that the owner sees the object, never a list slot.
char owner_sees_mark;

std::array<uint8_t, kPlayerCount> special_buildings{};

int KindOf(const GAME_OBJECT& object) { return object.type != nullptr ? object.type->kind : -1; }

bool IsLive(const GAME_OBJECT& object) { return object.inUse && object.dyingTicks == 0; }

// The session's type database. Objects hold their types as const, but research changes the
// per-player values of the database that owns them.
OBJECT_TYPE_LIST* SessionTypes() { return const_cast<OBJECT_TYPE_LIST*>(GetObjectCreationHooks().types); }

const OBJECT_TYPE* StatisticsType(const GAME_OBJECT& object) {
    const OBJECT_TYPE* own = object.type;
    if (own == nullptr) return nullptr;
    const OBJECT_TYPE* root = SessionTypeAt(StatisticsTypeIndex(*own, object.typeIndex));
    return root != nullptr ? root : own;
}

void AddPair(PLAYER_STATE& record, int index, int32_t value) {
    ++record.results[static_cast<size_t>(index)];
    record.results[static_cast<size_t>(index) + 1] += value;
}


// Puts a pool-0 object on its map's cells at its cell and adds its sight.
void PutOnMap(GAME_OBJECT& object) {
    OBJECT_POOL* main = GetPool(kPoolMain);
    MapGrid* map = MapOfLayer(object.layer);
    const int32_t number = main != nullptr ? main->SlotOf(&object) : -1;
    if (object.type == nullptr || !OccupiesCells(*object.type)) return;
    const OBJECT_TYPE& type = *object.type;
    if (map != nullptr && number > 0)
        PlaceObject(*map, number, object.typeIndex, object.cellX, object.cellY, object.cellX + type.footprintWidth,
                    object.cellY + type.footprintHeight);
    // A building sees once complete.
    if (type.kind != kObjectBuilding || object.builtPoints == object.maxHitPoints) AddObjectSight(object);
}

// The object leaves the seen lists of every player but its owner; the owner's mark stays.
void LeaveSeenLists(GAME_OBJECT& object) {
    for (int p = 0; p < kPlayerCount; ++p) {
        if (p == object.owner || object.playerLinks[static_cast<size_t>(p)] == nullptr) continue;
        PLAYER_STATE& viewer = PLAYERS[p];
        if (object.owner < kPlayerCount && viewer.visibleLists && object.layer < viewer.visibleLayerCount)
            viewer.visibleLists[object.layer][object.owner].RemoveVisibleObject(&object);
        object.playerLinks[static_cast<size_t>(p)] = nullptr;
    }
}

bool IsUnitOrBuilding(const GAME_OBJECT& object) {
    return KindOf(object) == kObjectUnit || KindOf(object) == kObjectBuilding;
}

// Every production waiting in a building's queue (command 1) goes back to the owner's stocks,
// and off its spent totals; nothing while payment is off, since nothing was taken.
void RefundQueuedProductions(GAME_OBJECT& building) {
    if (building.owner >= kPlayerRecordCount || GAME_CONFIG.freePayment || building.queue == nullptr) return;
    PLAYER_STATE& owner = PLAYERS[building.owner];
    const int32_t count = std::clamp(building.queueCount, 0, kObjectQueueCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const QUEUED_COMMAND& entry = building.queue[static_cast<size_t>(i)];
        if (entry.code != 1) continue;
        const OBJECT_TYPE* made = SessionTypeAt(entry.type_index);
        if (made == nullptr) continue;
        COST cost;
        GetTypeCost(cost, *made, building.owner);
        int32_t* stocks[] = {&owner.wood, &owner.stone, &owner.minerals, &owner.energy};
        const int32_t amounts[] = {cost.wood, cost.stone, cost.mineral1, cost.mineral2};
        for (int k = 0; k < 4; ++k) {
            *stocks[k] += amounts[k];
            owner.results[static_cast<size_t>(kSpentResults + k)] -= amounts[k];
        }
    }
}

// The frames of the first run of the death object's animation.
int32_t FirstRunLength(const GAME_OBJECT& object) {
    const auto* list = static_cast<const ACTION_LIST*>(object.animSequence);
    if (list == nullptr || list->animations.empty()) return 0;
    return list->animations.front().sequenceCount;
}

// Places the death object; false when the type names none or it cannot be placed.
bool PlaceDeathObject(GAME_OBJECT& object) {
    const int32_t death_type = DeathObjectType(*object.type);
    if (death_type == kNoDeathObject || SessionTypeAt(death_type) == nullptr) return false;
    const OBJECT_TYPE& type = *object.type;
    if (!PlaceNewObject(object.cellX, object.cellY + type.footprintWidth - 1, death_type, object.owner, object.layer,
                        nullptr))
        return false;
    GAME_OBJECT* remains = LastCreatedObject();
    if (remains == nullptr) return false;
    if (IsStatisticsBuilding(type)) {
        // It stands where the building's picture stood, on the ground.
        const SCREEN_POSITION at = ComputeScreenPosition(object, false);
        remains->pixelX = static_cast<int16_t>(at.x);
        remains->pixelY = static_cast<int16_t>(at.y);
        remains->screenX = object.screenX;
        remains->screenY = object.screenY;
        const int32_t lift = type.footprintWidth == 1 && type.footprintHeight == 1 ? kSmallBuildingLift : 0;
        remains->verticalOffset = static_cast<int16_t>(object.verticalOffset + lift - static_cast<int16_t>(object.height));
    } else {
        remains->sourceObject = &object;
        remains->sourceTick = object.creationTick;
        remains->flightX = remains->flightY = 0;
        remains->verticalOffset = 0;
    }
    int32_t countdown = FirstRunLength(*remains) / 2;
    if (FirstRunLength(*remains) >= kLongDeathAnimation) countdown = kLongestDeathCountdown;
    // A countdown of 0 would never reach the final step.
    object.deathCountdown = static_cast<uint8_t>(std::clamp(countdown, 1, kLongestDeathCountdown));
    if (object.neutralPairMark != 0) object.neutralPairMark = 255;
    return true;
}

void FinishDeath(GAME_OBJECT& object) {
    object.nextAnimation = kNoNext;
    PendingFollowUp(object) = 0xFFFF;
    object.fireCounters[0] = object.fireCounters[1] = 0;
    if (KindOf(object) != kObjectProjectile && object.parent == nullptr && !object.hidden) {
        TakeOffMap(object);
        if (IsUnitOrBuilding(object)) LeaveSeenLists(object);
        // A computer player's building whose queue the hit already refunded is not refunded again.
        if (KindOf(object) == kObjectBuilding && object.queueRefunded == 0) RefundQueuedProductions(object);
    }
    // Off the map already: the removal below must not take it off a second time.
    object.hidden = 1;
    const int32_t animation = DeathAnimation(*object.type);
    if (animation >= 0) {
        object.animation = static_cast<uint16_t>(animation);
        SetAnimation(object);
    }
    // The dead mark and the removal countdown, the reserved footprint released, the parent
    // link given up.
    KillObject(object);
}

template <class T>
T RaisedBy(T value, int64_t step) {
    const int64_t raised = std::clamp<int64_t>(int64_t{value} + step, std::numeric_limits<T>::min(),
                                               std::numeric_limits<T>::max());
    return static_cast<T>(raised);
}

// The sight of every object of the type that the player owns is taken with the old mask and put
// back with the new one.
void RebuildSight(OBJECT_TYPE& type, int32_t type_index, int player) {
    type.sightMasks[player] = GetSightMask(type.footprintWidth, type.radius.player[player], type.footprintHeight);
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::min(pool->count, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.typeIndex != type_index || o.owner != player || !o.sight.applied) continue;
        RemoveObjectSight(o);
        AddObjectSight(o);
    }
}

// Whether the research record holds a value (its presence bit in the flag words).
bool Holds(uint32_t word, int bit) { return (word >> bit & 1u) != 0; }

void RaiseType(OBJECT_TYPE& t, int32_t index, int p, const OBJECT_TYPE& r, const GAME_OBJECT& research) {
    if (Holds(r.flags, 2)) t.maxLife.player[p] = RaisedBy(t.maxLife.player[p], research.maxHitPoints);
    if (Holds(r.flags, 6)) t.speed.player[p] = RaisedBy(t.speed.player[p], r.speed.base);
    if (Holds(r.flags, 3)) {
        // A percentage of the type's base attack; the hundredths left over gather per player and
        // give one point at 50.
        const int32_t scaled = int32_t{r.attackPower.base} * t.attackPower.base;
        t.attackPower.player[p] = RaisedBy(t.attackPower.player[p], scaled / 100);
        const int32_t remainder = t.attackRemainder[p] + scaled % 100;
        if (remainder >= 50) {
            t.attackPower.player[p] = RaisedBy(t.attackPower.player[p], 1);
            t.attackRemainder[p] = 0;
        } else {
            t.attackRemainder[p] = static_cast<uint8_t>(remainder);
        }
    }
    if (Holds(r.flags, 4)) t.protection.player[p] = RaisedBy(t.protection.player[p], r.protection.base);
    if (Holds(r.flags, 9)) t.optA9.player[p] = RaisedBy(t.optA9.player[p], r.optA9.base);
    if (Holds(r.flags, 1) && r.radius.base != 0) {
        t.radius.player[p] = RaisedBy(t.radius.player[p], r.radius.base);
        if (t.kind == kObjectUnit || t.kind == kObjectBuilding) RebuildSight(t, index, p);
    }
    if (Holds(r.flags, 8)) t.maxMagic.player[p] = RaisedBy(t.maxMagic.player[p], r.maxMagic.base);
    if (Holds(r.flags2, 5)) t.optB5.player[p] = RaisedBy(t.optB5.player[p], r.optB5.base);
    if (Holds(r.flags2, 26) && Holds(r.flags3, 6) && r.optC6.base != 0) {
        t.optC6.player[p] = RaisedBy(t.optC6.player[p], r.optC6.base);
        if (t.kind == kObjectProjectile)
            SetDefaultMoveTiming(t, p);
        else if (t.actionSlots[kSlotMove] >= 0)
            ComputeMoveTiming(t, p);
    }
    if (Holds(r.flags2, 6)) t.optB6.player[p] = RaisedBy(t.optB6.player[p], r.optB6.base);
}

void PlaySample(int32_t sample) {
    if (sample >= 0) GetSoundManager().Play(static_cast<int16_t>(sample), nullptr);
}

}  // namespace

void TakeOffMap(GAME_OBJECT& object) {
    OBJECT_POOL* main = GetPool(kPoolMain);
    MapGrid* map = MapOfLayer(object.layer);
    const int32_t number = main != nullptr ? main->SlotOf(&object) : -1;
    if (map != nullptr && number > 0 && object.type != nullptr && OccupiesCells(*object.type)) {
        // The map code learns where the object stands from its describe hook; describe this
        // object as it stands now, whatever the session has installed.
        CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
        const auto describe = hooks.describe_object;
        hooks.describe_object = [&](int32_t n) {
            if (n != number) return describe ? describe(n) : LIVE_OBJECT_INFO{};
            LIVE_OBJECT_INFO info;
            info.exists = true;
            info.type = object.typeIndex;
            info.player = object.owner;
            info.row = object.cellX;
            info.column = object.cellY;
            return info;
        };
        RemoveObject(*map, number);
        hooks.describe_object = describe;
    }
    RemoveObjectSight(object);
}

int32_t KillGameObject(GAME_OBJECT& object) {
    // A dead object stays dead: no second death object, refund or removal.
    if (object.type == nullptr || !IsLive(object)) return 0;
    const int32_t countdown = object.deathCountdown;
    if (countdown > 1) return countdown;
    if (countdown == 0 && PlaceDeathObject(object)) return object.deathCountdown;
    FinishDeath(object);
    return object.deathCountdown;
}

void RecordLoss(GAME_OBJECT& victim, int killer_owner) {
    if (victim.type == nullptr || !CountsInStatistics(*victim.type)) return;
    const OBJECT_TYPE* counted = StatisticsType(victim);
    const int32_t value = LossValue(*counted);
    const bool building = IsStatisticsBuilding(*victim.type);
    if (victim.owner < kPlayerRecordCount)
        AddPair(PLAYERS[victim.owner], building ? kLostBuildings : kLostUnits, value / 2);
    if (killer_owner >= 0 && killer_owner < kPlayerRecordCount)
        AddPair(PLAYERS[killer_owner], building ? kDestroyedBuildings : kDestroyedUnits, value);
}

PLAYER_STATE* CountInPlayerStats(GAME_OBJECT& object) {
    if (object.owner >= kPlayerRecordCount) return nullptr;
    PLAYER_STATE& owner = PLAYERS[object.owner];
    if (object.type == nullptr || !CountsInStatistics(*object.type)) return &owner;
    const OBJECT_TYPE* counted = StatisticsType(object);
    AddPair(owner, IsStatisticsBuilding(*object.type) ? kMadeBuildings : kMadeUnits, MadeValue(*counted));
    return &owner;
}

void ChangeOwner(GAME_OBJECT& object, int player) {
    if (object.type == nullptr || player < 0 || player >= kPlayerRecordCount) return;
    const int old_owner = object.owner;
    // 1. Out of every seen list, the old owner's mark too.
    LeaveSeenLists(object);
    if (old_owner < kPlayerCount) object.playerLinks[static_cast<size_t>(old_owner)] = nullptr;
    // 2. The sight goes with the owner.
    const bool carried = object.parent != nullptr;
    const bool saw = object.sight.applied != 0;
    if (!carried) RemoveObjectSight(object);
    object.owner = static_cast<uint8_t>(player);
    if (!carried) {
        if (saw || (OccupiesCells(*object.type) && !object.hidden &&
                    (object.type->kind != kObjectBuilding || object.builtPoints == object.maxHitPoints)))
            AddObjectSight(object);
        if (object.type->kind == kObjectBuilding && !object.hidden) {
            // The owner bits of the building's cells (3 bits: the neutral side is not written).
            if (MapGrid* map = MapOfLayer(object.layer)) {
                const uint8_t bits = static_cast<uint8_t>((player & 7) << kTerrainShift);
                for (int32_t r = 0; r < object.type->footprintWidth; ++r)
                    for (int32_t c = 0; c < object.type->footprintHeight; ++c) {
                        const int32_t row = object.cellX + r, column = object.cellY + c;
                        if (!map->InMap(row, column)) continue;
                        MAP_CELL& cell = map->Cell(row, column);
                        cell.cell_class = static_cast<uint8_t>((cell.cell_class & kPlacementClassMask) | bits);
                    }
            }
        }
    }
    // 3. No computer player's base, group or command of the old owner holds it any more.
    object.aiBase = object.aiGroup = 0xFFFF;
    object.aiCommand = -1;
    if (player < kPlayerCount) object.playerLinks[static_cast<size_t>(player)] = &owner_sees_mark;
    // 4.
    if (player == LOCAL_PLAYER && player != old_owner) PlaySample(GameSounds.recruit);
    // 5. What it carries follows (its root is this object).
    for (int id : {kPoolMain, kPoolPassive}) {
        OBJECT_POOL* pool = GetPool(id);
        if (pool == nullptr) continue;
        const int32_t end = std::min(pool->count, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            GAME_OBJECT& o = (*pool)[slot];
            if (&o == &object || o.root != &object || !IsLive(o) || o.owner == player) continue;
            ChangeOwner(o, player);
        }
    }
}

void MoveToLayer(GAME_OBJECT& object, int32_t x, int32_t y, int layer) {
    if (object.type == nullptr || layer < 0 || layer > 255) return;
    if (IsUnitOrBuilding(object)) LeaveSeenLists(object);
    // Off its old place first: the cells and the sight it held there.
    if (object.parent == nullptr && !object.hidden) TakeOffMap(object);
    if (object.parent != nullptr) {
        DetachFromParent(object, true);
        object.parent = nullptr;
    }
    object.root = &object;
    object.rootTick = object.creationTick;
    object.cellX = object.pixelX = static_cast<int16_t>(x);
    object.cellY = object.pixelY = static_cast<int16_t>(y);
    object.layer = static_cast<uint8_t>(layer);
    object.hidden = 0;
    PutOnMap(object);
}

void ApplyResearchEffects() {
    GAME_OBJECT* research = LastCreatedObject();
    OBJECT_TYPE_LIST* types = SessionTypes();
    if (research == nullptr || research->type == nullptr || types == nullptr) return;
    const int p = research->owner;
    if (p < 0 || p >= kPlayerCount) return;
    const OBJECT_TYPE& r = *research->type;
    if (GrantsSpecialBuildings(r)) special_buildings[static_cast<size_t>(p)] = 1;
    for (int16_t index : ResearchAffectedTypes(r)) {
        OBJECT_TYPE* t = types->Type(index);
        if (t == nullptr || t == &r) continue;
        RaiseType(*t, index, p, r, *research);
    }
}

bool PlayerHasSpecialBuildings(int player) {
    return player >= 0 && player < kPlayerCount && special_buildings[static_cast<size_t>(player)] != 0;
}

void ResetObjectDeathState() { special_buildings.fill(0); }

void GetScreenCentre(const GAME_OBJECT& object, int32_t& x, int32_t& y) {
    // Without store the computation leaves the object as it is.
    const SCREEN_POSITION at = ComputeScreenPosition(const_cast<GAME_OBJECT&>(object), false);
    const int32_t w = object.type != nullptr ? object.type->footprintWidth : 1;
    const int32_t h = object.type != nullptr ? object.type->footprintHeight : 1;
    x = at.x + ((w + h) * 16 - 1) / 2;
    y = at.y + (h * 8 - w * 8 - 1) / 2;
}

void PlayObjectSound(GAME_OBJECT& object) {
    if (object.type == nullptr) return;
    const OBJECT_TYPE* from = object.type;
    int list = kSelectionSoundList;
    if (object.builtPoints < object.maxHitPoints) {
        list = kConstructionSoundList;
    } else if (object.command.code == 1) {
        if (const OBJECT_TYPE* made = SessionTypeAt(object.command.type_index)) from = made;
    }
    const std::vector<int16_t>& samples = from->soundLists[list].indexes;
    if (samples.empty()) return;
    PlaySample(samples[static_cast<uint32_t>(GAME_TICK) % samples.size()]);
}

void InstallObjectDeath() {
    // A new session starts without the special buildings of the last one.
    ResetObjectDeathState();
    kl::GetSimulationHooks().playerHasSpecialBuildings = PlayerHasSpecialBuildings;
    OBJECT_UPDATE_HOOKS& update = GetObjectUpdateHooks();
    update.killGameObject = [](GAME_OBJECT& object) { KillGameObject(object); };
    update.changeOwner = [](GAME_OBJECT& object, int player) { ChangeOwner(object, player); };
    update.moveToLayer = [](GAME_OBJECT& object, int layer) { MoveToLayer(object, object.cellX, object.cellY, layer); };
    GetAnimationServices().killGameObject = [](GAME_OBJECT& object) { KillGameObject(object); };
    GetActionProduceHooks().countInPlayerStats = [](GAME_OBJECT& object) { CountInPlayerStats(object); };
}
