// The stores' groups (their workers, the survey of the resources around each store and the
// store's delivery countdown), the race lists the planners read, and the base production
// planner that asks for towers, outposts, the first race's main factory, units and research.
#include <algorithm>

#include "ai/ai_objects.h"
#include "ai/intellect.h"
#include "ai/intellect_base.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "data/object_type_link.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "map/route_planner.h"
#include "map/unit_route.h"
#include "sim/costs.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"
#include "sim/sim_random.h"

namespace kl::ai {

namespace {

// The command code a store must be carrying out before UpdateGroup surveys its surroundings or
// looks for workers.
constexpr int32_t kStandCode = 3;
constexpr int32_t kWorkerCap = 17;
constexpr int32_t kWorkerCapRaceOne = 32;
constexpr int32_t kRichTotal = 12000;
constexpr int32_t kRaceOne = 1;
constexpr int32_t kRaceTwo = 2;

// An index outside the table, -1 included, reads as a zero value. The planners rely on this to ask
// about types that may be -1, and it means that a nonzero answer also proves the index fits the
// table.
template <typename T>
T Entry(const std::vector<T>& table, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(index)] : T{};
}

// BaseIndexOf ties the object to this base and a group index of -1 means no group has claimed it
// yet. JoinFreeWorker ends that state; UpdateGroup and the Wait command's GiveOrder restore it
// when the store is gone.
bool IsFreeWorker(const GAME_OBJECT& object, const INTELLECT_BASE& base) {
    return IsLiveObject(&object) && object.owner == base.player && BaseIndexOf(object) == base.index &&
           object.type != nullptr && IsWorkerType(*object.type) && !IsStaticType(*object.type) &&
           GroupIndexOf(object) == -1;
}

// The worker the group takes: the first free one of the base, or (one time in five) one drawn
// among last round's count; a draw beyond what the pool holds takes nobody.
void JoinFreeWorker(INTELLECT_BASE& base, int32_t group) {
    // The draw among last round's count needs that count to be at least 1, which UpdateGroup
    // checks before calling. With 4 workers counted, skip is 0 to 3; a skip of 2 passes over two
    // free workers and takes the third.
    const int32_t d = SimRandom(100, 0);
    int32_t skip = 0;
    if (d > 80) skip = SimRandom(base.Standing(kStandingWait).workersOutsideGroups - 1, 0);
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (!IsFreeWorker(object, base)) return false;
        if (skip-- > 0) return false;
        SetGroupIndex(object, group);
        // Any store the worker was delivering to is forgotten here; the Wait command's GiveOrder
        // sets the new group's leader with the next gather order.
        object.storeObject = nullptr;
        return true;
    });
}

// Race two gets one extra worker only when the base has none at all. The other races want one
// loose worker plus one for every three static objects: 7 objects give 7 / 3 + 1 = 3, so with 1
// already outside the groups the answer is 2. The result can be negative, which callers read as no
// need.
int32_t ExtraWorkerNeed(const INTELLECT_BASE& base) {
    const IntellectCommand& wait = base.Standing(kStandingWait);
    if (PLAYERS[base.player].race == kRaceTwo) return wait.workersInGroups + wait.workersOutsideGroups == 0 ? 1 : 0;
    return base.previousStaticObjects.count / 3 + 1 - wait.workersOutsideGroups;
}

void RequestWorker(const INTELLECT_BASE& base, const INTELLECT_GROUP& group) {
    const int32_t race = PLAYERS[base.player].race;
    const int32_t worker = RaceListsOf(race).worker;
    if (worker < 0) return;
    // A group that already has 10 workers for race two, or 16 for the others, still asks but at
    // priority 50 instead of 90, so its request ranks below the planner's own 60 to 80.
    const bool many = race == kRaceTwo ? group.workers > 9 : group.workers > 15;
    INTELLECT_REQUEST_LIST.Append(MakeRequest(many ? 50 : 90, worker, base.index));
}

// The race's main factory type, with its upgrade once that is owned (Intellect::MainFactoryType).
int32_t MainFactoryType(Intellect& intellect, bool unreachable) {
    int32_t& field = unreachable ? intellect.airFactoryType : intellect.groundFactoryType;
    int32_t t = field;
    const OBJECT_TYPE* type = TypeAt(t);
    // The stored type moves one upgrade step per call, and only once the upgraded type is owned.
    // The new type is written back to the field, so later calls start from it. A field of -1 is
    // returned unchanged.
    if (type != nullptr && type->becomesType >= 0 && Entry(intellect.typeOwned, type->becomesType) > 0) {
        t = type->becomesType;
        field = t;
    }
    return t;
}

bool HasRichGroup(const INTELLECT_BASE& base) {
    for (int32_t g = 0; g < base.groups.count; ++g) {
        const INTELLECT_GROUP* group = base.groups.At(g);
        if (group != nullptr && group->leader.Get() != nullptr && group->rich) return true;
    }
    return false;
}

bool AvailableAt(const INTELLECT_BASE& base, int32_t type) { return Entry(base.available, type) != 0; }

void PlanTowers(INTELLECT_BASE& base, Intellect& intellect, const RACE_LISTS& lists) {
    if (!HasRichGroup(base)) return;
    // The wanted number of towers grows with the variety of buildings: 5 kinds give 5 towers in
    // stages 0 and 1, and 10 in the other stages.
    const int32_t m = intellect.productionStage == 0 || intellect.productionStage == 1 ? 1 : 2;
    const int32_t t = m * BuildingKinds(base);
    int32_t towers = 0;
    for (int32_t type = 0; type < TypeCount(); ++type)
        if (AiClass(*TypeAt(type)) == 5) towers += Entry(base.owned, type);
    // Both tests must hold, so a base with fewer than three towers keeps asking even when t is
    // smaller than that.
    if (towers >= t && towers >= 3) return;
    int32_t armed = 0;
    for (int32_t type : lists.armedTowers) {
        // Each armed type may reach 3, or t / 2 + 1 when that is more: with t = 10 a type counts
        // here until 6 of it are owned.
        const int32_t owned = Entry(base.owned, type);
        if (AvailableAt(base, type) && (owned < 3 || owned < t / 2 + 1)) ++armed;
    }
    int32_t garrison = 0;
    for (int32_t type : lists.garrisonTowers) {
        const OBJECT_TYPE* g = TypeAt(type);
        // One garrison tower of a type is requested at a time; while one is coming the type is
        // passed over here and again in the final pick.
        if (g == nullptr || !AvailableAt(base, type) || Entry(base.coming, type) != 0) continue;
        int32_t enterable = 0;
        for (int16_t e : g->unitNames.indexes) enterable += Entry(base.owned, e);
        int32_t room = 0;
        for (int32_t i = 0; i < base.staticObjects.count; ++i)
            if (const GAME_OBJECT* o = base.staticObjects.At(i); o != nullptr && o->typeIndex == type)
                room += CarrierCapacity(*g, base.player) - o->carriedLoad;
        // Another garrison tower is worthwhile when the units left without a place would fill at
        // least half of it. With a capacity of 10, 8 units and 2 free places leave 6, and 6 >= 5
        // counts. Otherwise the type's availability is cleared, which also keeps the final loop
        // from choosing it. The write needs no range check, since AvailableAt was nonzero for this
        // index.
        if (enterable - room >= CarrierCapacity(*g, base.player) / 2)
            ++garrison;
        else
            base.available[static_cast<size_t>(type)] = 0;
    }
    if (armed == 0 && garrison == 0) return;
    bool take_garrison = garrison > 0;
    // When both sorts of tower qualify, the draw splits evenly between them: 0 to 4 picks an armed
    // tower, 5 to 9 a garrison one.
    if (armed > 0 && garrison > 0) take_garrison = SimRandom(9, 0) > 4;
    const std::vector<int32_t>& list = take_garrison ? lists.garrisonTowers : lists.armedTowers;
    int32_t j = SimRandom((take_garrison ? garrison : armed) - 1, 0);
    for (int32_t type : list) {
        if (!AvailableAt(base, type) || (take_garrison && Entry(base.coming, type) != 0)) continue;
        if (j-- > 0) continue;
        INTELLECT_REQUEST_LIST.Append(MakeRequest(75, type, base.index));
        return;
    }
}

bool NeedsLacking(int32_t type, int player, const bool lacking[4]) {
    // With nothing lacking no type is held back, so the cost lookup is skipped.
    if (!lacking[0] && !lacking[1] && !lacking[2] && !lacking[3]) return false;
    const COST cost = CostOf(type, player);
    return (lacking[0] && cost.wood > 0) || (lacking[1] && cost.stone > 0) || (lacking[2] && cost.mineral1 > 0) ||
           (lacking[3] && cost.mineral2 > 0);
}

}  // namespace

namespace {

RACE_LISTS MakeRaceLists(const OBJECT_TYPE_LINKS* links, int32_t race) {
    RACE_LISTS lists;
    if (links == nullptr) return lists;
    if (race >= 0 && race < static_cast<int32_t>(links->races.size())) lists.worker = links->races[static_cast<size_t>(race)].firstUnit;
    const auto list = [&](RoleList role) -> const std::vector<int16_t>& {
        // The empty list is static because the lambda returns a reference, which must outlive the
        // call when the race has no list for the role.
        static const std::vector<int16_t> none;
        const std::vector<int16_t>* found = links->roles.List(race, role);
        return found != nullptr ? *found : none;
    };
    // The store is the first entry of the first of the three lists that isn't empty; once it is
    // set, the later lists are ignored.
    for (RoleList role : {kRoleSpecial0, kRoleSpecial1, kRoleSpecial2})
        if (lists.store < 0 && !list(role).empty()) lists.store = list(role).front();
    // Armed towers must be gathered first: a defence building counts as a garrison tower only if
    // it isn't already among them.
    for (int16_t t : list(kRoleStaticAttackers)) lists.armedTowers.push_back(t);
    for (int16_t t : list(kRoleDefenceBuildings))
        if (std::find(lists.armedTowers.begin(), lists.armedTowers.end(), t) == lists.armedTowers.end())
            lists.garrisonTowers.push_back(t);
    if (!list(kRoleFlyers).empty()) lists.airTransport = list(kRoleFlyers).front();
    return lists;
}

}  // namespace

const RACE_LISTS& RaceListsOf(int32_t race) {
    static const OBJECT_TYPE_LINKS* made_from = nullptr;
    static int32_t made_races = 0;
    static std::vector<RACE_LISTS> made;
    static const RACE_LISTS none;
    const OBJECT_TYPE_LINKS* links = GetGameResources().typeLinks.get();
    if (links == nullptr) return none;
    const int32_t races = static_cast<int32_t>(links->races.size());
    // The lists are built once and kept until the links object or its number of races changes.
    // Rebuilding clears the vector, so a reference returned earlier must not be held across a
    // change of the game resources.
    if (links != made_from || races != made_races) {
        made.clear();
        for (int32_t r = 0; r < races; ++r) made.push_back(MakeRaceLists(links, r));
        made_from = links;
        made_races = races;
    }
    return race >= 0 && race < races ? made[static_cast<size_t>(race)] : none;
}

int32_t CreateGroup(INTELLECT_BASE& base, GAME_OBJECT& store) {
    auto group = std::make_unique<INTELLECT_GROUP>();
    group->leader.Set(&store);
    group->x = store.cellX;
    group->y = store.cellY;
    group->layer = store.layer;
    const int32_t index = base.groups.Put(std::move(group));
    // The store carries the index of its own group, the same mark its workers get. The index
    // exists only after Put, so this has to follow it.
    SetGroupIndex(store, index);
    DrawDeliveryCountdown(store);
    return index;
}

void DrawDeliveryCountdown(GAME_OBJECT& store) {
    const int32_t race = store.owner < kPlayerCount ? PLAYERS[store.owner].race : 0;
    const COST cost = CostOf(RaceListsOf(race).store, store.owner);
    // The countdown scales with the price of the race's store, mineral2 counting double. A cost of
    // 100 wood, 50 stone and 10 mineral2 gives c = 170 and a draw between 2040 and 2720. From c =
    // 4096 the upper bound passes 65535 and the clamp takes effect.
    const int32_t c = cost.wood + cost.stone + cost.mineral1 + 2 * cost.mineral2;
    // The countdown is a 16-bit word of the object.
    DeliveryCountdown(store) = std::clamp(SimRandom(16 * c, 12 * c), 0, 0xFFFF);
}

void SurveyGroup(INTELLECT_BASE& base, INTELLECT_GROUP& group) {
    GAME_OBJECT* leader = group.leader.Get();
    MapGrid* map = leader != nullptr ? MapOfLayer(leader->layer) : nullptr;
    if (map == nullptr) return;
    const int32_t race = PLAYERS[base.player].race;
    RESOURCE_SCAN scan;
    scan.flag = race == kRaceOne ? 1 : 0;  // the rich count it also keeps is not read
    ScanReachableCells(scan, NumberOfObject(leader), group.surveyRadius, *map, RoutePlannerInUse());
    group.wood = scan.amount_sum[0];
    group.stone = scan.amount_sum[1];
    group.minerals = scan.amount_sum[2];
    const int32_t found = scan.found_count;
    // The first survey that finds anything fixes the group's maximum; later ones can lower the
    // wanted number but not lift it above that. For race one, 40 found cells give 32 wanted and a
    // maximum of 32; a later survey finding 10 wants 10. A first result of 0 leaves the maximum
    // unset, so the next survey may still set it.
    if (group.maximumWorkers != 0) {
        group.wantedWorkers = std::min(found, group.maximumWorkers);
    } else {
        group.wantedWorkers = std::min(found, race == kRaceOne ? kWorkerCapRaceOne : kWorkerCap);
        group.maximumWorkers = group.wantedWorkers;
    }
    // The sum is taken in 64 bits so that three large amounts can't overflow. A total of exactly
    // 12000 is not yet rich.
    group.rich = int64_t{group.wood} + group.stone + group.minerals > kRichTotal ? 1 : 0;
}

void UpdateGroup(INTELLECT_BASE& base, int32_t index) {
    INTELLECT_GROUP* group = base.groups.At(index);
    if (group == nullptr) return;
    GAME_OBJECT* leader = group->leader.Get();
    // A store taken over by another player is lost to the group as a dying one is.
    if (leader != nullptr && (!IsLiveObject(leader) || leader->owner != base.player)) {
        // The workers are released before the leader is cleared, so that other stores' groups of
        // the base can take them. The group itself stays in the list without a leader, and
        // HasRichGroup and SumGroups skip it in that state.
        ForEachPoolObject([&](GAME_OBJECT& object) {
            if (IsLiveObject(&object) && object.owner == base.player && BaseIndexOf(object) == base.index &&
                GroupIndexOf(object) == index && object.type != nullptr && IsWorkerType(*object.type)) {
                SetGroupIndex(object, -1);
                object.storeObject = nullptr;
            }
            return false;
        });
        group->leader.Clear();
        leader = nullptr;
    }
    // At most one step is taken per update: a due survey first, since it sets the wanted number
    // the next test uses, then filling the group, then the base's spare workers. An alarm at the
    // base suspends all three.
    if (leader != nullptr && leader->GetCurrentCommand().code == kStandCode && base.alarmCountdown == 0) {
        if (group->resurvey) {
            group->resurvey = 0;
            SurveyGroup(base, *group);
        } else if (group->wantedWorkers > group->workers) {
            if (base.Standing(kStandingWait).workersOutsideGroups > 0)
                JoinFreeWorker(base, index);
            else
                RequestWorker(base, *group);
        } else if (ExtraWorkerNeed(base) > 0) {
            RequestWorker(base, *group);
        }
    }
    // A countdown that has run out raises the player's wish for another store and is drawn again
    // at once, so one expiry raises the wish once.
    if (leader != nullptr && DeliveryCountdown(*leader) == 0) {
        if (Intellect* intellect = IntellectOf(base.player)) intellect->storeWanted = 1;
        DrawDeliveryCountdown(*leader);
    }
    // The count is cleared only after the tests above have read it; clearing it earlier would make
    // every group look empty and ask for workers.
    group->workers = 0;
}

// The three amounts are added to what the caller passes in, so they must be initialised and can
// accumulate over several bases. The return value is the number of rich groups that have a leader.
int32_t SumGroups(const GROUP_LIST& groups, int32_t& wood, int32_t& stone, int32_t& minerals) {
    int32_t rich = 0;
    for (int32_t g = 0; g < groups.count; ++g) {
        const INTELLECT_GROUP* group = groups.At(g);
        if (group == nullptr || group->leader.Get() == nullptr) continue;
        wood += group->wood;
        stone += group->stone;
        minerals += group->minerals;
        rich += group->rich ? 1 : 0;
    }
    return rich;
}

void BaseProductionPlanner(INTELLECT_BASE& base) {
    Intellect* intellect = IntellectOf(base.player);
    if (intellect == nullptr) return;
    Intellect& a = *intellect;
    const int32_t race = PLAYERS[base.player].race;
    const RACE_LISTS& lists = RaceListsOf(race);
    // Despite its name, this flag is also raised by the Create command's AccountUnit while a
    // building is being made for the base. Towers and the main factory are therefore not requested
    // until that building is through.
    if (!base.underAttack) {
        if (base.linkedBuildingType != -1) {
            if (!lists.outposts.empty() && AvailableAt(base, lists.outposts.front())) {
                INTELLECT_REQUEST_LIST.Append(MakeRequest(80, lists.outposts.front(), base.index));
                base.linkedBuildingType = -1;
            }
        } else {
            PlanTowers(base, a, lists);
            if (race == kRaceOne && a.productionCountdown < 0 && a.productionStage != 0 && HasRichGroup(base) &&
                !a.barracksForbidden) {
                const uint8_t unreachable = a.targetUnreachable;
                a.targetUnreachable = 0;
                const int32_t u = MainFactoryType(a, false);
                a.targetUnreachable = unreachable;
                // Counting both the owned and the coming ones keeps the planner from asking for a
                // second factory while the first is still being made.
                if (u != -1 && Entry(base.owned, u) == 0 && Entry(base.coming, u) == 0)
                    INTELLECT_REQUEST_LIST.Append(MakeRequest(71, u, base.index));
            }
        }
    }

    bool lacking[4] = {};
    // Only a pending request above 65 holds resources back. Towers (75) and the main factory (71)
    // do, while the unit requests made below (60 or 65) never block other units.
    if (a.HasPendingRequest() && a.pendingRequest.priority > 65) {
        const COST cost = CostOf(a.pendingRequest.wantedType, base.player);
        lacking[0] = cost.wood > a.wood;
        lacking[1] = cost.stone > a.stone;
        lacking[2] = cost.mineral1 > a.mineral1;
        lacking[3] = cost.mineral2 > a.mineral2;
    }
    auto research_ok = [&](int32_t t) {
        const OBJECT_TYPE& type = *TypeAt(t);
        return IsResearchType(type) && !IsMarkedForComputer(type) && Entry(base.coming, t) == 0;
    };
    auto unit_ok = [&](int32_t t) { return IsCombatUnitType(*TypeAt(t)) && !NeedsLacking(t, base.player, lacking); };
    int32_t researches = 0, units = 0, fallback = -1;
    for (int32_t t = 0; t < TypeCount(); ++t) {
        if (!AvailableAt(base, t)) continue;
        if (research_ok(t)) ++researches;
        if (unit_ok(t)) {
            ++units;
            // The fallback is the available unit type the base owns least of. The comparison is
            // strict, so among equals the lowest type index stays.
            if (fallback == -1 || Entry(base.owned, t) < Entry(base.owned, fallback)) fallback = t;
        }
    }
    if (units == 0) return;
    bool research = false;
    bool random_pick = false;
    // Research is drawn for only in stages 1 and 2 and while basePlannerFlag is clear; 0 or 1 out
    // of 0 to 60 starts it. Setting the flag stops further draws until it is cleared, and
    // random_pick leads on to the loop at the end, which can pick a research.
    if ((a.productionStage == 1 || a.productionStage == 2) && !a.basePlannerFlag && researches > 0 &&
        SimRandom(60, 0) < 2) {
        research = true;
        random_pick = true;
        a.basePlannerFlag = 1;
    }
    if (!random_pick && SimRandom(6, 0) == 4) random_pick = true;
    if (!random_pick) {
        int32_t type = fallback, bonus = 0;
        const int32_t chosen = a.chosenUnitType;
        // The player's chosen unit type replaces the fallback only if this base can make it and it
        // doesn't use a resource being saved. Its request gets 65, still not above the limit that
        // holds resources back.
        if (!base.underAttack && a.chosenUnitCount != 0 && AvailableAt(base, chosen) &&
            !NeedsLacking(chosen, base.player, lacking)) {
            type = chosen;
            bonus = 5;
        }
        const OBJECT_TYPE& made = *TypeAt(type);
        // The producer of the first ground or air unit requested becomes the remembered main
        // factory type; MainFactoryType later moves it on to its upgrade.
        if (made.moveClass == kGroundMoveClass && a.groundFactoryType == -1) a.groundFactoryType = made.producerType;
        if (made.moveClass == kAirMoveClass && a.airFactoryType == -1) a.airFactoryType = made.producerType;
        INTELLECT_REQUEST_LIST.Append(MakeRequest(60 + bonus, type, base.index));
        return;
    }
    // The drawn k counts down over the types that pass, so this loop must apply the same tests as
    // the counting loop above. With 3 units and k = 2, two passing types are skipped and the third
    // is requested.
    int32_t k = SimRandom((research ? researches : units) - 1, 0);
    for (int32_t t = 0; t < TypeCount(); ++t) {
        if (!AvailableAt(base, t) || !(research ? research_ok(t) : unit_ok(t))) continue;
        if (k-- > 0) continue;
        INTELLECT_REQUEST_LIST.Append(MakeRequest(60, t, base.index));
        return;
    }
}

}  // namespace kl::ai
