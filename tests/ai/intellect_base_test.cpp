// Bases and groups on a 64 x 64 map: taking units in (joins and merges), the nearest base away
// from an attacker, a base's death, its alarm, guard refills, lost stores, surveys, the choice
// of resource and of units, links that outlive their object, and the kinds made before their
// stages exist.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/intellect.h"
#include "ai/intellect_base.h"
#include "ai/intellect_commands.h"
#include "data/object_type_link.h"
#include "intellect_fixture.h"
#include "map/game_resources.h"
#include "map/route_planner.h"
#include "map/unit_route.h"
#include "sim/game_step.h"

namespace kl::test {
namespace {

using ai::Intellect;
using ai::INTELLECT_BASE;

class BaseTest : public IntellectTest {
protected:
    BaseTest() : IntellectTest(64) {
        ai::InstallComputerPlayers();
        types_.types[kStore].specialBits = 1;  // takes deliveries
        saved_links_ = std::move(GetGameResources().typeLinks);
    }
    ~BaseTest() override {
        ai::RemoveComputerPlayers();
        GetGameResources().typeLinks = std::move(saved_links_);
        ai::INTELLECT_REQUEST_LIST.count = 0;
    }

    // Both races' store and worker as the linking pass would list them; one object for the
    // whole program, since the race lists are made once for the links in use.
    static void LinkRaceLists() {
        static OBJECT_TYPE_LINKS* links = [] {
            auto* made = new OBJECT_TYPE_LINKS;
            made->roles.sides.resize(3);
            made->races.resize(3);
            for (int race : {1, 2}) {
                made->roles.sides[static_cast<size_t>(race)][kRoleSpecial0] = {kStore};
                made->races[static_cast<size_t>(race)] = RACE_TYPES{-1, kStore, kGatherer};
            }
            return made;
        }();
        GetGameResources().typeLinks.reset(links);
    }
    void UnlinkRaceLists() { (void)GetGameResources().typeLinks.release(); }

    // A base whose building command counts a building, so that its update keeps it.
    INTELLECT_BASE& StandingBase(Intellect& ai) {
        INTELLECT_BASE& base = *ai.Base(ai::AddIntellectBase(ai.bases, ai.player, 0));
        base.Standing(ai::kStandingBuilding).units = 1;
        return base;
    }
    GAME_OBJECT* Member(uint16_t type, int player, int32_t base, int16_t command, int16_t x, int16_t y) {
        GAME_OBJECT* o = Unit(type, static_cast<uint8_t>(player), command, x, y);
        ai::SetBaseIndex(*o, base);
        return o;
    }
    // One think round of the player over the objects listed.
    void Round(Intellect& ai, const std::vector<GAME_OBJECT*>& objects) {
        ai.BeginRound();
        for (GAME_OBJECT* o : objects)
            if (o->inUse) ai.AddUnit(*o, 0);
        ai.Think();
    }

    std::unique_ptr<OBJECT_TYPE_LINKS> saved_links_;
};

// Units are taken in in pool order, each after the ones before it; a building between two
// bases merges them, a unit between two Waits merges the Waits, a unit between a base and a
// Wait brings the Wait's units into the base, and a base index that names no base is none.
TEST_F(BaseTest, TakingInJoinsAndMergesBasesAndWaits) {
    struct PLACED {
        uint16_t type;
        int16_t x, y;
        int32_t base;     // after all were placed
        int32_t command;  // after all were placed
    };
    struct SCENARIO {
        const char* name;
        int player;
        std::vector<PLACED> placed;
        int32_t bases;
        std::vector<int32_t> inactiveSlots;
    };
    const std::vector<SCENARIO> scenarios = {
        {"a building between two bases merges them",
         1,
         {{kStore, 2, 2, 0, 1}, {kStore, 2, 40, 0, 1}, {kSite, 2, 21, 0, 1}},
         1,
         {}},
        {"a unit between two Waits merges them",
         2,
         {{kGatherer, 60, 2, -1, 4}, {kGatherer, 60, 40, -1, 4}, {kGatherer, 60, 21, -1, 4}},
         0,
         {5}},
        {"a unit between a base and a Wait brings the Wait in",
         3,
         {{kStore, 30, 2, 0, 1}, {kGatherer, 30, 40, 0, 0}, {kGatherer, 30, 21, 0, 0}},
         1,
         {4}},
    };
    for (const SCENARIO& s : scenarios) {
        SCOPED_TRACE(s.name);
        Intellect& ai = MakeIntellect(s.player);
        std::vector<GAME_OBJECT*> objects;
        for (const PLACED& p : s.placed) {
            objects.push_back(Unit(p.type, static_cast<uint8_t>(s.player), -1, p.x, p.y));
            ai.AddUnit(*objects.back(), 1);
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(ai::BaseIndexOf(*objects[i]), s.placed[i].base) << i;
            EXPECT_EQ(objects[i]->aiCommand, s.placed[i].command) << i;
        }
        int32_t bases = 0;
        for (int32_t b = 0; b < ai.bases.count; ++b) bases += ai.Base(b) != nullptr ? 1 : 0;
        EXPECT_EQ(bases, s.bases);
        for (int32_t slot : s.inactiveSlots) {
            ASSERT_NE(ai.Command(slot), nullptr);
            EXPECT_EQ(ai.Command(slot)->active, 0) << slot;
        }
    }
    // The merged base heads a group for each of its stores.
    const INTELLECT_BASE& merged = *ai::IntellectOf(1)->Base(0);
    ASSERT_EQ(merged.groups.count, 2);
    EXPECT_EQ(ai::GroupIndexOf(*merged.groups.At(1)->leader.Get()), 1);

    Intellect& lost = MakeIntellect(4);
    GAME_OBJECT* stray = Unit(kGatherer, 4, -1, 50, 50);
    stray->aiBase = 7;
    lost.AddUnit(*stray, 1);
    EXPECT_EQ(ai::BaseIndexOf(*stray), -1) << "a base index naming no base counts as none";
    EXPECT_EQ(stray->aiCommand, 4) << "a Wait of its own";
}

// The base lying most directly away from the attacker, the nearest without one; with the area
// test only bases the unit can walk to.
TEST_F(BaseTest, NearestBaseLiesAwayFromTheAttacker) {
    Intellect& ai = MakeIntellect(1);
    auto base_at = [&](int16_t x, int16_t y) {
        INTELLECT_BASE& base = *ai.Base(ai::AddIntellectBase(ai.bases, 1, 0));
        base.boxMinX = base.boxMaxX = x;
        base.boxMinY = base.boxMaxY = y;
        base.previousStaticObjects.Append(Member(kStore, 1, base.index, 1, x, y));
        return base.index;
    };
    const int32_t west = base_at(30, 8);
    const int32_t east = base_at(30, 45);
    GAME_OBJECT* unit = Unit(kGatherer, 1, -1, 30, 30);
    GAME_OBJECT* near_east = Unit(kGatherer, 5, -1, 30, 36);
    GAME_OBJECT* near_west = Unit(kGatherer, 5, -1, 30, 24);
    struct CASE {
        const char* name;
        GAME_OBJECT* attacker;
        bool wall, areaTest;
        int32_t expected;
    } const cases[] = {
        {"no attacker: the nearest", nullptr, false, true, east},
        {"attacked from the east", near_east, false, true, west},
        {"attacked from the west", near_west, false, true, east},
        {"the western base behind a wall", near_east, true, true, east},
        {"the wall without the area test", near_east, true, false, west},
    };
    for (const CASE& c : cases) {
        if (c.wall) {
            for (int32_t x = 0; x < 64; ++x) Rock(x, 20);
            Areas();
        }
        EXPECT_EQ(ai.FindNearestBase(c.attacker, *unit, c.areaTest), c.expected) << c.name;
    }
}

// A base stands while one of its buildings does; with the last one gone its units lose it.
TEST_F(BaseTest, ABaseDiesWithItsLastBuilding) {
    Intellect& ai = MakeIntellect(1);
    PLAYERS[1].hasBuildingThisTick = 1;
    GAME_OBJECT* store = Unit(kStore, 1, -1, 10, 10);
    GAME_OBJECT* site = Unit(kSite, 1, -1, 10, 14);
    GAME_OBJECT* worker = Unit(kGatherer, 1, -1, 13, 13);
    const std::vector<GAME_OBJECT*> all = {store, site, worker};
    Round(ai, all);
    ASSERT_NE(ai.Base(0), nullptr);
    EXPECT_EQ(ai::BaseIndexOf(*worker), 0);
    EXPECT_EQ(worker->aiCommand, ai::kStandingWait);

    site->inUse = false;
    Round(ai, all);
    EXPECT_NE(ai.Base(0), nullptr) << "the store still stands";

    store->inUse = false;
    Round(ai, all);
    EXPECT_EQ(ai.bases.count, 0);
    EXPECT_EQ(ai::BaseIndexOf(*worker), -1);
    EXPECT_EQ(worker->aiCommand, -1);
}

// Under attack a base calls for help at once when it lost a building, else five rounds after
// one of its buildings saw its attacker; every computer player hears the call.
TEST_F(BaseTest, TheAlarmSoundsAtOnceOrFiveRoundsLater) {
    Intellect& ai = MakeIntellect(1);
    Intellect& ally = MakeIntellect(2);
    INTELLECT_BASE& base = *ai.Base(ai::AddIntellectBase(ai.bases, 1, 0));
    GAME_OBJECT* first = Member(kStore, 1, 0, 1, 10, 10);
    GAME_OBJECT* second = Member(kSite, 1, 0, 1, 10, 14);
    auto round = [&](std::vector<GAME_OBJECT*> listed) {
        for (GAME_OBJECT* o : listed) base.staticObjects.Append(o);
        ai::BaseRoundStart(base);
    };

    round({first, second});
    round({first, second});
    EXPECT_EQ(base.referenceBuildings, 2);
    base.alarmCountdown = 10;
    round({first});
    EXPECT_EQ(ai.helpCalls[1], 0) << "a building was lost: at once";
    EXPECT_EQ(ally.helpCalls[1], 0);
    EXPECT_EQ(base.alarmCooldown, 70);

    Intellect& watched = MakeIntellect(3);
    INTELLECT_BASE& other = *watched.Base(ai::AddIntellectBase(watched.bases, 3, 0));
    GAME_OBJECT* tower = Member(kStore, 3, 0, 1, 40, 40);
    GAME_OBJECT* enemy = Unit(kGatherer, 5, -1, 44, 44);
    enemy->playerLinks[3] = enemy;  // player 3 sees it
    tower->lastHostile = enemy;
    auto watch = [&] {
        other.staticObjects.Append(tower);
        ai::BaseRoundStart(other);
    };
    watch();
    watch();
    other.alarmCountdown = 10;
    int rounds = 0;
    while (watched.helpCalls[3] == -1 && rounds < 10) {
        watch();
        ++rounds;
    }
    EXPECT_EQ(rounds, 6) << "the attacker is seen in the first round, the call comes five later";
}

// Every sixtieth round a base short of guards makes one waiting fighter a guard, drawn among
// last round's count; a draw beyond what the pool still holds makes nobody one.
TEST_F(BaseTest, OneGuardPerRefill) {
    struct CASE {
        const char* name;
        int32_t round, fighters, counted, guards, expected;
    } const cases[] = {
        {"the refill round", 0, 5, 5, 0, 1},
        {"another round", 1, 5, 5, 0, 0},
        {"the counted fighters are gone", 0, 0, 5, 0, 0},
        {"enough guards", 0, 5, 5, 5, 0},
    };
    int player = 1;
    for (const CASE& c : cases) {
        Intellect& ai = MakeIntellect(player);
        INTELLECT_BASE& base = StandingBase(ai);
        std::vector<GAME_OBJECT*> fighters;
        for (int16_t i = 0; i < c.fighters; ++i)
            fighters.push_back(Member(kFlyer, player, base.index, ai::kStandingWait, 5, static_cast<int16_t>(5 + i)));
        base.roundCounter = c.round;
        base.Standing(ai::kStandingWait).combatUnits = c.counted;
        base.Standing(ai::kStandingGuard).combatUnits = c.guards;
        ASSERT_TRUE(ai::BaseUpdate(base));
        int guards = 0;
        for (GAME_OBJECT* f : fighters) guards += f->aiCommand == ai::kStandingGuard ? 1 : 0;
        EXPECT_EQ(guards, c.expected) << c.name;
        ++player;
    }
}

// A group whose store fell or went to another player lets its workers go; each round one site
// without a store becomes a request for one, so two lost sites make two requests.
TEST_F(BaseTest, EachLostStoreSiteBecomesARequest) {
    LinkRaceLists();
    Intellect& ai = MakeIntellect(1);
    ai.typeAvailable[kStore] = 1;
    INTELLECT_BASE& base = StandingBase(ai);
    GAME_OBJECT* store = Member(kStore, 1, base.index, 1, 10, 10);
    GAME_OBJECT* worker = Member(kGatherer, 1, base.index, ai::kStandingWait, 13, 13);
    ASSERT_EQ(ai::CreateGroup(base, *store), 0);
    ai::SetGroupIndex(*worker, 0);
    worker->storeObject = store;
    auto& fallen = *base.groups.At(base.groups.Put(std::make_unique<ai::INTELLECT_GROUP>()));
    fallen.x = fallen.y = 40;

    store->owner = 3;
    std::vector<std::pair<int32_t, int32_t>> sites;
    for (int round = 0; round < 3; ++round) {
        ai::INTELLECT_REQUEST_LIST.count = 0;
        base.underAttack = 0;
        ASSERT_TRUE(ai::BaseUpdate(base));
        for (int32_t i = 0; i < ai::INTELLECT_REQUEST_LIST.count; ++i) {
            const ai::INTELLECT_REQUEST& r = ai::INTELLECT_REQUEST_LIST.items[static_cast<size_t>(i)];
            EXPECT_EQ(r.priority, 100);
            EXPECT_EQ(r.wantedType, kStore);
            EXPECT_EQ(r.base, base.index);
            sites.emplace_back(r.x, r.y);
        }
    }
    EXPECT_EQ(ai::GroupIndexOf(*worker), -1) << "the store went to another player";
    EXPECT_EQ(worker->storeObject, nullptr);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{10, 10}, {40, 40}};
    EXPECT_EQ(sites, expected);
    UnlinkRaceLists();
}

// A survey wants a worker for each resource place found, at most 17 (32 for race 1); the first
// survey's cap stays for the later ones.
TEST_F(BaseTest, ASurveyWantsAWorkerAPlaceUpToItsCap) {
    RoutePlanner planner;
    planner.BuildZones(map_);
    SetRoutePlannerInUse(&planner);
    for (int32_t y = 10; y < 50; ++y) Tree(20, y);
    Intellect& ai = MakeIntellect(1);
    INTELLECT_BASE& base = StandingBase(ai);
    GAME_OBJECT* store = Member(kStore, 1, base.index, 1, 30, 30);
    GetCellQueryHooks().describe_object = [store](int32_t) {
        LIVE_OBJECT_INFO info;
        info.exists = true;
        info.type = kStore;
        info.row = store->cellX;
        info.column = store->cellY;
        return info;
    };
    struct CASE {
        const char* name;
        int32_t race, trees, cap, wanted, maximum;
    } const cases[] = {
        {"race 2", 2, 40, 0, 17, 17},
        {"race 1", 1, 40, 0, 32, 32},
        {"a cap already set", 2, 40, 12, 12, 12},
        {"fewer places than the cap", 2, 10, 17, 10, 17},
    };
    for (const CASE& c : cases) {
        for (int32_t y = 10 + c.trees; y < 50; ++y) Rock(20, y);
        PLAYERS[1].race = c.race;
        ai::INTELLECT_GROUP group;
        group.leader.Set(store);
        group.maximumWorkers = c.cap;
        ai::SurveyGroup(base, group);
        EXPECT_EQ(group.wantedWorkers, c.wanted) << c.name;
        EXPECT_EQ(group.maximumWorkers, c.maximum) << c.name;
        EXPECT_EQ(group.wood, 500 * c.trees) << c.name;
    }
    SetRoutePlannerInUse(nullptr);
}

// Minerals below 1000 come first, then the scarcer of wood and stone while it is below a third
// of the minerals.
TEST_F(BaseTest, TheResourceKindFollowsTheGroupsResources) {
    struct CASE {
        int32_t wood, stone, minerals, kind;
    } const cases[] = {
        {500, 800, 3000, 16}, {1000, 800, 3000, 32}, {5000, 5000, 999, 48}, {2000, 1500, 3000, 48},
    };
    Intellect& ai = MakeIntellect(1);
    INTELLECT_BASE& base = StandingBase(ai);
    GAME_OBJECT* store = Member(kStore, 1, base.index, 1, 10, 10);
    ai::CreateGroup(base, *store);
    auto& gone = *base.groups.At(base.groups.Put(std::make_unique<ai::INTELLECT_GROUP>()));
    gone.minerals = 100000;  // a group without a store counts for nothing
    for (const CASE& c : cases) {
        ai::INTELLECT_GROUP& group = *base.groups.At(0);
        group.wood = c.wood;
        group.stone = c.stone;
        group.minerals = c.minerals;
        int32_t totals[5] = {}, rich = -1;
        EXPECT_EQ(ai.ChooseResourceKind(totals, rich), c.kind) << c.wood << " " << c.stone << " " << c.minerals;
        EXPECT_EQ(totals[3], c.minerals);
        EXPECT_EQ(rich, 1);
    }
}

// The unit the player chose gets 65 unless the base is under attack: then the least owned one
// gets 60, whatever the draws.
TEST_F(BaseTest, UnderAttackTheBaseAsksForUnitsAt60) {
    for (bool attacked : {false, true}) {
        int chosen = 0;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            RANDOM_STATE = seed;
            Intellect& ai = MakeIntellect(1);
            INTELLECT_BASE& base = StandingBase(ai);
            base.available[kFlyer] = 1;
            base.underAttack = attacked ? 1 : 0;
            ai.chosenUnitType = kFlyer;
            ai.chosenUnitCount = 3;
            ai::INTELLECT_REQUEST_LIST.count = 0;
            ai::BaseProductionPlanner(base);
            ASSERT_EQ(ai::INTELLECT_REQUEST_LIST.count, 1);
            const ai::INTELLECT_REQUEST& r = ai::INTELLECT_REQUEST_LIST.items[0];
            EXPECT_EQ(r.wantedType, kFlyer);
            EXPECT_EQ(r.priority, attacked ? 60 : r.priority == 65 ? 65 : 60);
            chosen += r.priority == 65 ? 1 : 0;
        }
        if (attacked)
            EXPECT_EQ(chosen, 0);
        else
            EXPECT_GT(chosen, 10) << "most rounds choose the player's unit";
    }
}

// A link names nothing once its object's slot is freed or holds another object.
TEST_F(BaseTest, LinksForgetFreedAndReusedSlots) {
    GAME_TICK = 5;
    GAME_OBJECT* unit = Unit(kGatherer, 1, -1);
    ai::OBJECT_LINK link;
    link.Set(unit);
    EXPECT_EQ(link.Get(), unit);
    unit->inUse = false;
    EXPECT_EQ(link.Get(), nullptr) << "freed";
    unit->inUse = true;
    unit->creationTick = 7;
    EXPECT_EQ(link.Get(), nullptr) << "another object in the slot";
    GAME_TICK = 0;
}

// Until their stages exist the thinking makes none of the staged kinds: a Wait keeps its units
// with a base in reach.
TEST_F(BaseTest, StagedKindsWaitForTheirStages) {
    Intellect& ai = MakeIntellect(1);
    for (int32_t kind = 0; kind < ai::kIntellectCommandTypeCount; ++kind) {
        const bool staged = kind == ai::kIntellectAttach || kind == ai::kIntellectAttack ||
                            kind == ai::kIntellectSiege || kind >= ai::kIntellectDiversionTarget;
        const int32_t slot = ai.NewCommand(kind);
        EXPECT_EQ(slot == -1, staged) << kind;
        if (slot != -1) ai.slots[static_cast<size_t>(slot)].reset();
    }
    INTELLECT_BASE& base = *ai.Base(ai::AddIntellectBase(ai.bases, 1, 0));
    base.boxMinX = base.boxMaxX = base.boxMinY = base.boxMaxY = 5;
    base.previousStaticObjects.Append(Member(kStore, 1, base.index, 1, 5, 5));
    const int32_t slot = ai.CreateCommand(ai::kIntellectWait);
    auto& wait = static_cast<ai::IntellectCommandWait&>(*ai.Command(slot));
    GAME_OBJECT* unit = Unit(kGatherer, 1, static_cast<int16_t>(slot), 9, 9);
    wait.AccountUnit(*unit);
    wait.countdown = 1;
    EXPECT_TRUE(wait.Think());
    EXPECT_EQ(unit->aiCommand, slot);
    EXPECT_EQ(ai.highestSlot, slot + 1) << "no Attach was made";
}

}  // namespace
}  // namespace kl::test
