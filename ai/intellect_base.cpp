// The bases: their making and removal, the round start and update, what a base can make, its
// accounting of units, the standing order of idle units, the calls for help and the planners
// that move guards, workers and fighters between the bases.
#include "ai/intellect_base.h"

#include <algorithm>
#include <utility>

#include "ai/ai_objects.h"
#include "ai/ai_geometry.h"
#include "ai/intellect.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/abilities.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/sim_random.h"
#include "sim/targeting.h"

namespace kl::ai {

namespace {

// The codes below are matched against a unit's current command and written into new orders;
// BaseAccounting also tests a code 1, which has no constant here.
constexpr int32_t kStandCode = 3;
constexpr int32_t kMoveCode = 2;
constexpr int32_t kAttackCode = 4;
constexpr int32_t kAttackMoveCode = 5;
// After a call for help this many round starts pass in which BaseRoundStart checks no alarm and
// leaves the reference counts alone.
constexpr int32_t kAlarmCooldown = 70;
// Round starts between finding an attacker and calling for help. The count goes 5, 4, 3, 2, 1, and
// the round start that finds 1 raises the call, the fifth after it was set.
constexpr int32_t kAlarmWait = 5;
// A side of the base box shorter than this is widened by kBoxMargin at both ends, so that a base
// of one building still has ground around it.
constexpr int32_t kNarrowBox = 20;
constexpr int32_t kBoxMargin = 10;
constexpr int32_t kStandingMargin = 10;
constexpr int32_t kCallBackDistance = 20;
constexpr int32_t kGuardRefillEvery = 60;
constexpr int32_t kBalanceEvery = 100;
constexpr int32_t kWorkerList = 4;  // the per-layer list of wood gatherers: the workers
constexpr int32_t kSpotTries = 3;
constexpr int32_t kScoutsAtMost = 5;

// An index outside the table, such as a type of -1, is ignored. A count that has reached 0xFFFF
// stays there, as wrapping to 0 would read as "none".
void Raise(std::vector<uint16_t>& table, int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(table.size()) && table[static_cast<size_t>(index)] < 0xFFFF)
        ++table[static_cast<size_t>(index)];
}

// Reads an index outside the table as 0, so a type the race lacks (-1) counts as one the base does
// not have.
uint16_t Entry(const std::vector<uint16_t>& table, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(index)] : 0;
}

// Base indices repeat from player to player, so the owner has to match as well as the index.
bool IsMine(const GAME_OBJECT& object, const INTELLECT_BASE& base) {
    return object.owner == base.player && BaseIndexOf(object) == base.index;
}

// The unit is handed to the command in `slot`: out of its base, en route, accounted, ordered.
void HandTo(Intellect& intellect, GAME_OBJECT& unit, int32_t slot) {
    SetBaseIndex(unit, -1);
    // The slot has to be set before the order is asked for below, since the order comes from the
    // command the unit belongs to.
    unit.aiCommand = static_cast<int16_t>(slot);
    unit.settleFlags[0] = unit.settleFlags[1] = 1;
    intellect.AddUnit(unit, 0);
    IssueIntellectOrder(unit, intellect);
}

// An Attach command of the Intellect heading for base `target`; -1 when none was made.
int32_t NewAttachTo(Intellect& intellect, int32_t target) {
    const int32_t slot = intellect.NewCommand(kIntellectAttach);
    if (slot == -1) return -1;
    auto& attach = static_cast<IntellectCommandAttach&>(*intellect.Command(slot));
    // Position and object are cleared so that the base is the target the command is left with.
    attach.targetX = attach.targetY = -1;
    attach.targetObject = nullptr;
    attach.targetBase = target;
    return slot;
}

int32_t CombatOf(const IntellectCommand& command) { return command.groundCombatUnits + command.otherCombatUnits; }

// Turns one random waiting fighter into a guard while the base has fewer guards than WantedGuards.
// One call moves at most one unit, so a shortage of three takes three refills.
void GuardRefill(INTELLECT_BASE& base) {
    const int32_t w = base.Standing(kStandingWait).combatUnits;
    if (w == 0) return;
    if (base.Standing(kStandingGuard).combatUnits >= WantedGuards(base)) return;
    // The count is last round's; a pool walk that finds fewer moves nobody.
    int32_t left = SimRandom(w - 1, 0);
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (!IsLiveObject(&object) || !IsMine(object, base) || object.aiCommand != kStandingWait ||
            object.type == nullptr || !IsCombatType(*object.type))
            return false;
        // Passes over as many matching units as were drawn: with 2 drawn, the first two are
        // skipped and the third becomes the guard. Returning true ends the walk.
        if (left-- > 0) return false;
        object.aiCommand = kStandingGuard;
        return true;
    });
}

// Workers for a base that cannot make them. True when the planner ends with it.
bool CallWorkers(INTELLECT_BASE& base, Intellect& intellect) {
    // Applies to a base that cannot make workers, has none coming and has no group workers
    // waiting. It first takes in the standing workers on the base's layer, and if there were none
    // it draws one waiting worker from another base.
    const RACE_LISTS& lists = RaceListsOf(PLAYERS[base.player].race);
    const int32_t worker = lists.worker;
    if (worker < 0 || base.available[static_cast<size_t>(worker)] != 0 || Entry(base.coming, worker) != 0 ||
        base.Standing(kStandingWait).workersInGroups != 0)
        return false;
    const GAME_OBJECT* first = base.staticObjects.At(0);
    const int32_t layer = first != nullptr ? first->layer : base.layer;
    // True here as well: without a valid layer there is no worker list to draw from, and the
    // planner stops for this base.
    if (layer < 0 || layer >= kLayerSlots) return true;
    OBJECT_LIST& list = PLAYERS[base.player].objectLists[static_cast<size_t>(layer)][kWorkerList];
    int32_t need = 1;
    // The list may change while its units are taken in: walk a copy.
    std::vector<GAME_OBJECT*> workers(list.items.get(), list.items.get() + std::clamp(list.count, 0, list.capacity));
    for (GAME_OBJECT* unit : workers) {
        // A worker busy with anything but a stand is left to its work.
        if (unit == nullptr || !unit->inUse || unit->GetCurrentCommand().code != kStandCode) continue;
        // The old command and base are cleared before AddUnit, so the unit is placed afresh like
        // one that belongs nowhere. The loop takes in each standing worker it meets; need merely
        // records whether there was one.
        unit->aiCommand = -1;
        SetBaseIndex(*unit, -1);
        intellect.AddUnit(*unit, 0);
        unit->settleFlags[0] = unit->settleFlags[1] = 1;
        IssueIntellectOrder(*unit, intellect);
        --need;
    }
    // Nobody was standing, so one random worker of the list is tried. It goes to this base through
    // an Attach command if it belongs to a Wait command and is not of this base already. A failed
    // draw is not repeated in this call.
    if (need > 0 && !workers.empty()) {
        GAME_OBJECT* unit = workers[static_cast<size_t>(SimRandom(static_cast<int32_t>(workers.size()) - 1, 0))];
        const IntellectCommand* command = unit != nullptr && unit->inUse ? intellect.FindUnitCommand(*unit) : nullptr;
        const bool waits = command != nullptr && command->typeId == kIntellectWait;
        if (waits && BaseIndexOf(*unit) != base.index) {
            const int32_t slot = NewAttachTo(intellect, base.index);
            if (slot != -1) HandTo(intellect, *unit, slot);
        }
    }
    // Ends the planner even when no worker was found, so a base without workers does not go on to
    // give units away.
    return true;
}

// Sums wanted minus present workers over the groups that have a store. A group with too many
// lowers the sum: 8 wanted with 5 present and 8 wanted with 10 present give 3 - 2 = 1.
int32_t GroupShortfall(const INTELLECT_BASE& base) {
    int32_t missing = 0;
    for (int32_t g = 0; g < base.groups.count; ++g) {
        const INTELLECT_GROUP* group = base.groups.At(g);
        if (group != nullptr && group->leader.Get() != nullptr) missing += group->wantedWorkers - group->workers;
    }
    return missing;
}

void MoveSurplusWorkers(INTELLECT_BASE& base, Intellect& intellect) {
    int32_t free_workers = 0;
    ForEachPoolObject([&](GAME_OBJECT& object) {
        // Free means a worker of this base that is in no group.
        if (IsLiveObject(&object) && IsMine(object, base) && object.type != nullptr && IsWorkerType(*object.type) &&
            GroupIndexOf(object) == -1)
            ++free_workers;
        return false;
    });
    const int32_t race = PLAYERS[base.player].race;
    // Race 1 goes on from 7 free workers, the other races from 4.
    if (free_workers <= (race == 1 ? 6 : 3)) return;
    // Finds the present base with the largest shortfall. On a tie the lower index wins, because a
    // later base has to exceed the best so far.
    int32_t needy = -1, most = 0;
    for (int32_t i = 0; i < intellect.bases.count; ++i) {
        const INTELLECT_BASE* other = intellect.Base(i);
        if (other == nullptr || other == &base || !other->present) continue;
        const int32_t missing = GroupShortfall(*other);
        if (missing > most) {
            most = missing;
            needy = i;
        }
    }
    // A shortfall of 4 or less is not worth a transfer; from 5 on, all workers sent share one
    // Attach command.
    if (needy != -1 && most > 4) {
        const int32_t slot = NewAttachTo(intellect, needy);
        if (slot == -1) return;
        int32_t left = free_workers;
        ForEachPoolObject([&](GAME_OBJECT& object) {
            if (left <= 0) return true;
            if (IsLiveObject(&object) && IsMine(object, base) && object.type != nullptr && IsWorkerType(*object.type)) {
                HandTo(intellect, object, slot);
                --left;
            }
            return false;
        });
        return;
    }
    // No base needs the workers enough, so the wait before the next store plan is cut to 0,
    // provided a store can be made and no store site is already flagged.
    const int32_t store = RaceListsOf(race).store;
    if (store >= 0 && intellect.typeAvailable[static_cast<size_t>(store)] != 0 && intellect.storeSiteFlag == 0)
        intellect.storePlanDelay = 0;
    // Race 1 also sends up to five of the base's workers out as scouts.
    if (race != 1) return;
    std::vector<GAME_OBJECT*> scouts;
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (IsLiveObject(&object) && IsMine(object, base) && object.type != nullptr && IsWorkerType(*object.type))
            scouts.push_back(&object);
        return static_cast<int32_t>(scouts.size()) >= kScoutsAtMost;
    });
    // The scouts are gathered first and started afterwards, so the new Spy commands are not made
    // in the middle of the pool walk.
    for (GAME_OBJECT* scout : scouts) intellect.StartSpy(*scout);
}

// A type that makes combat units.
bool MakesCombatUnits(int32_t type) {
    const OBJECT_TYPE_LIST* types = CurrentTypeList();
    if (types == nullptr || type < 0) return false;
    // Takes the smaller of the stated count and the entries really held, so the loop cannot run
    // past the list.
    const int32_t count = std::min<int32_t>(types->typeCount, static_cast<int32_t>(types->types.size()));
    for (int32_t t = 0; t < count; ++t) {
        const OBJECT_TYPE& made = types->types[static_cast<size_t>(t)];
        if (made.producerType == type && IsCombatUnitType(made)) return true;
    }
    return false;
}

// A base that makes no fighters asks another base for some when its guard is short. A base that
// does make them instead looks for a unit with flag A when none is waiting in it.
void BalanceFighters(INTELLECT_BASE& base, Intellect& intellect) {
    bool producing = false;
    for (int32_t i = 0; i < base.staticObjects.count && !producing; ++i)
        if (const GAME_OBJECT* o = base.staticObjects.At(i)) producing = MakesCombatUnits(o->typeIndex);
    const IntellectCommand& wait = base.Standing(kStandingWait);
    if (!producing) {
        // Waiting fighters and guards count together here, while GuardRefill counts guards alone.
        if (wait.combatUnits + base.Standing(kStandingGuard).combatUnits >= WantedGuards(base)) return;
        int32_t giver = -1, best = 0;
        bool found = false;
        for (int32_t i = 0; i < intellect.bases.count; ++i) {
            const INTELLECT_BASE* other = intellect.Base(i);
            // A base under alarm keeps its fighters.
            if (other == nullptr || other == &base || other->alarmCountdown != 0) continue;
            // With 7 waiting, 5 guards and 6 wanted, the surplus is 7 - 6 + 5 = 6.
            const int32_t surplus = other->Standing(kStandingWait).combatUnits - WantedGuards(*other) +
                                    other->Standing(kStandingGuard).combatUnits;
            if (!found || surplus > best) {
                found = true;
                best = surplus;
                giver = i;
            }
        }
        if (giver == -1 || best <= 0) return;
        // Ground units and the other fighters travel in separate commands, and nobody leaves
        // unless both could be made.
        const int32_t ground = NewAttachTo(intellect, base.index);
        const int32_t others = NewAttachTo(intellect, base.index);
        if (ground == -1 || others == -1) return;
        const INTELLECT_BASE& from = *intellect.Base(giver);
        // The surplus serves to choose the giver, not to limit the transfer: its waiting fighters
        // all go and its guards stay behind.
        ForEachPoolObject([&](GAME_OBJECT& object) {
            if (IsLiveObject(&object) && IsMine(object, from) && object.aiCommand == kStandingWait &&
                object.type != nullptr && IsCombatType(*object.type))
                HandTo(intellect, object, object.type->moveClass == kGroundMoveClass ? ground : others);
            return false;
        });
        return;
    }
    if (wait.unitsWithFlagA != 0) return;
    for (int32_t i = 0; i < intellect.bases.count; ++i) {
        // A giver needs at least two such units waiting, so it keeps one. The loop does not stop
        // at the first giver: each base that qualifies may send one.
        const INTELLECT_BASE* other = intellect.Base(i);
        if (other == nullptr || other == &base || other->alarmCountdown != 0 ||
            other->Standing(kStandingWait).unitsWithFlagA <= 1)
            continue;
        // The unit has to be on the layer of this base, taken from its first building, or from the
        // base's own field while it has none listed.
        const GAME_OBJECT* first = base.staticObjects.At(0);
        const int32_t layer = first != nullptr ? first->layer : base.layer;
        ForEachPoolObject([&](GAME_OBJECT& object) {
            if (!IsLiveObject(&object) || !IsMine(object, *other) || object.layer != layer || object.type == nullptr ||
                !HasFlagA(*object.type))
                return false;
            const int32_t slot = NewAttachTo(intellect, base.index);
            if (slot != -1) HandTo(intellect, object, slot);
            // The walk ends at the first match, even when no slot was free for it.
            return true;
        });
    }
}

void BalancePlanner(INTELLECT_BASE& base) {
    Intellect* intellect = IntellectOf(base.player);
    if (intellect == nullptr) return;
    // When workers had to be called, the two planners that give units away or move fighters are
    // skipped until the next turn.
    if (CallWorkers(base, *intellect)) return;
    MoveSurplusWorkers(base, *intellect);
    BalanceFighters(base, *intellect);
}

// The first group without a store becomes a request for a store on its site.
void RequestLostStore(INTELLECT_BASE& base, Intellect& intellect) {
    // The underAttack flag also means "busy": besides an alarm, it is set by BaseAccounting when a
    // unit of the base is making a building, and below when a store is requested. While it is set
    // no lost store is asked for.
    if (base.underAttack || base.alarmCountdown != 0 || intellect.storeSiteFlag != 0) return;
    const int32_t store = RaceListsOf(PLAYERS[base.player].race).store;
    // A store already on its way anywhere for this player holds the request back too, so lost
    // stores are replaced one after another.
    if (store < 0 || intellect.typeAvailable[static_cast<size_t>(store)] == 0 ||
        intellect.typeComing[static_cast<size_t>(store)] != 0 || !intellect.CanAffordStores())
        return;
    for (int32_t g = 0; g < base.groups.count; ++g) {
        INTELLECT_GROUP* group = base.groups.At(g);
        if (group == nullptr || group->leader.Get() != nullptr) continue;
        base.underAttack = 1;
        INTELLECT_REQUEST request = MakeRequest(100, store, base.index);
        request.x = group->x;
        request.y = group->y;
        INTELLECT_REQUEST_LIST.Append(request);
        // The site now lives in the request. Emptying the group's entry keeps the next round from
        // asking for the same site again; x and y had to be copied before this.
        base.groups.items[static_cast<size_t>(g)].reset();
        return;
    }
}

}  // namespace

// The standing commands and the type tables have to exist before BaseRoundStart runs, as it reads
// the commands' statistics and clears the tables.
INTELLECT_BASE::INTELLECT_BASE(int player_index) : player(player_index) {
    standing[kStandingWait] = std::make_unique<IntellectCommandWait>(-1);
    standing[kStandingBuilding] = std::make_unique<IntellectCommandBuilding>(-1);
    standing[kStandingGuard] = std::make_unique<IntellectCommandGuard>(-1);
    standing[kStandingOffer] = std::make_unique<IntellectCommandWait>(-1);
    for (auto& command : standing) command->owner = player;
    const size_t types = TypeCount();
    // The four tables are indexed by object type and sized by the type list current at this
    // moment.
    requirements.assign(types, 0);
    available.assign(types, 0);
    owned.assign(types, 0);
    coming.assign(types, 0);
    BaseRoundStart(*this);
    // Set after BaseRoundStart, which writes the box itself. Until a round start finds buildings,
    // these wide values stand for "no box yet"; BaseStandingOrder recognises them by the low edge.
    boxMinX = -1000;
    boxMaxX = 1000;
    boxMinY = -1000;
    boxMaxY = 1000;
}

// The cast holds because the constructor puts a Wait command in this place.
IntellectCommandWait& INTELLECT_BASE::WaitCommand() const {
    return static_cast<IntellectCommandWait&>(*standing[kStandingWait]);
}

// The index Put returns is stored in the base, because units name their base by that number and
// IsMine compares the two.
int32_t AddIntellectBase(BASE_LIST& list, int player, int layer) {
    auto base = std::make_unique<INTELLECT_BASE>(player);
    INTELLECT_BASE& made = *base;
    const int32_t index = list.Put(std::move(base));
    made.index = index;
    made.scanCounter = 0;
    made.layer = layer;
    return index;
}

void RemoveIntellectBase(BASE_LIST& list, int32_t index, int player, int32_t receiving) {
    if (list.At(index) == nullptr) return;
    if (Intellect* intellect = IntellectOf(player)) {
        // A pending request that names the base, as either of its two bases, is dropped, since the
        // index may later belong to another base.
        INTELLECT_REQUEST& pending = intellect->pendingRequest;
        if (pending.base == index || pending.secondBase == index) pending = INTELLECT_REQUEST{};
    }
    // Indices of other bases must not move, so the entry is only emptied, and the count shrinks
    // just over empty entries at the end. Of bases 0, 1 and 2, removing 1 leaves the count at 3;
    // removing 2 afterwards brings it to 1.
    list.items[static_cast<size_t>(index)].reset();
    while (list.count > 0 && !list.items[static_cast<size_t>(list.count - 1)]) --list.count;
    // A receiving base that is gone takes nobody in.
    if (list.At(receiving) == nullptr) receiving = -1;
    INTELLECT_BASE* into = list.At(receiving);
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (!IsLiveObject(&object) || object.owner != player || BaseIndexOf(object) != index) return false;
        // The group index counted within the removed base and would point at a stranger's group in
        // the receiving one. It is cleared before CreateGroup makes a new group for a store.
        SetGroupIndex(object, -1);
        SetBaseIndex(object, receiving);
        if (into != nullptr) {
            if (object.type != nullptr && HasStoreFlags(*object.type)) CreateGroup(*into, object);
            AssignStandingAICommand(object);
        } else if (object.aiCommand < kFirstDynamicSlot) {
            // Slots 0-3 stand for places within a base and mean nothing without one. Units in
            // dynamic commands, from slot 4 on, keep theirs.
            object.aiCommand = -1;
        }
        return false;
    });
}

// Closes the last round and opens the next. The alarm test and the box use the standing commands'
// statistics of the round just ended, so both have to come before the reset near the end.
void BaseRoundStart(INTELLECT_BASE& base) {
    const IntellectCommand& wait = base.Standing(kStandingWait);
    const IntellectCommand& guard = base.Standing(kStandingGuard);
    base.freeWorkers = wait.workersOutsideGroups > 0 ? 1 : 0;
    // The finished list becomes the previous one without copying, and the new list starts empty.
    // Code that needs a complete list of buildings reads the previous one.
    std::swap(base.staticObjects, base.previousStaticObjects);
    base.staticObjects.count = 0;

    const int32_t wait_workers = wait.workersInGroups + wait.workersOutsideGroups;
    // Three states: in the cooldown nothing is checked, under alarm the losses are measured, and
    // in calm the references follow the present counts.
    if (base.alarmCooldown != 0) {
        --base.alarmCooldown;
    } else if (base.alarmCountdown != 0) {
        // One building lost is enough, but workers have to fall by more than three: from 10, 7
        // remaining do not raise the call (7 + 3 = 10), while 6 do.
        bool raise = base.previousStaticObjects.count < base.referenceBuildings || wait_workers + 3 < base.referenceWorkers;
        if (!raise) {
            if (base.alarmWait != 0) {
                // Airborne fighters at home stop the countdown. If an attacker is still found
                // below, it starts again from 5, so it does not run out while they are there.
                if (wait.airborneCombat != 0 || guard.airborneCombat != 0) {
                    base.alarmWait = 0;
                } else {
                    raise = base.alarmWait == 1;
                    --base.alarmWait;
                }
            }
            if (!raise && base.alarmWait == 0 && BaseAttacker(base) != nullptr) base.alarmWait = kAlarmWait;
        }
        // The call puts this base's index into each Intellect's entry for the player, the player's
        // own included. The references then drop to the present counts, so a second call after the
        // cooldown needs new losses.
        if (raise) {
            base.alarmCooldown = kAlarmCooldown;
            for (int p = 0; p < kPlayerCount; ++p)
                if (Intellect* other = IntellectOf(p))
                    if (base.player >= 0 && base.player < kPlayerCount)
                        other->helpCalls[static_cast<size_t>(base.player)] = base.index;
            base.referenceBuildings = base.previousStaticObjects.count;
            base.referenceWorkers = wait_workers;
        }
    } else {
        // In calm the references are refreshed at each round start, so an alarm measures its
        // losses from the last calm round.
        base.alarmWait = 0;
        base.referenceBuildings = base.previousStaticObjects.count;
        base.referenceWorkers = wait_workers;
    }

    const IntellectCommand& building = base.Standing(kStandingBuilding);
    base.boxMinX = building.boxMinX;
    base.boxMaxX = building.boxMaxX;
    base.boxMinY = building.boxMinY;
    base.boxMaxY = building.boxMaxY;
    const GAME_OBJECT* first = base.previousStaticObjects.At(0);
    if (base.boxMinX == kEmptyBoxLow) {
        // With neither a box nor a listed building the function ends here, and the flag, tables
        // and statistics below are not reset.
        if (base.previousStaticObjects.count == 0) return;
        if (first != nullptr && first->type != nullptr) {
            // The building command gave no box, so the footprint of the first listed building
            // serves as one.
            base.boxMinX = first->cellX;
            base.boxMaxX = first->cellX + first->type->footprintWidth;
            base.boxMinY = first->cellY;
            base.boxMaxY = first->cellY + first->type->footprintHeight;
        }
    }
    if (first != nullptr) {
        if (const MapGrid* map = AiMapOfLayer(first->layer)) {
            // On a map of 200 rows a box from 12 to 18 becomes 2 to 28, and one from 4 to 9
            // becomes 0 to 19. The x side is limited by the rows, the y side by the columns.
            if (base.boxMaxX - base.boxMinX < kNarrowBox) {
                base.boxMinX = std::max(base.boxMinX - kBoxMargin, 0);
                base.boxMaxX = std::min(base.boxMaxX + kBoxMargin, map->rows() - 1);
            }
            if (base.boxMaxY - base.boxMinY < kNarrowBox) {
                base.boxMinY = std::max(base.boxMinY - kBoxMargin, 0);
                base.boxMaxY = std::min(base.boxMaxY + kBoxMargin, map->cols() - 1);
            }
        }
    }

    base.underAttack = base.alarmCountdown != 0 ? 1 : 0;
    // The tables are counted afresh each round: BaseAccounting fills three of them unit by unit,
    // then BaseAvailability derives the fourth.
    std::fill(base.requirements.begin(), base.requirements.end(), 0);
    std::fill(base.available.begin(), base.available.end(), 0);
    std::fill(base.owned.begin(), base.owned.end(), 0);
    std::fill(base.coming.begin(), base.coming.end(), 0);
    for (auto& command : base.standing) command->ResetStatistics();
    // Group workers are recounted by BaseAccounting as well; the groups themselves live on.
    for (int32_t g = 0; g < base.groups.count; ++g)
        if (INTELLECT_GROUP* group = base.groups.At(g)) group->workers = 0;
}

// Picks one of the live objects that last struck the buildings of the previous list; null when
// there is none. One that struck three buildings is entered three times and so is three times as
// likely to be drawn.
GAME_OBJECT* BaseAttacker(const INTELLECT_BASE& base) {
    GAME_OBJECT* attackers[kBaseStaticCapacity] = {};
    int32_t n = 0;
    const int viewer = base.player;
    for (int32_t i = 0; i < base.previousStaticObjects.count; ++i) {
        const GAME_OBJECT* o = base.previousStaticObjects.At(i);
        if (o == nullptr || !IsLiveObject(o)) continue;
        GAME_OBJECT* attacker = o->lastHostile;
        if (!IsLiveObject(attacker) || viewer < 0 || viewer >= kPlayerCount) continue;
        // An attacker without a link for the base's player is passed over.
        if (attacker->playerLinks[static_cast<size_t>(viewer)] == nullptr) continue;
        attackers[n++] = attacker;
    }
    // With no candidates no random number is drawn.
    return n == 0 ? nullptr : attackers[SimRandom(n - 1, 0)];
}

// Counts how many of the classes 0, 1, 3 and 4 the base owns, from 0 to 4. Several buildings of
// one class count once, and class 2 is left out.
int32_t BuildingKinds(const INTELLECT_BASE& base) {
    bool has[5] = {};
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(base.owned.size()), static_cast<int32_t>(TypeCount()));
    for (int32_t t = 0; t < count; ++t) {
        if (base.owned[static_cast<size_t>(t)] == 0) continue;
        const int32_t cls = AiClass(*TypeAt(t));
        if (cls == 0 || cls == 1 || cls == 3 || cls == 4) has[cls] = true;
    }
    return has[0] + has[1] + has[3] + has[4];
}

// Up to two kinds give the minimum of 5, three kinds give 6 and four give 8.
int32_t WantedGuards(const INTELLECT_BASE& base) { return std::max(2 * BuildingKinds(base), 5); }

// Lends the main object to the base for the length of this call, to see whether a command takes
// it. Whichever branch is taken, it leaves with no base and no command.
void BaseMainObjectOffer(INTELLECT_BASE& base, GAME_OBJECT& main_object) {
    Intellect* intellect = IntellectOf(base.player);
    if (intellect == nullptr) return;
    SetBaseIndex(main_object, base.index);
    main_object.aiCommand = kStandingOffer;
    intellect->offeredMainObject = &main_object;
    intellect->AddUnit(main_object, 0);
    // Another command than the offer's means that the main object was given a task.
    if (main_object.aiCommand != kStandingOffer) {
        auto& offer = static_cast<IntellectCommandWait&>(base.Standing(kStandingOffer));
        if (base.alarmCountdown != 0) {
            offer.targetSlots[0] = -1;
        } else {
            RunCommandsTick(main_object);
            // The command is noted as the offer's target if the main object still has it after the
            // tick.
            if (main_object.aiCommand != kStandingOffer) offer.targetSlots[0] = main_object.aiCommand;
            QUEUED_COMMAND stand;
            // A default order replaces whatever the tick gave, so the trial leaves the main object
            // with no order of its own to carry out.
            IssueCommand(kIssueReplace, kOriginSimulation, main_object, stand, kNoAbilityItem);
        }
    }
    intellect->offeredMainObject = nullptr;
    SetBaseIndex(main_object, -1);
    main_object.aiCommand = -1;
}

// Marks the types the base can make now. It relies on the requirements table, so the units of the
// round have to be accounted first.
void BaseAvailability(INTELLECT_BASE& base) {
    const OBJECT_TYPE_LIST* types = CurrentTypeList();
    if (types == nullptr) return;
    const PLAYER_STATE& record = PLAYERS[base.player];
    const GAME_OBJECT* main_object = IsLiveObject(record.mainObject) ? record.mainObject : nullptr;
    const int32_t main_type = main_object != nullptr ? main_object->typeIndex : -1;
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(base.available.size()), types->typeCount);
    for (int32_t t = 0; t < count; ++t) {
        const OBJECT_TYPE& type = types->types[static_cast<size_t>(t)];
        if (!IsBuildableType(type)) continue;
        const int32_t requirement = RequirementOf(type);
        // What the main object makes needs only the main object.
        const bool by_main = requirement >= 0 && requirement == main_type;
        // The requirement has to be among the finished, undamaged objects of the base, unless the
        // main object is what fulfils it.
        if (!by_main && Entry(base.requirements, requirement) == 0) continue;
        if (IsTypeAvailable(t, base.player)) base.available[static_cast<size_t>(t)] = 1;
    }
    // The main object's type is taken out of the tables, so it does not count as a possession of
    // the base. This comes after the loop, which still reads the requirements.
    if (main_type >= 0 && main_type < static_cast<int32_t>(base.owned.size())) {
        base.requirements[static_cast<size_t>(main_type)] = 0;
        base.owned[static_cast<size_t>(main_type)] = 0;
    }
}

void BaseAccounting(INTELLECT_BASE& base, GAME_OBJECT& unit) {
    if (unit.type == nullptr) return;
    const OBJECT_TYPE& type = *unit.type;
    // Full hit points are needed as well as full building points: a building at 399 of 400 drops
    // out of the requirements until it is repaired, and what depends on it is unavailable
    // meanwhile.
    if (unit.hitPoints >= unit.maxHitPoints && unit.builtPoints >= unit.maxHitPoints && !IsCarried(unit) &&
        IsBuildableType(type)) {
        Raise(base.requirements, unit.typeIndex);
        if (HasStoreFlags(type) && GroupIndexOf(unit) == -1) {
            // The store takes over the site of a store that stood on its cell, or heads a new group.
            int32_t site = -1;
            for (int32_t g = 0; g < base.groups.count && site == -1; ++g) {
                const INTELLECT_GROUP* group = base.groups.At(g);
                if (group != nullptr && group->leader.Get() == nullptr && group->x == unit.cellX &&
                    group->y == unit.cellY && group->layer == unit.layer)
                    site = g;
            }
            if (site != -1) {
                INTELLECT_GROUP& group = *base.groups.At(site);
                // Reusing the old entry keeps the group index of workers still assigned to the
                // site valid.
                group.leader.Set(&unit);
                SetGroupIndex(unit, site);
                DrawDeliveryCountdown(unit);
            } else {
                CreateGroup(base, unit);
            }
        }
    }
    // Unlike the requirements, this also counts unfinished, damaged and carried units.
    Raise(base.owned, unit.typeIndex);
    const QUEUED_COMMAND& current = unit.GetCurrentCommand();
    // Something in production counts as owned and as coming: making one of type 12 adds 1 to both
    // entries of type 12, on top of the maker's own entry.
    if (current.code == 1 && current.type_index != kNoTypeIndex) {
        Raise(base.owned, current.type_index);
        Raise(base.coming, current.type_index);
        // A building in production marks the base busy for this round, which holds
        // RequestLostStore back.
        if (const OBJECT_TYPE* produced = TypeAt(current.type_index); produced != nullptr && IsStaticType(*produced))
            base.underAttack = 1;
    }
    if (IsWorkerType(type) && !IsStaticType(type)) {
        INTELLECT_GROUP* group = base.groups.At(GroupIndexOf(unit));
        if (group == nullptr) return;
        ++group->workers;
        const GAME_OBJECT* leader = group->leader.Get();
        // The survey radius can grow no further, or there is no cell or live store to measure
        // from, so just the worker count was updated.
        if (unit.storeX == kNoCell || unit.storeY == kNoCell || leader == nullptr || !IsLiveObject(leader) ||
            leader->type == nullptr || group->surveyRadius >= kMaxSurveyRadius)
            return;
        int32_t d = ChebyshevDistanceToBox(unit.storeX, unit.storeY, leader->cellX,
                                           leader->cellX + leader->type->footprintWidth, leader->cellY,
                                           leader->cellY + leader->type->footprintHeight);
        // More than 60 cells is taken as not belonging to this store and becomes 0, which cannot
        // enlarge the radius. Smaller distances are cut to the maximum.
        if (d > 60) d = 0;
        else if (d > kMaxSurveyRadius) d = kMaxSurveyRadius;
        // The radius never shrinks here; when it grows, a new survey of the group is asked for.
        if (d > group->surveyRadius) {
            group->surveyRadius = d;
            group->resurvey = 1;
        }
    }
}

// Calls an attacking unit back once it is more than 20 cells outside the base box, with a move to
// a random spot near the buildings. If no spot is found or the unit cannot be placed there, it
// gets no order.
void BaseCallBack(GAME_OBJECT& unit, INTELLECT_BASE& base) {
    if (unit.GetCurrentCommand().code != kAttackCode || base.previousStaticObjects.count == 0) return;
    if (ChebyshevDistanceToBox(unit.cellX, unit.cellY, base.boxMinX, base.boxMaxX, base.boxMinY, base.boxMaxY) <=
        kCallBackDistance)
        return;
    const MapGrid* map = AiMapOfLayer(unit.layer);
    int32_t x = 0, y = 0;
    if (map == nullptr || !PickRandomSpotNearBuildings(*map, base.previousStaticObjects, x, y, false)) return;
    // Copies go into the test, so the move below uses the spot as it was picked.
    int32_t row = x, column = y;
    if (TestPlacement(*map, row, column, unit.typeIndex, unit.owner, false, false, -1) == kPlaceRefused) return;
    QUEUED_COMMAND move;
    move.code = kMoveCode;
    move.x = x;
    move.y = y;
    IssueAiCommand(kIssueBottom, kOriginSimulation, unit, move);
}

// Gives an idle unit an attack move within the base, or leaves the order untouched when the unit
// is to stay. Flyers other than transports draw a new spot at each call; the others stay until
// their patrol countdown runs out or their place is unsuitable.
void BaseStandingOrder(INTELLECT_BASE& base, int variant, QUEUED_COMMAND& order, GAME_OBJECT& unit) {
    const int32_t code = unit.GetCurrentCommand().code;
    // A unit already on its way is not redirected, and under alarm the base hands out no patrols.
    if (code == kAttackMoveCode || code == kMoveCode || base.alarmCountdown != 0 || unit.type == nullptr) return;
    const int32_t lx = base.boxMinX - kStandingMargin, hx = base.boxMaxX + kStandingMargin;
    const int32_t ly = base.boxMinY - kStandingMargin, hy = base.boxMaxY + kStandingMargin;
    // Every idle unit asks every tick: the unit that stays where it is answers first.
    const bool flies = unit.type->moveClass == kAirMoveClass && !IsTransportType(*unit.type);
    if (!flies) {
        int32_t& patrol = PatrolCountdown(unit);
        // Gives the same result as the longer way below, without fetching the map. Countdowns of 1
        // and less have to go that way, because a new one is drawn there.
        if (patrol > 1 && unit.cellX >= lx && unit.cellX <= hx && unit.cellY >= ly && unit.cellY <= hy &&
            IsFootprintClear(unit.cellY, unit, unit.cellX, variant != 0)) {
            --patrol;
            return;
        }
    }
    const MapGrid* map = AiMapOfLayer(unit.layer);
    if (map == nullptr) return;
    auto attack_move = [&](int32_t x, int32_t y) {
        order.code = kAttackMoveCode;
        order.type_index = kNoTypeIndex;
        order.target = nullptr;
        order.x = x;
        order.y = y;
    };
    auto placeable = [&](int32_t x, int32_t y) {
        int32_t row = x, column = y;
        return TestPlacement(*map, row, column, unit.typeIndex, unit.owner, false, false, -1) != kPlaceRefused;
    };
    if (flies) {
        // The box of a new base starts at -1000, so the low edge is -1010 here and no spot is
        // drawn. A real box begins at 0 or above, giving -10 at the lowest.
        if (lx < -100) return;
        const int32_t x = SimRandom(hx, lx);
        const int32_t y = SimRandom(hy, ly);
        if (placeable(x, y)) attack_move(x, y);
        return;
    }
    int32_t& patrol = PatrolCountdown(unit);
    bool drawn = false;
    // A countdown that has run out sends the unit off even from a good place: drawn skips the test
    // below that would let it stay.
    if (patrol <= 0) {
        patrol = SimRandom(80, 10);
        drawn = true;
    }
    --patrol;
    const bool inside = unit.cellX >= lx && unit.cellX <= hx && unit.cellY >= ly && unit.cellY <= hy;
    if (!drawn && inside && IsFootprintClear(unit.cellY, unit, unit.cellX, variant != 0)) return;
    for (int32_t attempt = 0; attempt < kSpotTries; ++attempt) {
        int32_t x = 0, y = 0;
        if (!PickRandomSpotNearBuildings(*map, base.previousStaticObjects, x, y, false)) continue;
        if (!placeable(x, y) || !IsFootprintClear(y, unit, x, variant != 0)) continue;
        attack_move(x, y);
        // After a move the pause is drawn again from a wider range, up to 120. If all three tries
        // fail, the countdown stays as it is and no order is given.
        patrol = SimRandom(120, 10);
        return;
    }
}

// Sends the waiting and guarding fighters of this base to protect base b of player k, which may be
// this very base. Flyers share one Protect command; ground units are spread over as many as their
// transport loads need.
void BaseDefence(INTELLECT_BASE& base, int k, int32_t b) {
    Intellect* intellect = IntellectOf(base.player);
    Intellect* helped = IntellectOf(k);
    if (intellect == nullptr || helped == nullptr || helped->Base(b) == nullptr) return;
    GAME_OBJECT* guarded = helped->Base(b)->previousStaticObjects.At(0);
    const int32_t transport = RaceListsOf(PLAYERS[base.player].race).airTransport;
    const OBJECT_TYPE* transport_type = TypeAt(transport);
    // The load of one air transport of the race limits each ground command; without such a type it
    // is 0.
    const int32_t load = transport_type != nullptr ? CarrierCapacity(*transport_type, base.player) : 0;
    auto protect = [&](uint8_t flag) -> IntellectCommandProtect* {
        const int32_t slot = intellect->NewCommand(kIntellectProtect);
        if (slot == -1) return nullptr;
        auto& command = static_cast<IntellectCommandProtect&>(*intellect->Command(slot));
        command.protectFlag = flag;
        command.protectedPlayer = k;
        command.protectedBase = b;
        command.closeApproach = 1;
        command.targetX = command.targetY = -1;
        command.targetObject = guarded;
        command.targetBase = -1;
        if (flag == 0) command.capacity = load;
        return &command;
    };
    // Both commands have to exist before any unit is moved, so a nearly full table leaves the
    // fighters where they are.
    IntellectCommandProtect* air = protect(1);
    IntellectCommandProtect* ground = air != nullptr ? protect(0) : nullptr;
    if (ground == nullptr) return;
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (!IsLiveObject(&object) || !IsMine(object, base) || object.type == nullptr || !IsCombatType(*object.type))
            return false;
        const IntellectCommand* command = intellect->FindUnitCommand(object);
        // Units in other commands are already engaged and are not pulled out.
        if (command == nullptr || (command->typeId != kIntellectWait && command->typeId != kIntellectGuard)) return false;
        if (object.type->moveClass == kAirMoveClass) {
            HandTo(*intellect, object, air->slot);
            return false;
        }
        const int32_t population = TypePopulation(*object.type);
        // A controllable unit with no population still takes up room in a transport and is counted
        // as 2.
        const int32_t cost = population == 0 && IsControllableType(object.type) ? 2 : population;
        // With a load of 10 and three units of 4, the first two leave 6 and then 2; the third does
        // not fit and opens a new command, which is left with 6.
        if (cost > ground->capacity) {
            IntellectCommandProtect* next = protect(0);
            // No slot is left: the walk ends and the remaining units stay with the base.
            if (next == nullptr) return true;
            ground = next;
        }
        ground->capacity -= cost;
        HandTo(*intellect, object, ground->slot);
        return false;
    });
}

// Runs the base's part of a think round. It returns false, before anything is changed, when the
// building command counts no units.
bool BaseUpdate(INTELLECT_BASE& base) {
    if (base.Standing(kStandingBuilding).units == 0) return false;
    const IntellectCommand& wait = base.Standing(kStandingWait);
    const IntellectCommand& guard = base.Standing(kStandingGuard);
    if (base.alarmCountdown != 0) {
        --base.alarmCountdown;
        // At least three fighters are needed to form a defence. Those handed over leave the base,
        // so a later round of the same alarm does not send them again.
        if (CombatOf(wait) + CombatOf(guard) >= 3) BaseDefence(base, base.player, base.index);
    }
    ++base.scanCounter;
    for (auto& command : base.standing) IntellectCommand::RunThink(*command);
    const int32_t c = base.roundCounter;
    // Round 0 and each 60th refill the guard, each 100th balances. Where both fall together, as in
    // round 300, only the refill takes place.
    if (c % kGuardRefillEvery == 0)
        GuardRefill(base);
    else if (c % kBalanceEvery == 0)
        BalancePlanner(base);
    base.roundCounter = c + 1;
    for (int32_t g = 0; g < base.groups.count; ++g) UpdateGroup(base, g);
    if (Intellect* intellect = IntellectOf(base.player)) RequestLostStore(base, *intellect);
    return true;
}

// An n of -1 never equals the running count, so the search goes through the whole list and returns
// the number of matches.
int32_t CountBasesForType(const BASE_LIST& list, int32_t type) { return NthBaseForType(list, type, -1); }

// Finds the n-th base, counted from 0, that can make the type and has no alarm. If bases 0, 2 and
// 3 qualify, n = 1 gives index 2 and n = 3 gives -1. A type outside the table matches no base.
int32_t NthBaseForType(const BASE_LIST& list, int32_t type, int32_t n) {
    int32_t seen = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const INTELLECT_BASE* base = list.At(i);
        if (base == nullptr || base->alarmCountdown != 0 || type < 0 ||
            type >= static_cast<int32_t>(base->available.size()) || base->available[static_cast<size_t>(type)] == 0)
            continue;
        if (seen == n) return i;
        ++seen;
    }
    return n < 0 ? seen : -1;
}

}  // namespace kl::ai
