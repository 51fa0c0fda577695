/*
 * Checks how mission players become session records with races, stocks, alliances, start objects
 * and computer players, and how population and landing parties work on those records. The data
 * runs from the lobby slots into CURRENT_MISSION->players, from there into PLAYERS through
 * SetUpMissionPlayers(), and on into objects made in the main pool. ResetSessionPlayers() has to
 * come before that and before a test fills START_LOCATIONS, because it empties them. Nearly all of
 * this state is global, so the fixture builds it with small fakes and takes it down again in a
 * fixed order.
 */
#include "sim/session_players.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/error_log.h"
#include "data/game_mission.h"
#include "data/object_type_link.h"
#include "engine/base/random.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "map/world_file.h"
#include "sim/landing.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/session_mission.h"
#include "sim/sim_random.h"
#include "tests/data/campaign_fixture.h"

namespace kl::test {
namespace {

// Per race (side 1 and 2): a main object, a store and a worker; a landing unit of side 2.
enum : int32_t {
    // These are indexes into types_, so the order must agree with the kinds table in SetUp and
    // with its split of the sides at kMain2. kTypeCount doubles as the first type number that does
    // not exist.
    kMain1, kStore1, kWorker1, kMain2, kStore2, kWorker2, kLander, kLinkedUnit, kTypeCount
};

// The computer players it made, and every unit they were handed, in order.
class FakeIntellect : public Intellect {
public:
    // The logs are held by reference and belong to FakeComputers, so an intellect must be gone
    // before the factory that made it.
    FakeIntellect(std::vector<std::pair<int, int32_t>>& log, std::vector<int>& flags, int player)
        : log_(log), flags_(flags), player_(player) {}
    void AddUnit(GAME_OBJECT& object, int flag) override {
        log_.push_back({player_, object.typeIndex});
        flags_.push_back(flag);
    }

private:
    std::vector<std::pair<int, int32_t>>& log_;
    std::vector<int>& flags_;
    int player_;
};
// All intellects write into the same vectors, which keeps the order of hand-overs across players
// as well as within one.
class FakeComputers : public ComputerPlayers {
public:
    std::unique_ptr<Intellect> Create(int player) override {
        created.push_back(player);
        return std::make_unique<FakeIntellect>(handed, flags, player);
    }
    std::vector<int> created;
    std::vector<std::pair<int, int32_t>> handed;
    std::vector<int> flags;  // the place flag of each hand-over
};

// Holds a world of eight object types and two races in which placement succeeds at any coordinates
// that are not negative. The object hooks point at members of this class, so TearDown must restore
// them before the members die.
class SessionPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's log.
        folder_ = std::filesystem::temp_directory_path() / ("session_players_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SetErrorLogFolder(folder_.string().c_str());
        types_.types.resize(kTypeCount);
        types_.typeCount = kTypeCount;
        const uint8_t kinds[kTypeCount] = {kObjectBuilding, kObjectBuilding, kObjectUnit, kObjectBuilding,
                                           kObjectBuilding, kObjectUnit,     kObjectUnit, kObjectUnit};
        for (int i = 0; i < kTypeCount; ++i) {
            OBJECT_TYPE& t = types_.types[static_cast<size_t>(i)];
            t.kind = kinds[i];
            // Types 0 to 2 belong to side 1 and types 3 to 7 to side 2.
            t.side = i < kMain2 ? 1 : 2;
            // Every type has 100 hit points, so the hit point totals checked later are easy to
            // count: one building gives 100.
            t.maxLife.Fill(100);
            t.maxLife.base = 100;
            t.name = String(("type" + std::to_string(i)).c_str());
        }
        for (int main : {kMain1, kMain2}) {
            // Bit 1 of sideRoles makes a type a main object; Owned() counts by the same bit.
            types_.types[static_cast<size_t>(main)].sideRoles = 1;
            types_.types[static_cast<size_t>(main)].active = 0;
            types_.types[static_cast<size_t>(main)].playable = 0;
        }
        for (int store : {kStore1, kStore2}) {
            types_.types[static_cast<size_t>(store)].footprintWidth = 3;
            types_.types[static_cast<size_t>(store)].footprintHeight = 3;
        }
        OBJECT_TYPE& lander = types_.types[kLander];
        // The lander is the only type with the landing flags. Its whole landing time is 12 ticks,
        // and moveClass 4 is set so that a test can see it restored after a launch.
        lander.flags4 |= kLandingFlagBits;
        lander.optC29 = 12;
        lander.moveClass = 4;
        // This makes kLinkedUnit the one type with a linked type, which decides its place in the
        // hand-over to a computer player.
        types_.types[kLinkedUnit].becomesType = kWorker2;
        CreateObjectPools();
        // The hooks are copied before they are changed, so that TearDown can put back what was
        // there.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        // A result of 0 refuses the place and 10 accepts it. wall_units is read at each call, so a
        // test can switch it on after SetUp, and it blocks the two worker types only.
        hooks.testPlacement = [this](int32_t& x, int32_t& y, const GAME_OBJECT*, int32_t type, int32_t, int32_t) {
            if (wall_units && (type == kWorker1 || type == kWorker2)) return 0;
            return x >= 0 && y >= 0 ? 10 : 0;
        };
        SetInitObjectFromType([](GAME_OBJECT& o) { o.hitPoints = o.builtPoints = o.maxHitPoints; });
        TypeParts().assign(kTypeCount, TYPE_PARTS{});
        auto links = std::make_unique<OBJECT_TYPE_LINKS>();
        // The table is indexed by race number, so entry 0 stays empty and races 1 and 2 name their
        // main object, store and worker.
        links->races.resize(3);
        links->races[1] = {kMain1, kStore1, kWorker1};
        links->races[2] = {kMain2, kStore2, kWorker2};
        GetGameResources().typeLinks = std::move(links);
        SetComputerPlayers(&computers_);
        ResetSessionPlayerHooks();
        // The race is part of the default name, so a name also shows which race the record had
        // when it was made.
        GetSessionPlayerHooks().defaultName = [](int32_t race, int n) {
            return String(((race == 2 ? "Karvon" : "Rovivadi") + std::to_string(n)).c_str());
        };
        GetSessionPlayerHooks().lobbySlot = [this](int slot) -> PLAYER_SLOT& { return slots_[slot]; };
        for (PLAYER_STATE& record : PLAYERS) ClearPlayerState(record);
        START_LOCATIONS.clear();
        CURRENT_MISSION = std::make_unique<GameMission>();
        saved_map_count_ = LoadedMapCount;
        LoadedMapCount = 1;
        LOCAL_PLAYER = 0;
        GAME_MODE = 1;
        MENUS_INSTALLED = false;
        // A fixed state makes all random draws repeat from run to run.
        RANDOM_STATE = 1234;
    }
    void TearDown() override {
        GetSessionMissionHooks() = SESSION_MISSION_HOOKS{};
        GetMapObjectCreation().clearStartPoints = nullptr;
        GetMapObjectCreation().addStartPoint = nullptr;
        ResetSessionServices();
        // These pointers lead into the pools, so they are dropped well before FreeObjectPools()
        // below.
        for (PLAYER_STATE& record : PLAYERS) record.leastRoomBuilding = record.lastPopulationObject = nullptr;
        LoadedMapCount = saved_map_count_;
        // The intellects write into computers_, a member, so they have to go while the fixture
        // still exists.
        for (auto& ai : PLAYER_AI) ai.reset();
        DeleteCurrentMission();
        START_LOCATIONS.clear();
        for (PLAYER_STATE& record : PLAYERS) ClearPlayerState(record);
        SetComputerPlayers(nullptr);
        ResetSessionPlayerHooks();
        GetGameResources().typeLinks.reset();
        SetInitObjectFromType(nullptr);
        // The changed hooks refer to types_ and to this object; left in place they would dangle
        // after the test.
        GetObjectCreationHooks() = saved_hooks_;
        TypeParts().clear();
        FreeObjectPools();
        MENUS_INSTALLED = false;
        GAME_MODE = 1;
        SetErrorLogFolder("");
        // The folder is removed last, after the error log has let go of it.
        std::filesystem::remove_all(folder_);
    }

    // Stocks differ by kind and by player (player 2 has 12, 22, 32 and 42), so a swapped field or
    // record shows up. The returned reference lets a test set further fields, such as startPoints,
    // before the set-up reads them.
    MISSION_PLAYER& Player(int p, const char* name, int32_t race, int32_t alliance, bool present = true) {
        MISSION_PLAYER& mp = CURRENT_MISSION->players[p];
        mp.name = String(name);
        mp.race = race;
        mp.alliance = alliance;
        mp.present = present ? 1 : 0;
        mp.minerals = 10 + p;
        mp.stones = 20 + p;
        mp.wood = 30 + p;
        mp.energy = 40 + p;
        mp.startPoints = mp.objects = 0;
        return mp;
    }
    // What the player owns in the unit pool: main objects, other buildings, units.
    struct OWNED {
        int mains = 0, buildings = 0, units = 0;
    };
    static OWNED Owned(int player) {
        OWNED owned;
        const OBJECT_POOL& pool = *GetPool(kPoolMain);
        for (int32_t i = 0; i < pool.count; ++i) {
            const GAME_OBJECT& o = pool[i];
            // Free slots stay in the pool between used ones, so inUse is checked before the owner
            // and type mean anything.
            if (!o.inUse || o.owner != player || o.type == nullptr) continue;
            // The main object is tested first because it is a building too and would otherwise be
            // counted as one.
            if (o.type->sideRoles & 1) ++owned.mains;
            else if (o.type->kind == kObjectBuilding) ++owned.buildings;
            else ++owned.units;
        }
        return owned;
    }
    // Without a log file this gives an empty string, so "no errors" and "no file" look the same.
    std::string ErrorLog() const {
        std::ifstream in(folder_ / "error.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool wall_units = false;
    FakeComputers computers_;
    PLAYER_SLOT slots_[kPlayerSlotCount];
    std::filesystem::path folder_;
    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    int32_t saved_map_count_ = 0;
};

TEST_F(SessionPlayers, MissionPlayersBecomeRecordsWithRacesStocksAndNames) {
    Player(0, "Player1", kRaceKarvon, 1);
    Player(1, "Ally", kRaceRovivadi, 1);
    Player(2, "Player3", kRaceKarvon, 2);
    // Alliance 9 makes this player an observer, as the expected states below show.
    Player(3, "Player4", kRaceRovivadi, 9);
    Player(4, "Player5", kRaceKarvon, 0, false);
    slots_[0].state = kSlotLocalPlayer;
    ResetSessionPlayers();
    SetUpMissionPlayers();

    // Player 3 only observes and player 4 is absent, so neither gets a computer player.
    EXPECT_EQ(computers_.created, (std::vector<int>{1, 2}));  // every playing player but the local one
    struct EXPECTED {
        const char* name;
        int32_t race, state;
    };
    // Names of the form "Player" and a number give way to default names, except that the local
    // player keeps his; "Ally" stays. One counter serves both races: Karvon1, Rovivadi2, Karvon3.
    // In the records Karvon is race 2 and Rovivadi race 1.
    const EXPECTED expected[] = {{"Player1", 2, kPlayerPlaying}, {"Ally", 1, kPlayerPlaying},
                                 {"Karvon1", 2, kPlayerPlaying}, {"Rovivadi2", 1, kPlayerObserver},
                                 {"Karvon3", 2, kPlayerAbsent}};
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        const PLAYER_STATE& r = PLAYERS[p];
        EXPECT_EQ(r.name.view(), expected[p].name);
        EXPECT_EQ(r.race, expected[p].race);
        EXPECT_EQ(r.state, expected[p].state);
        EXPECT_EQ(r.minerals, 10 + p);
        EXPECT_EQ(r.stone, 20 + p);
        EXPECT_EQ(r.wood, 30 + p);
        // Race 1 starts without energy whatever the mission gives it: player 1 would have 41 and
        // gets 0.
        EXPECT_EQ(r.energy, r.race == 1 ? 0 : 40 + p);
        EXPECT_EQ(r.results[0], r.wood);
        EXPECT_EQ(r.results[3], r.energy);
    }
    // Players 0 and 1 are allies; player 1 shares its view toward the local slot.
    EXPECT_EQ(PLAYERS[0].allied[1], 1);
    EXPECT_EQ(PLAYERS[1].allied[0], 1);
    EXPECT_EQ(PLAYERS[0].allied[2], 0);
    EXPECT_EQ(PLAYERS[1].sharedView[0], 1);
    // The view is shared one way only, from the ally toward the local player.
    EXPECT_EQ(PLAYERS[0].sharedView[1], 0);
    EXPECT_EQ(PLAYERS[1].viewShown, 1);
    // The observer is allied with everyone in both directions, and the neutral owner counts
    // everyone as an ally.
    for (int q = 0; q < kPlayerRecordCount; ++q) {
        EXPECT_EQ(PLAYERS[3].allied[q], 1) << q;
        EXPECT_EQ(PLAYERS[q].allied[3], 1) << q;
        EXPECT_EQ(PLAYERS[kNeutralOwner].allied[q], 1) << q;
    }
    // Without start points only the main objects; the absent player gets none.
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(Owned(p).mains, 1) << p;
        EXPECT_EQ(Owned(p).buildings, 0) << p;
        EXPECT_NE(PLAYERS[p].mainObject, nullptr);
    }
    // The absent player still has a record with name and stocks, but no object.
    EXPECT_EQ(Owned(4).mains, 0);
}

TEST_F(SessionPlayers, SharedStartLocationsGiveABuildingAndTheRacesUnits) {
    for (int p = 0; p < 2; ++p) Player(p, "P", p == 0 ? kRaceKarvon : kRaceRovivadi, p + 1).startPoints = 1;
    ResetSessionPlayers();
    // Filled only after the reset, which would have emptied the list.
    START_LOCATIONS = {{10, 10, 0}, {40, 40, 1}};
    SetUpMissionPlayers();
    // An x of -1 marks a location as used, so two players cannot start at the same one.
    EXPECT_EQ(START_LOCATIONS[0].x, -1);
    EXPECT_EQ(START_LOCATIONS[1].x, -1);
    // Player 0 is Karvon and gets five units, player 1 is Rovivadi and gets nine.
    const int units[] = {5, 9};  // race 2, race 1
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Owned(p).mains, 1);
        EXPECT_EQ(Owned(p).buildings, 1);
        EXPECT_EQ(Owned(p).units, units[p]);
        EXPECT_EQ(PLAYERS[p].results[10], 1);    // buildings created
        EXPECT_EQ(PLAYERS[p].results[11], 100);  // and their hit points
        // Entry 8 counts the units created and must agree with what stands in the pool.
        EXPECT_EQ(PLAYERS[p].results[8], units[p]);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SessionPlayers, ANewSessionForgetsTheLastOnesStartLocations) {
    START_LOCATIONS = {{10, 10, 0}};
    ResetSessionPlayers();
    EXPECT_TRUE(START_LOCATIONS.empty());
}

TEST_F(SessionPlayers, NoUnusedStartLocationLeavesOnlyTheMainObject) {
    // With a value of 2 the player may only take locations whose third number is his own.
    Player(0, "P", kRaceKarvon, 0).startPoints = 2;  // its own locations only
    ResetSessionPlayers();
    // The first location is his but used, the second is free but belongs to player 1, so none is
    // left to choose.
    START_LOCATIONS = {{-1, 10, 0}, {20, 20, 1}};
    const uint32_t draws_before = RANDOM_DRAW_SUM;
    PlaceStartObjects(0);
    EXPECT_EQ(Owned(0).mains, 1);
    EXPECT_EQ(Owned(0).buildings, 0);
    EXPECT_EQ(Owned(0).units, 0);
    // The other player's location must stay free for him.
    EXPECT_EQ(START_LOCATIONS[1].x, 20);
    // The random sequence must not move when there is nothing to choose, or every later draw would
    // come out different.
    EXPECT_EQ(RANDOM_DRAW_SUM, draws_before);  // nothing to draw from
}

TEST_F(SessionPlayers, AWalledInBuildingGivesUpItsUnitsWithALine) {
    Player(0, "P", kRaceKarvon, 0).startPoints = 1;
    ResetSessionPlayers();  // race 1: nine units to place
    START_LOCATIONS = {{10, 10, 0}};
    // The building is a store, which the placement hook still accepts; only the workers around it
    // are refused.
    wall_units = true;
    PlaceStartObjects(0);
    EXPECT_EQ(Owned(0).buildings, 1);
    EXPECT_EQ(Owned(0).units, 0);
    // Units that found no place are not counted as created.
    EXPECT_EQ(PLAYERS[0].results[8], 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("9 start units"), std::string::npos) << log;
}

TEST_F(SessionPlayers, ComputerPlayersTakeBuildingsFirstThenTypesWithoutALinkedTypeFirst) {
    Player(0, "P", kRaceKarvon, 0);
    Player(1, "Q", kRaceKarvon, 0);
    ResetSessionPlayers();
    SetUpMissionPlayers();  // player 1 gets a computer player and its main object
    // Created as linked, worker, linked, store, so neither pool order nor type order alone could
    // give the expected list.
    for (int32_t type : {kLinkedUnit, kWorker2, kLinkedUnit, kStore2})
        ASSERT_TRUE(CreateObject(5, 5 + type, type, 1, 0, nullptr));
    // Only player 1 has a computer player, so only his objects are handed over.
    TakeOverStartObjects();
    // The main object is no commanded type; the buildings first, so that the units find bases
    // to join; in each part the unlinked types in pool order, then the linked ones; every one
    // placed at once (flag 1).
    const std::vector<std::pair<int, int32_t>> expected = {
        {1, kStore2}, {1, kWorker2}, {1, kLinkedUnit}, {1, kLinkedUnit}};
    EXPECT_EQ(computers_.handed, expected);
    EXPECT_EQ(computers_.flags, std::vector<int>(4, 1));
}

TEST_F(SessionPlayers, TheLobbyReachesOnlyTheChosenMissionsWorlds) {
    // SetUp made an empty mission; it is deleted so that the one checked below can only come from
    // the file.
    DeleteCurrentMission();
    // Connects the player set-up to mission reading; without it the read would leave the lobby
    // slots and names alone.
    InstallSessionPlayers();
    MENUS_INSTALLED = true;
    GAME_MODE = 0;  // a campaign
    int profile_calls = 0;
    GetSessionPlayerHooks().profileName = [&] {
        ++profile_calls;
        return String("Hero");
    };
    CampaignBuilder b;
    b.Campaign("C");
    Mission& first = b.AddMission("M1");
    first.players[0].name = String("A");
    b.AddWorld(8, 8).name = "a";
    b.AddWorld(8, 8).name = "b";
    Mission& second = b.AddMission("M2");
    second.players[0].name = String("B");
    second.players[1].name = String("Second");
    second.players[1].colour = 0x123456;
    second.players[1].race = kRaceRovivadi;
    // Shows that an absent mission player gives its slot a state other than that of a map player.
    second.players[2].present = 0;
    b.AddWorld(8, 8).name = "c";
    const std::vector<uint8_t> bytes = b.Bytes();
    // Asks for M2, the second mission, so the reader has to pass M1 and its two worlds on the way.
    ReadSessionMission(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), String("C"),
                       String("M2"), String("session.klc"));
    ASSERT_TRUE(CURRENT_MISSION);
    EXPECT_EQ(profile_calls, 1);  // the one world of M2; M1's two worlds were dropped untouched
    // In a campaign the profile's name replaces the map's "B" for player 0, while player 1 keeps
    // what the map says.
    EXPECT_EQ(CURRENT_MISSION->players[0].name.view(), "Hero");
    EXPECT_EQ(CURRENT_MISSION->players[1].name.view(), "Second");
    EXPECT_EQ(CURRENT_MISSION->players[1].colour, 0x123456);
    EXPECT_EQ(CURRENT_MISSION->players[1].race, kRaceRovivadi);
    EXPECT_EQ(slots_[1].state, kSlotMapPlayer);
    EXPECT_EQ(slots_[2].state, 3);  // its mission player is absent
}

TEST_F(SessionPlayers, ALobbyGameTakesTheSlotsAndDrawsRandomRaces) {
    MENUS_INSTALLED = true;
    GAME_MODE = 2;
    SetPlayerSlotName(slots_[0], "Ann");
    slots_[0].state = kSlotLocalPlayer;
    // A choice of 1 is a fixed race and takes no draw; Bob's 0 below asks for a random one.
    slots_[0].raceChoice = 1;
    slots_[0].alliance = 3;
    slots_[0].colour = 0x0000FF;
    SetPlayerSlotName(slots_[1], "Bob");
    slots_[1].state = kSlotMapPlayer;
    slots_[1].raceChoice = 0;
    slots_[2].state = kSlotOpen;
    for (int p = 3; p < kPlayerSlotCount; ++p) slots_[p].state = kSlotAbsent;
    // Only Bob's race is drawn.
    const uint32_t state = RANDOM_STATE;
    // The test makes the same draw in advance to learn its value and the state after it, then
    // winds the state back. If the code drew twice or not at all, the states would differ.
    const int32_t draw = SimRandom(1000, 0);
    const uint32_t after_one_draw = RANDOM_STATE;
    RANDOM_STATE = state;
    ApplyLobbyToMission(*CURRENT_MISSION);
    EXPECT_EQ(RANDOM_STATE, after_one_draw);
    const MISSION_PLAYER* players = CURRENT_MISSION->players;
    EXPECT_EQ(players[0].name.view(), "Ann");
    EXPECT_EQ(players[0].race, kRaceRovivadi);
    EXPECT_EQ(players[0].alliance, 3);
    EXPECT_EQ(players[0].colour, 0x0000FF);
    EXPECT_EQ(players[0].present, 1);
    EXPECT_EQ(players[1].present, 1);
    // A draw above 500 gives Rovivadi; 500 and below gives Karvon.
    EXPECT_EQ(players[1].race, draw > 500 ? kRaceRovivadi : kRaceKarvon);
    // An open slot that nobody took is no player of the mission.
    EXPECT_EQ(players[2].present, 0);
}

TEST_F(SessionPlayers, LinkedPairsPointAtTheLastMatchingObjectOfTheOwner) {
    // The mark on the type makes its objects candidates for pairing.
    types_.types[kWorker1].markC5 = 1;
    ASSERT_TRUE(CreateObject(1, 1, kWorker1, 0, 0, nullptr));
    GAME_OBJECT* a = LastCreatedObject();
    ASSERT_TRUE(CreateObject(2, 2, kWorker1, 0, 0, nullptr));
    GAME_OBJECT* b = LastCreatedObject();
    ASSERT_TRUE(CreateObject(3, 3, kWorker1, 1, 0, nullptr));
    GAME_OBJECT* other_owner = LastCreatedObject();
    ASSERT_TRUE(CreateObject(4, 4, kWorker1, kNeutralOwner, 0, nullptr));
    GAME_OBJECT* alone = LastCreatedObject();
    // Each names the other's number: a is 1 and looks for 2, b is 2 and looks for 1.
    a->teleportNumber = 1, a->teleportTarget = 2;
    b->teleportNumber = 2, b->teleportTarget = 1;
    // This one also has number 2 and lies behind b in the pool, so a would be linked to it if
    // owners were not compared.
    other_owner->teleportNumber = 2;
    alone->teleportTarget = 9;
    LinkObjectPairs();
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(b->partner, a);
    // No object has number 9, so the neutral object becomes its own partner and is marked, rather
    // than being left with a null pointer.
    EXPECT_EQ(alone->partner, alone);
    EXPECT_EQ(alone->neutralPairMark, 1);
}

TEST_F(SessionPlayers, BalancePopulationMovesOneIntoTheRoomiestBuilding) {
    ASSERT_TRUE(CreateObject(1, 1, kStore1, 0, 0, nullptr));
    GAME_OBJECT* store = LastCreatedObject();
    store->carriedLoad = 2;
    ASSERT_TRUE(CreateObject(5, 5, kWorker1, 0, 0, nullptr));
    GAME_OBJECT* worker = LastCreatedObject();
    worker->populationShare = 1;
    PLAYER_STATE& r = PLAYERS[0];
    // Five are used against housing for four, so one has to move. Afterwards 5 - 1 = 4 are used,
    // housed falls from 2 to 1, the store's load from 2 to 1 and the worker's share from 1 to 0.
    r.populationUsed = 5, r.populationExtra = 1, r.housing = 4, r.housed = 2;
    r.leastRoomBuilding = store;
    r.lastPopulationObject = worker;
    // Player 1 has population but no building to take anyone, so his count stays at 3 and he is
    // marked as over his limit.
    PLAYERS[1].populationUsed = 3;  // no room anywhere
    BalancePopulation();
    EXPECT_EQ(r.overPopulation, 0);
    EXPECT_EQ(r.populationUsed, 4);
    EXPECT_EQ(r.housed, 1);
    EXPECT_EQ(store->carriedLoad, 1);
    EXPECT_EQ(worker->populationShare, 0);
    EXPECT_EQ(PLAYERS[1].overPopulation, 1);
    EXPECT_EQ(PLAYERS[1].populationUsed, 3);
}

// ---- Landing parties ----

TEST_F(SessionPlayers, OnlyRaceTwoLandingUnitsAreKeptOnce) {
    PLAYER_STATE& r = PLAYERS[0];
    r.race = 2;
    // The second lander is a duplicate, the worker and store are no landing types, and -1 and
    // kTypeCount lie just outside the type table on either side. Only the first lander is kept.
    for (int32_t type : {int32_t{kLander}, int32_t{kWorker2}, int32_t{kLander}, int32_t{kStore2}, -1, int32_t{kTypeCount}})
        AddLandingType(r, type);
    EXPECT_EQ(r.landingTypeCount, 1);
    EXPECT_EQ(r.landingTypes[0], kLander);
    PLAYERS[1].race = 1;
    // The same type is refused for a record of race 1.
    AddLandingType(PLAYERS[1], kLander);
    EXPECT_EQ(PLAYERS[1].landingTypeCount, 0);
}

// Creation tells the records: a complete object marks its type as had, and a landing type met
// by a race-2 player joins its landing types.
TEST_F(SessionPlayers, CreationMarksTypesHadAndMeetsLandingTypes) {
    // Connects object creation to the player records; the created lander reaches both lists only
    // through it.
    InstallSessionPlayers();
    PLAYER_STATE& r = PLAYERS[0];
    r.race = 2;
    // The research list must cover all types before creation writes to it by type number.
    SizePlayerResearch(r, kTypeCount);
    ASSERT_TRUE(CreateObject(6, 6, kLander, 0, 0, nullptr));
    EXPECT_EQ(r.landingTypeCount, 1);
    EXPECT_EQ(r.landingTypes[0], kLander);
    // The value 2 marks a type the player has had; a type never created stays at 0.
    EXPECT_EQ(r.research[kLander], 2);
    EXPECT_EQ(r.research[kWorker2], 0);
}

TEST_F(SessionPlayers, FullLandingSlotsStartNothingAndLoseAFinishedUnit) {
    PLAYER_STATE& r = PLAYERS[0];
    r.race = 2;
    r.landingEnabled = 1;
    AddLandingType(r, kLander);
    // Each slot holds another type, so the lander has neither a slot of its own nor an empty one.
    for (LANDING_SLOT& slot : r.landingStock) slot = {kWorker2, 3};
    LandingTick(r);
    // The next type is chosen even when no slot can take it; only the countdown stays off.
    EXPECT_EQ(r.landingNextType, kLander);
    EXPECT_EQ(r.landingCountdown, 0);  // no slot to take it

    for (LANDING_SLOT& slot : r.landingStock) slot = {0, 0};
    LandingTick(r);
    // Half of the lander's 12 ticks, because no slot holds this type yet.
    EXPECT_EQ(r.landingCountdown, 6);  // a new type takes half the landing time
    // The slots fill up while the unit is on its way, so when the six ticks are over it has
    // nowhere to go and is lost without touching the stock.
    for (LANDING_SLOT& slot : r.landingStock) slot = {kWorker2, 3};  // filled meanwhile
    for (int i = 0; i < 6; ++i) LandingTick(r);
    EXPECT_EQ(r.landingCountdown, 0);
    for (const LANDING_SLOT& slot : r.landingStock) EXPECT_EQ(slot.type, kWorker2);

    // Eight is one below the limit of nine, so there is room for exactly one more.
    r.landingStock[2] = {kLander, 8};
    LandingTick(r);
    EXPECT_EQ(r.landingCountdown, 12);  // a held type takes the whole time
    // The tick above only started the countdown; these twelve run it down and add the unit, 8 + 1
    // = 9.
    for (int i = 0; i < 12; ++i) LandingTick(r);
    EXPECT_EQ(r.landingStock[2].count, 9);
    LandingTick(r);
    EXPECT_EQ(r.landingCountdown, 0);  // a slot at nine starts nothing
}

TEST_F(SessionPlayers, ALaunchCreatesNoMoreThanTheSameSlotHolds) {
    PLAYER_STATE& r = PLAYERS[0];
    r.race = 2;
    r.landingStock[0] = {kLander, 3};
    r.landingStock[1] = {kLander, 4};
    r.landingStock[2] = {kWorker2, 2};
    // Twenty are ordered but the slot holds three, so three are created and its stock falls to 0.
    r.landingOrder[0] = {kLander, 20};   // more than the stock
    // A negative order counts as none; taken as it stands it would raise the stock from 4 to 9.
    r.landingOrder[1] = {kLander, -5};   // below 0
    // Slot 2 holds two workers. Landers in other slots do not help, since an order draws only on
    // the slot with its own number.
    r.landingOrder[2] = {kLander, 2};    // another type than the slot holds
    r.landingOrder[3] = {kTypeCount, 1};  // no such type
    ASSERT_TRUE(CreateObject(30, 30, kStore2, 0, 0, nullptr));
    GAME_OBJECT* carrier = LastCreatedObject();
    LaunchLanding(r);
    // Three units were created after the carrier, yet the launch must leave the carrier as the
    // last created object.
    EXPECT_EQ(LastCreatedObject(), carrier);
    EXPECT_EQ(r.landingStock[0].count, 0);
    EXPECT_EQ(r.landingStock[1].count, 4);
    EXPECT_EQ(r.landingStock[2].count, 2);
    // Orders are used up by the launch whether or not they could be met, so none is carried out
    // again next time.
    for (const LANDING_SLOT& order : r.landingOrder) EXPECT_EQ(order.count, 0);
    int inside = 0;
    const OBJECT_POOL& pool = *GetPool(kPoolMain);
    // Landed units are inside the carrier, so they are found by their parent; each match adds 1 to
    // the sum.
    for (int32_t i = 0; i < pool.count; ++i) inside += pool[i].inUse && pool[i].parent == carrier;
    EXPECT_EQ(inside, 3);
    // Only the three units really created are counted, not the twenty ordered.
    EXPECT_EQ(r.results[8], 3);
    EXPECT_EQ(types_.types[kLander].moveClass, 4);  // restored after the creation
}

}  // namespace
}  // namespace kl::test
