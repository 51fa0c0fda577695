// The simple command kinds: a base's idle pool (Wait) and static objects (Building), its
// guards, the scout, the detector and the production of one object (Create).
#include <algorithm>
#include <cmath>

#include "ai/ai_objects.h"
#include "ai/ai_geometry.h"
#include "ai/intellect.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "map/route_areas.h"
#include "sim/abilities.h"
#include "sim/cell_searches.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/object_create.h"
#include "sim/object_persistence.h"
#include "sim/object_pool.h"
#include "sim/route_probes.h"
#include "sim/sim_random.h"

namespace kl::ai {

namespace {

constexpr int32_t kProduceCode = 1;
constexpr int32_t kMoveCode = 2;
constexpr int32_t kAttackMoveCode = 5;
constexpr int32_t kTransferCode = 6;
constexpr int32_t kGatherCode = 8;
constexpr int32_t kTransformCode = 22;
constexpr int32_t kTransformCode2 = 23;
constexpr int32_t kIdleRecountEvery = 15;
constexpr int32_t kScoutAttempts = 30;
constexpr int32_t kScoutTargetCapacity = 200;
constexpr int32_t kDetectRadius = 6;

}  // namespace

// A reference is a pool id followed by a slot, except that -1 for no object stands alone without a
// slot. The link is cleared first, so it is empty after any failure. False means the data is cut
// short or names a place outside the pools, and the Read methods then refuse the whole command.
bool ReadAiObjectRef(kl::ByteReader& in, OBJECT_LINK& link) {
    link.Clear();
    const int32_t pool_id = in.I32();
    if (!in.ok()) return false;
    if (pool_id == -1) return true;
    const int32_t slot = in.I32();
    if (!in.ok() || pool_id < 0 || pool_id >= kPoolCount) return false;
    OBJECT_POOL* pool = GetPool(pool_id);
    if (pool == nullptr || slot < 0 || slot >= std::clamp(pool->count, 0, pool->capacity)) return false;
    // A slot not in use names nothing, as a link to a freed slot does.
    GAME_OBJECT& object = (*pool)[slot];
    if (object.inUse) link.Set(&object);
    return true;
}

namespace {

bool IsLiveAndWhole(const GAME_OBJECT& object) { return IsLiveObject(&object); }

// Indexes outside the table are ignored, so a wanted type of -1 can be passed without a check.
void RaiseCounter(std::vector<uint16_t>& table, int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(table.size())) ++table[static_cast<size_t>(index)];
}

}  // namespace

// ---- Wait and Building

IntellectCommandWait::IntellectCommandWait(int32_t slot, int32_t type_id)
    : IntellectCommand(type_id, slot), countdown(SimRandom(120, 30)) {}

bool IntellectCommandWait::Read(kl::ByteReader& in) {
    if (!IntellectCommand::Read(in)) return false;
    handOverAllowed = in.U8();
    countdown = in.I32();
    // The number of targets is not stored: reader and writer both go through the whole fixed
    // table, so changing its size changes the saved format.
    for (int32_t& target : targetSlots) target = in.I32();
    previousWorkersInGroups = in.I32();
    previousWorkersOutsideGroups = in.I32();
    if (!in.ok()) return false;
    // A target outside the table could name nothing; forget it rather than refuse the game.
    for (int32_t& target : targetSlots)
        if (target < -1 || target >= kCommandSlotCount) target = -1;
    return true;
}

void IntellectCommandWait::Write(kl::ByteWriter& out) const {
    IntellectCommand::Write(out);
    out.U8(handOverAllowed);
    out.I32(countdown);
    for (int32_t target : targetSlots) out.I32(target);
    out.I32(previousWorkersInGroups);
    out.I32(previousWorkersOutsideGroups);
}

// The worker counts are copied before the base class resets the statistics. While a round is being
// counted the current figures are incomplete, so the Create command and the group's worker draw
// use these finished ones.
void IntellectCommandWait::ResetStatistics() {
    previousWorkersInGroups = workersInGroups;
    previousWorkersOutsideGroups = workersOutsideGroups;
    IntellectCommand::ResetStatistics();
}

// The result is a position in targetSlots, not a command slot; -1 means every position is taken.
int32_t IntellectCommandWait::FreeTargetSlot() {
    for (size_t i = 0; i < targetSlots.size(); ++i)
        if (targetSlots[i] == -1) return static_cast<int32_t>(i);
    return -1;
}

// Each unit is first offered to the commands waiting for units, in table order, and the first that
// takes it ends the search. Only a unit nobody takes is counted for the base and for this command.
void IntellectCommandWait::AccountUnit(GAME_OBJECT& unit) {
    Intellect* intellect = IntellectOf(owner);
    if (intellect != nullptr) {
        for (int32_t& target : targetSlots) {
            if (target == -1) continue;
            IntellectCommand* asking = intellect->Command(target);
            // A command that has ended can no longer take units, so its position is freed for
            // another one.
            if (asking == nullptr || !asking->active) {
                target = -1;
                continue;
            }
            // The slot is copied because kAcceptNoMore may reset the table entry to -1 before the
            // unit's aiCommand is written. A command answering with both bits takes this unit and
            // gets no further offers.
            const int32_t taken_by = target;
            const int32_t verdict = asking->AcceptUnit(unit);
            if (verdict & kAcceptNoMore) target = -1;
            if (verdict & kAcceptTake) {
                if (verdict & kAcceptLeaveBase) unit.aiBase = kNoBaseIndex;
                unit.aiCommand = static_cast<int16_t>(taken_by);
                unit.settleFlags[0] = unit.settleFlags[1] = 1;
                intellect->AddUnit(unit, 0);
                IssueIntellectOrder(unit, *intellect);
                return;
            }
        }
    }
    if (unit.type == nullptr || !HasFlagB(*unit.type)) {
        if (intellect != nullptr)
            if (INTELLECT_BASE* base = intellect->Base(BaseIndexOf(unit))) {
                BaseAccounting(*base, unit);
                BaseCallBack(unit, *base);
            }
        AddToBox(unit);
        CountUnit(unit);
    }
    // The Building command shares this class, so the type test keeps boarding figures and free
    // transports to the Wait command alone.
    if (typeId == kIntellectWait && intellect != nullptr && unit.type != nullptr) {
        const OBJECT_TYPE& type = *unit.type;
        if (IsBoardableType(type, unit.owner)) {
            if (IsCombatType(type)) {
                const int32_t population = TypePopulation(type);
                // A controllable combat type that has no population of its own counts as 2, so
                // that it still weighs in the total to be carried.
                intellect->carriedPopulation += population == 0 && IsControllableType(&type) ? 2 : population;
            }
        } else if (IsTransportType(type) && unit.childCount == 0 && unit.hitPoints >= unit.maxHitPoints &&
                   intellect->freeTransportCount < kFreeTransportCapacity) {
            intellect->freeTransports[static_cast<size_t>(intellect->freeTransportCount++)].Set(&unit);
        }
    }
    // Think reports false without this mark. A unit handed to an asking command returned earlier
    // and doesn't set it.
    hasUnits = 1;
}

void IntellectCommandWait::GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    Intellect* intellect = IntellectOf(owner);
    INTELLECT_BASE* base = intellect != nullptr ? intellect->Base(BaseIndexOf(unit)) : nullptr;
    if (base == nullptr || unit.type == nullptr) return;
    // Units that aren't workers take their order from the base; only workers go on to the
    // gathering set up below.
    if (!IsWorkerType(*unit.type)) {
        BaseStandingOrder(*base, 0, order, unit);
        return;
    }
    const INTELLECT_GROUP* group = base->groups.At(GroupIndexOf(unit));
    GAME_OBJECT* leader = group != nullptr ? group->leader.Get() : nullptr;
    // A worker whose group or store is gone leaves the group here and gets no order this time.
    // That makes it a free worker again, which UpdateGroup can assign to another store.
    if (leader == nullptr || !IsLiveObject(leader)) {
        SetGroupIndex(unit, -1);
        return;
    }
    order.code = kGatherCode;
    order.type_index = 0xFFFF;
    order.x = order.y = -1;
    order.target = nullptr;
    // The worker finds its own resource cell and brings what it gathers to its group's store.
    unit.storeX = unit.storeY = kNoCell;
    unit.storeObject = leader;
}

bool IntellectCommandWait::Think() {
    if (!hasUnits) return false;
    // Slots below kFirstDynamicSlot stay with their command and never hand their units over;
    // neither does a command that isn't allowed to.
    if (slot < kFirstDynamicSlot || !handOverAllowed) return true;
    Intellect* intellect = IntellectOf(owner);
    if (intellect == nullptr) return true;
    const int32_t was = countdown--;
    // The value before the decrement is tested, so the handover comes at the step from 1 to 0.
    if (was == 1) {
        GAME_OBJECT* first = nullptr;
        // The first live unit of the command stands for all of them when the nearest base is
        // looked up.
        ForEachPoolObject([&](GAME_OBJECT& object) {
            if (!IsLiveAndWhole(object) || object.owner != owner || object.aiCommand != slot) return false;
            first = &object;
            return true;
        });
        const int32_t base = first != nullptr ? intellect->FindNearestBase(nullptr, *first, true) : -1;
        // A full table is treated as no base: the units keep waiting and try again later.
        const int32_t attach_slot = base != -1 ? intellect->NewCommand(kIntellectAttach) : -1;
        if (attach_slot != -1) {
            auto* attach = static_cast<IntellectCommandAttach*>(intellect->Command(attach_slot));
            attach->targetX = attach->targetY = -1;
            attach->targetObject = nullptr;
            attach->targetBase = base;
            // Every unit still in use is moved to the new Attach command, including those that are
            // no longer live, so none keeps pointing to this slot.
            ForEachPoolObject([&](GAME_OBJECT& object) {
                if (object.inUse && object.owner == owner && object.aiCommand == slot)
                    object.aiCommand = static_cast<int16_t>(attach_slot);
                return false;
            });
            return true;
        }
        // Without a base or a free command slot the wait starts again with a fresh draw from 60 to
        // 180.
        countdown = SimRandom(180, 60);
    } else if (combatUnits > 0 && countdown % kIdleRecountEvery == 0) {
        // The command offers itself each time the countdown reaches a multiple of 15. Starting
        // from 50, that is at 45, 30 and 15; 0 belongs to the handover above. There is one such
        // field per player, so the last command to write it wins.
        intellect->volunteerWaitingCommand = slot;
    }
    return true;
}

// ---- Guard

void IntellectCommandGuard::AccountUnit(GAME_OBJECT& unit) {
    // Unlike Wait, a guard calls only BaseCallBack and not BaseAccounting for its units.
    if (Intellect* intellect = IntellectOf(owner))
        if (INTELLECT_BASE* base = intellect->Base(BaseIndexOf(unit))) BaseCallBack(unit, *base);
    AddToBox(unit);
    CountUnit(unit);
    hasUnits = 1;
}

void IntellectCommandGuard::GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    if (Intellect* intellect = IntellectOf(owner))
        if (INTELLECT_BASE* base = intellect->Base(BaseIndexOf(unit))) BaseStandingOrder(*base, 1, order, unit);
}

// ---- Spy

bool IntellectCommandSpy::Read(kl::ByteReader& in) {
    if (!IntellectCommand::Read(in)) return false;
    targetX = in.I32();
    targetY = in.I32();
    targetLayer = in.I32();
    return in.ok();
}

void IntellectCommandSpy::Write(kl::ByteWriter& out) const {
    IntellectCommand::Write(out);
    out.I32(targetX);
    out.I32(targetY);
    out.I32(targetLayer);
}

void IntellectCommandSpy::AccountUnit(GAME_OBJECT& unit) {
    if (Intellect* intellect = IntellectOf(owner); intellect != nullptr && unit.type != nullptr) {
        const GAME_OBJECT* scout = intellect->spyUnit.Get();
        const bool air_scout = scout != nullptr && scout->type != nullptr && scout->type->moveClass == kAirMoveClass;
        const bool better = unit.type->moveClass == kAirMoveClass && IsInvisibleByNature(*unit.type);
        // An air scout is kept once found, unless an air unit that is invisible by nature comes
        // along. Until there is an air scout, each unit counted replaces the one before.
        if (!air_scout || better) intellect->spyUnit.Set(&unit);
    }
    AddToBox(unit);
    CountUnit(unit);
    hasUnits = 1;
}

void IntellectCommandSpy::GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    if (unit.type == nullptr) return;
    const int32_t code = HasFlagC(*unit.type) ? kAttackMoveCode : kMoveCode;
    // A unit already carrying out this order is left alone; otherwise it would be given a new
    // destination before reaching the old one.
    if (unit.GetCurrentCommand().code == code) return;
    Intellect* intellect = IntellectOf(owner);
    MapGrid* map = AiMapOfLayer(unit.layer);
    if (intellect == nullptr || map == nullptr) return;
    const bool air = unit.type->moveClass == kAirMoveClass;
    const uint8_t area = AiRouteAreaAt(*map, unit.cellX, unit.cellY);
    int32_t x = -1, y = -1;
    bool found = false;

    const int32_t enemy = intellect->targetPlayer;
    // Only the player's chosen spy unit goes for an enemy building, and only while such a target
    // is wanted. Other scouts, and the spy when no building qualifies, go to a random cell.
    if (intellect->scoutTargetWanted && intellect->spyUnit.Get() == &unit && enemy >= 0 && enemy < kPlayerCount) {
        // The known-objects list of the target player comes with the census; nothing is noted
        // from it yet, so the preferred class word decides first.
        const bool noted = false;
        GAME_OBJECT* targets[kScoutTargetCapacity] = {};
        int32_t count = 0;
        auto collect = [&](bool by_class_word) {
            ForEachPoolObject([&](GAME_OBJECT& object) {
                if (count >= kScoutTargetCapacity) return true;
                if (!IsLiveObject(&object) || object.owner != enemy || object.type == nullptr) return false;
                const OBJECT_TYPE& type = *object.type;
                if (type.kind != kObjectBuilding || HasFlagB(type)) return false;
                // A ground scout can only use targets in its own route area; an air scout skips
                // this test.
                if (!air && AiRouteAreaAt(*map, object.cellX, object.cellY) != area) return false;
                if (by_class_word && !noted && ClassWord(type) != 0) return false;
                targets[count++] = &object;
                return false;
            });
        };
        // Buildings whose class word is 0 are preferred; any other building that passes the
        // remaining tests is considered only if there are none.
        collect(true);
        if (count == 0 && !noted) collect(false);
        if (count > 0) {
            const GAME_OBJECT* pick = targets[SimRandom(count - 1, 0)];
            x = pick->cellX;
            y = pick->cellY;
            // Clearing the wish means one building is visited per request, after which the unit
            // scouts at random again.
            intellect->scoutTargetWanted = 0;
            found = true;
        }
    }
    // Up to 30 cells are tried. An airborne command accepts the first; otherwise the cell must
    // share the unit's area before the route test is made. If all attempts fail no order is
    // written, and the next call tries again.
    for (int32_t attempt = 0; !found && attempt < kScoutAttempts; ++attempt) {
        x = SimRandom(map->rows() - 1, 0);
        y = SimRandom(map->cols() - 1, 0);
        if (allAirborne)
            found = true;
        else if (AiRouteAreaAt(*map, x, y) == area)
            found = TestRouteTo(unit, x, y, false, false);
    }
    if (!found) return;
    // The destination is kept in the command as well as in the order, because Write saves it from
    // here.
    targetX = x;
    targetY = y;
    targetLayer = unit.layer;
    order.code = code;
    order.type_index = 0xFFFF;
    order.x = x;
    order.y = y;
    order.target = nullptr;
    order.origin = kOriginPlayer;
    AI_ORDER_MODE = kIssueReplace;
}

bool IntellectCommandSpy::Think() {
    // Revealing what the scout saw last to the owner's allies needs a per-player reveal mark on
    // objects, which the objects do not carry yet.
    return hasUnits != 0;
}

// ---- Detect

bool IntellectCommandDetect::Read(kl::ByteReader& in) {
    if (!IntellectCommand::Read(in)) return false;
    if (!ReadAiObjectRef(in, detector)) return false;
    lastDirection = in.I32();
    if (!ReadAiObjectRef(in, escortTarget)) return false;
    return in.ok();
}

void IntellectCommandDetect::Write(kl::ByteWriter& out) const {
    IntellectCommand::Write(out);
    WriteObjectRef(out, detector.Get());
    out.I32(lastDirection);
    WriteObjectRef(out, escortTarget.Get());
}

void IntellectCommandDetect::AccountUnit(GAME_OBJECT& unit) {
    AddToBox(unit);
    CountUnit(unit);
    // With several units the one counted last becomes the detector.
    detector.Set(&unit);
    hasUnits = 1;
}

void IntellectCommandDetect::GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    // The replace mode is set only when a spot was found, so a failed search does not ask for the
    // unit's current order to be replaced.
    if (PickUnseenSpotNear(unit, kDetectRadius, order)) AI_ORDER_MODE = kIssueReplace;
}

// ---- Create

bool IntellectCommandCreate::Read(kl::ByteReader& in) {
    if (!IntellectCommand::Read(in)) return false;
    countdown = in.I32();
    reserveCost = in.U8();
    x = in.I32();
    y = in.I32();
    orderReserved = in.I32();
    producedType = in.I32();
    wantedType = in.I32();
    base = in.I32();
    secondBase = in.I32();
    orderReserved2 = in.I32();
    orderReserved3 = in.I32();
    if (!ReadAiObjectRef(in, worker)) return false;
    pickCountdown = in.I32();
    if (!in.ok()) return false;
    // Types are looked up by index wherever they are used; one that names no type is refused.
    if (producedType != -1 && TypeAt(producedType) == nullptr) return false;
    if (wantedType != -1 && TypeAt(wantedType) == nullptr) return false;
    return true;
}

void IntellectCommandCreate::Write(kl::ByteWriter& out) const {
    IntellectCommand::Write(out);
    out.I32(countdown);
    out.U8(reserveCost);
    out.I32(x);
    out.I32(y);
    out.I32(orderReserved);
    out.I32(producedType);
    out.I32(wantedType);
    out.I32(base);
    out.I32(secondBase);
    out.I32(orderReserved2);
    out.I32(orderReserved3);
    WriteObjectRef(out, worker.Get());
    out.I32(pickCountdown);
}

void IntellectCommandCreate::ResetStatistics() {
    IntellectCommand::ResetStatistics();
    // -1 means no worker has been drawn yet this round; AcceptUnit then draws again from the
    // latest worker counts.
    pickCountdown = -1;
    const OBJECT_TYPE* produced = TypeAt(producedType);
    const OBJECT_TYPE* wanted = TypeAt(wantedType);
    Intellect* intellect = IntellectOf(owner);
    if (produced == nullptr || reserveCost != 1 || intellect == nullptr) return;
    // Other methods cost an ability item of the producer, which is known only from the unit
    // that does the work; the reservation covers what is produced.
    if (wanted != nullptr && CreationMethod(*wanted) != 1) return;
    ORDER_REQUEST request;
    request.kind = kRequestType;
    request.type = produced;
    COST cost;
    GetOrderCost(cost, owner, request);
    // The price is set aside from the player's planning figures on each reset, so other plans
    // don't count on it. Those figures must be set afresh each round, or the same price would be
    // taken repeatedly.
    intellect->wood -= cost.wood;
    intellect->stone -= cost.stone;
    intellect->mineral1 -= cost.mineral1;
    intellect->mineral2 -= cost.mineral2;
    intellect->freePopulation -= cost.population;
}

void IntellectCommandCreate::AccountUnit(GAME_OBJECT& unit) {
    const OBJECT_TYPE* wanted = TypeAt(wantedType);
    // The command has units only when one of the wanted type's producer type was counted; any
    // other unit leaves the mark as it is, and without it Think ends the command.
    if (wanted != nullptr && MatchesProducerType(unit, wanted->producerType)) hasUnits = 1;
    Intellect* intellect = IntellectOf(owner);
    if (intellect == nullptr || unit.type == nullptr) return;
    IntellectCommand* into = this;
    uint8_t* under_way = &intellect->buildingUnderWay;
    if (base != -1) {
        // If the base no longer exists the command moves to the base of the unit doing the work. A
        // second base follows only if one was set.
        if (intellect->bases.At(base) == nullptr) {
            base = BaseIndexOf(unit);
            if (secondBase != -1) secondBase = base;
        }
        if (INTELLECT_BASE* home = intellect->bases.At(base)) {
            const int standing = HasFlagB(*unit.type) ? 3 : IsStaticType(*unit.type) ? 1 : 0;
            // The unit is counted under one of the base's standing commands when that exists, and
            // otherwise under this command.
            if (home->standing[static_cast<size_t>(standing)]) into = home->standing[static_cast<size_t>(standing)].get();
            RaiseCounter(home->owned, unit.typeIndex);
            // The wanted type is counted both as owned and as coming before it exists.
            // BaseProductionPlanner sees these counts and so doesn't ask for the same factory or
            // research again.
            RaiseCounter(home->owned, wantedType);
            RaiseCounter(home->coming, wantedType);
            // For a command with a base the building mark goes to the base, where
            // BaseProductionPlanner reads it; without a base it goes to the player's
            // buildingUnderWay.
            under_way = &home->underAttack;
        }
    }
    if (HasFlagB(*unit.type)) return;
    // Only real buildings raise the mark. Research types are excluded, so a research under way
    // doesn't stop the base from planning buildings.
    if (wanted != nullptr && IsStaticType(*wanted) && !IsResearchType(*wanted)) *under_way = 1;
    // Counting a unit marks its command as having units; this command has them only through
    // its producer.
    const uint8_t had_units = hasUnits;
    into->AddToBox(unit);
    into->CountUnit(unit);
    if (into == this) hasUnits = had_units;
}

void IntellectCommandCreate::GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    order.x = x;
    order.y = y;
    order.type_index = 0xFFFF;
    order.target = nullptr;
    const OBJECT_TYPE* wanted = TypeAt(wantedType);
    if (wanted == nullptr) return;
    switch (CreationMethod(*wanted)) {
        case 1: {
            order.code = kProduceCode;
            const OBJECT_TYPE* produced = TypeAt(producedType);
            if (produced == nullptr) break;
            order.type_index = static_cast<uint16_t>(producedType);
            // For anything but a building there is no place to send, so the order's y carries the
            // population of the produced type instead.
            if (produced->kind != kObjectBuilding) order.y = TypePopulation(*produced);
            break;
        }
        case 6: {
            const int32_t target_type = CreationTargetType(*wanted);
            // The first live object of the target type in the command's base that isn't being
            // carried becomes the target. The target stays null if there is none.
            ForEachPoolObject([&](GAME_OBJECT& object) {
                if (object.typeIndex != target_type || object.owner != unit.owner || BaseIndexOf(object) != base ||
                    !IsLiveObject(&object) || IsCarried(object))
                    return false;
                order.target = &object;
                return true;
            });
            order.code = kTransferCode;
            break;
        }
        case 13:
        case 41: {
            order.code = CreationMethod(*wanted) == 13 ? kTransformCode : kTransformCode2;
            const int32_t item = FindAbilityItem(unit, CreationMethod(*wanted));
            // The order's item is written only for a valid ability item; otherwise it keeps the
            // value it came with.
            if (item >= 0 && item < kNoAbilityItem) order.abilityItem = static_cast<uint8_t>(item);
            break;
        }
        default: break;
    }
}

int32_t IntellectCommandCreate::AcceptUnit(GAME_OBJECT& unit) {
    // A specific unit is awaited until it is gone.
    if (GAME_OBJECT* awaited = worker.Get()) return &unit == awaited ? kAcceptTake | kAcceptNoMore : 0;
    // A unit still under construction can't produce anything and is turned down.
    if (unit.builtPoints < unit.maxHitPoints) return 0;
    if (base == -1) return kAcceptLeaveBase;
    const OBJECT_TYPE* wanted = TypeAt(wantedType);
    if (wanted == nullptr || unit.type == nullptr || !MatchesProducerType(unit, wanted->producerType)) return 0;
    // A producer that isn't a worker is taken at once; the draw below applies to workers only.
    if (!IsWorkerType(*unit.type)) return kAcceptTake | kAcceptNoMore;
    // A worker: the Wait command offering it says last round how many could qualify.
    int32_t outside = 0, inside = 0;
    if (Intellect* intellect = IntellectOf(owner))
        if (const auto* wait = dynamic_cast<const IntellectCommandWait*>(intellect->FindUnitCommand(unit))) {
            outside = wait->previousWorkersOutsideGroups;
            inside = wait->previousWorkersInGroups;
        }
    int32_t qualifying = 0;
    // Workers outside the groups are preferred: while last round counted any, workers of a group
    // are turned down so that gathering goes on undisturbed.
    if (outside > 0) {
        if (GroupIndexOf(unit) != -1) return 0;
        qualifying = outside;
    } else if (inside > 0) {
        qualifying = inside;
    } else {
        // With no counts from last round the first worker offered is taken, since 0 drops to -1
        // below.
        pickCountdown = 0;
    }
    // One of the qualifying workers is drawn and the offers are counted down to it. With 3
    // qualifying and a draw of 2, the offers give 1, 0 and -1, so the third worker is taken. If
    // fewer are offered than last round, nobody is taken and ResetStatistics prepares a new draw.
    if (pickCountdown == -1) pickCountdown = SimRandom(qualifying - 1, 0);
    return --pickCountdown < 0 ? kAcceptTake | kAcceptNoMore : 0;
}

bool IntellectCommandCreate::Think() {
    if (!hasUnits) return false;
    const OBJECT_TYPE* wanted = TypeAt(wantedType);
    const bool building = wanted != nullptr && IsStaticType(*wanted) && !IsResearchType(*wanted);
    if (base != -1 && building) {
        const INTELLECT_BASE* home = nullptr;
        if (Intellect* intellect = IntellectOf(owner)) home = intellect->bases.At(base);
        // Work on a building for a base is given up when the base is lost or under alarm; units
        // and research carry on.
        if (home == nullptr || !home->present || home->alarmCountdown > 0) return false;
    }
    // The countdown limits how long the command lasts: from 3 it answers true, true and then
    // false.
    return --countdown > 0;
}

}  // namespace kl::ai
