/*
 * Checks the per-tick passes over the object pools: marking players that own buildings, declaring
 * defeat and victory, killing objects, and stepping and drawing the pools in order. The passes act
 * on the outside through a table of service functions, which the fixture replaces with recorders,
 * so a test compares what was called with what changed in PLAYERS, the objects and the map. A
 * defeat rests on two flags per player: buildings held before, and a building found in this tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/object_type.h"
#include "map/map_grid.h"
#include "engine/base/cp1251.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"

namespace {

enum PassType : uint16_t { kUnitType, kBuildingType, kResearchType, kPassTypeCount };

class ObjectPasses : public ::testing::Test {
protected:
    ObjectPasses() {
        types_.types.resize(kPassTypeCount);
        types_.typeCount = kPassTypeCount;
        const uint8_t kinds[kPassTypeCount] = {kObjectUnit, kObjectBuilding, kObjectResearch};
        for (int i = 0; i < kPassTypeCount; ++i) {
            types_.types[i].kind = kinds[i];
            types_.types[i].maxLife.Fill(100);
        }
        GetPoolPassHooks() = POOL_PASS_HOOKS{};
        GetObjectPassServices() = OBJECT_PASS_SERVICES{};
        GetObjectPassServices().showStatus = [this](const String& text) { status_.emplace_back(text.c_str()); };
        // A defeat stops objects by issuing command 3 in mode 0. The recorder checks both values
        // and keeps the object, so a test can list who was stopped.
        GetObjectPassServices().issueCommand = [this](GAME_OBJECT& o, const QUEUED_COMMAND& c, int mode) {
            stopped_.push_back(&o);
            EXPECT_EQ(c.code, 3);
            EXPECT_EQ(mode, 0);
        };
        InstallObjectPasses();
        // Players start in play without buildings or allies. Such a player cannot be defeated, so
        // a test sets flags just for those who take part.
        for (PLAYER_STATE& p : PLAYERS) {
            ClearPlayerState(p);
            p.state = kPlayerPlaying;
            p.hasBuildings = p.hasBuildingThisTick = 0;
            p.jointVictory = 0;
            p.allied.fill(0);
        }
        // Saved because the flag is global and the defeat cases change it; the destructor puts it
        // back.
        saved_no_victory_ = NO_VICTORY_ACTION;
        NO_VICTORY_ACTION = true;
        CreateObjectPools();
    }
    ~ObjectPasses() override {
        FreeObjectPools();
        NO_VICTORY_ACTION = saved_no_victory_;
        // The service lambdas capture the fixture, so they are dropped before it goes away.
        GetPoolPassHooks() = POOL_PASS_HOOKS{};
        GetObjectPassServices() = OBJECT_PASS_SERVICES{};
    }

    GAME_OBJECT* Add(uint16_t type, uint8_t owner) {
        return AddObjectToPool(*GetPool(kPoolMain), types_, 4, 4, type, owner, 0, false);
    }

    OBJECT_TYPE_LIST types_;
    std::vector<std::string> status_;
    std::vector<GAME_OBJECT*> stopped_;
    bool saved_no_victory_ = false;
};

// One player's situation before the check and its state after it.
struct PlayerCase {
    // Had buildings and has none in this tick means out. Without the first flag a player cannot be
    // defeated.
    bool hadBuildings;
    bool buildingThisTick;
    bool jointVictory;
    int expected;
};

struct DefeatCase {
    const char* name;
    PlayerCase players[4];  // players 0-3; 4-7 take no part
    bool victoryAction;
    bool alliedAll;  // players 0-3 all allied with each other
};

constexpr int P = kPlayerPlaying, O = kPlayerOut, W = kPlayerWon;

// Out of play is who had buildings and shows none now. Of the others, those with a building
// remain, and player 0 remains even without one, which is why the second row has no winner while
// the first has. Those who remain win if there is one, or if they are allied and each has the
// common-victory flag. A victory action holds this back while player 0 remains.
const DefeatCase kDefeatCases[] = {
    {"the last player with buildings wins",
     {{true, true, false, W}, {true, false, false, O}, {false, false, false, P}, {false, false, false, P}}, false, false},
    {"a player without buildings at the start is never defeated, and player 0 still remains",
     {{false, false, false, P}, {false, false, false, P}, {true, true, false, P}, {false, false, false, P}}, false, false},
    {"two allies with the common-victory flag win together",
     {{true, false, true, O}, {false, false, true, P}, {true, true, true, W}, {true, true, true, W}}, false, true},
    {"an ally with the flag clear keeps the game going",
     {{true, false, true, O}, {false, false, true, P}, {true, true, true, P}, {true, true, false, P}}, false, true},
    {"two hostile players with the flag keep the game going",
     {{true, false, true, O}, {false, false, true, P}, {true, true, true, P}, {true, true, true, P}}, false, false},
    {"a victory action in the laws holds the victory while player 0 remains",
     {{true, true, false, P}, {true, false, false, O}, {false, false, false, P}, {false, false, false, P}}, true, false},
    {"a victory action does not hold it when player 0 is out",
     {{true, false, false, O}, {true, true, false, W}, {false, false, false, P}, {false, false, false, P}}, true, false},
    {"when nobody remains nothing is declared",
     {{true, false, false, O}, {true, false, false, O}, {false, false, false, P}, {false, false, false, P}}, false, false},
};

TEST_F(ObjectPasses, DefeatAndVictoryCases) {
    for (const DefeatCase& c : kDefeatCases) {
        SCOPED_TRACE(c.name);
        for (int p = 0; p < 4; ++p) {
            // CheckTeamDefeat changes the state, so each case starts the four players in play
            // again.
            PLAYERS[p].state = kPlayerPlaying;
            PLAYERS[p].hasBuildings = c.players[p].hadBuildings;
            PLAYERS[p].hasBuildingThisTick = c.players[p].buildingThisTick;
            PLAYERS[p].jointVictory = c.players[p].jointVictory;
            for (int q = 0; q < 4; ++q) PLAYERS[p].allied[q] = c.alliedAll && p != q;
        }
        // The global says that there is no such action, hence the inversion.
        NO_VICTORY_ACTION = !c.victoryAction;
        CheckTeamDefeat(*GetPool(kPoolMain));
        for (int p = 0; p < 4; ++p) EXPECT_EQ(PLAYERS[p].state, c.players[p].expected) << "player " << p;
        for (int p = 4; p < kPlayerCount; ++p) EXPECT_EQ(PLAYERS[p].state, kPlayerPlaying);
    }
}

TEST_F(ObjectPasses, ADefeatShowsTheTeamAndStopsItsCommandedObjects) {
    // Players 0 and 3 keep their buildings and are not allied, so player 2's defeat ends with no
    // winner and one status line is expected.
    PLAYERS[0].hasBuildings = PLAYERS[0].hasBuildingThisTick = 1;
    PLAYERS[2].hasBuildings = PLAYERS[3].hasBuildings = PLAYERS[3].hasBuildingThisTick = 1;
    PLAYERS[2].name = String("Север");
    GAME_OBJECT* unit = Add(kUnitType, 2);
    GAME_OBJECT* hidden = Add(kUnitType, 2);
    hidden->hidden = 1;
    GAME_OBJECT* busy = Add(kUnitType, 2);
    busy->command.code = 40;
    GAME_OBJECT* research = Add(kResearchType, 2);
    GAME_OBJECT* other = Add(kUnitType, 3);
    (void)research;
    (void)other;
    CheckTeamDefeat(*GetPool(kPoolMain));
    EXPECT_EQ(PLAYERS[2].state, kPlayerOut);
    ASSERT_EQ(status_.size(), 1u);
    EXPECT_EQ(status_[0], std::string("Смерть команды"_cp.text) + " " + String("Север").c_str());
    // One of five objects is stopped: the hidden one, the one busy with command 40, the research
    // object and player 3's unit are passed over.
    EXPECT_EQ(stopped_, std::vector<GAME_OBJECT*>{unit});
}

TEST_F(ObjectPasses, TheUnitPassMarksBuildingsAndSkipsTheTypelessPlaceholder) {
    int updated = 0;
    GetObjectPassServices().updateObject = [&updated](GAME_OBJECT&) { ++updated; };
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    // A slot can be in use without having a type. The pass must skip it before reading the type,
    // so one update is counted, for the building.
    GAME_OBJECT& placeholder = pool[0];
    placeholder.inUse = 1;
    placeholder.keepSlot = 1;
    pool.count = 1;
    Add(kBuildingType, 1);
    PLAYERS[1].hasBuildings = 1;
    UpdateUnitPool(pool, kPlayerCount);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(PLAYERS[1].hasBuildingThisTick, 1);
    EXPECT_EQ(PLAYERS[1].state, kPlayerPlaying);  // player 0 remains even without buildings
}

TEST_F(ObjectPasses, DetachingAChildRenumbersTheLaterOnes) {
    types_.types[kBuildingType].flags = 8;  // keeps numbered children
    GAME_OBJECT* parent = Add(kBuildingType, 1);
    GAME_OBJECT* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = Add(kUnitType, 1);
        kids[i]->parent = parent;
        kids[i]->childOrder = i * 2;
        kids[i]->childCount = 1;
    }
    parent->childCount = 6;
    parent->carriedLoad = 5;
    // A child takes its own place and those of its children with it, here 1 + 1 = 2. Later orders
    // drop from 2 and 4 to 0 and 2, and the parent's count from 6 to 4.
    KillObject(*kids[0]);
    EXPECT_EQ(kids[0]->dyingTicks, 200);
    EXPECT_EQ(kids[0]->hidden, 1);
    EXPECT_EQ(kids[1]->childOrder, 0);
    EXPECT_EQ(kids[2]->childOrder, 2);
    EXPECT_EQ(parent->childCount, 4);
    EXPECT_EQ(parent->carriedLoad, 3);  // a living type of size 0 counts 2
}

}  // namespace

namespace {

// Keeps the objects in the order of the calls with their ghost mark, so one comparison covers pool
// order, skipped objects and marks.
class RecordingDrawList : public ObjectDrawList {
public:
    void AddObject(GAME_OBJECT& object, bool ghost, int32_t order) override {
        added.push_back({&object, ghost});
        EXPECT_EQ(order, 0);
    }
    std::vector<std::pair<GAME_OBJECT*, bool>> added;
};

TEST_F(ObjectPasses, FrameAndDrawPassesRunThePoolsInOrderAndMarkGhosts) {
    // The typeless slot and the research object must turn up in neither pass.
    GAME_OBJECT& placeholder = (*GetPool(kPoolMain))[0];
    placeholder.inUse = 1;
    GetPool(kPoolMain)->count = 1;
    GAME_OBJECT* unit = Add(kUnitType, 1);
    Add(kResearchType, 1);
    GAME_OBJECT* passive = AddObjectToPool(*GetPool(kPoolPassive), types_, 1, 1, kUnitType, 8, 0, false);
    GAME_OBJECT* ghost = AddObjectToPool(*GetPool(kPoolGhosts), types_, 1, 1, kBuildingType, 1, 0, false);
    std::vector<GAME_OBJECT*> stepped;
    GetObjectPassServices().frameStep = [&stepped](GAME_OBJECT& o) { stepped.push_back(&o); };
    RunFramePasses();
    // The frame pass takes the passive pool before the main one, the draw pass the main one first;
    // the ghosts come last in both.
    EXPECT_EQ(stepped, (std::vector<GAME_OBJECT*>{passive, unit, ghost}));
    RecordingDrawList list;
    DrawObjectPools(list);
    using Entry = std::pair<GAME_OBJECT*, bool>;
    EXPECT_EQ(list.added, (std::vector<Entry>{{unit, false}, {passive, false}, {ghost, true}}));
}

}  // namespace

namespace {

TEST_F(ObjectPasses, KillingABuildingReleasesItsReservedCellsOnly) {
    MapGrid map(8, 8);
    // The map is local to this test, so the previous entry must be restored before it goes out of
    // scope; the fixture does not touch LoadedMaps.
    MapGrid* saved = LoadedMaps[0];
    const int32_t saved_count = LoadedMapCount;
    LoadedMaps[0] = &map;
    LoadedMapCount = 1;
    types_.types[kBuildingType].footprintWidth = 2;
    types_.types[kBuildingType].footprintHeight = 3;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) map.Cell(r, c).flags = kCellReserved | kCellWalkable;
    int taken_off = 0;
    GetObjectPassServices().takeOffMap = [&taken_off](GAME_OBJECT&) { ++taken_off; };
    GAME_OBJECT* hall = Add(kBuildingType, 1);
    hall->reservedCellX = 2;
    hall->reservedCellY = 3;
    hall->attackTarget = 5;
    KillObject(*hall);
    KillObject(*hall);  // already hidden: not taken off the map twice
    EXPECT_EQ(taken_off, 1);
    EXPECT_EQ(hall->attackTarget, -1);
    EXPECT_EQ(hall->reservedCellX, kNoCell);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Width runs along rows and height along columns: from (2, 3) a 2 x 3 footprint covers
            // rows 2 and 3 and columns 3 to 5. Just the reserved bit goes there; the walkable bit
            // stays.
            const bool inside = r >= 2 && r < 4 && c >= 3 && c < 6;
            EXPECT_EQ(map.Cell(r, c).flags, inside ? kCellWalkable : (kCellReserved | kCellWalkable)) << r << "," << c;
        }
    LoadedMaps[0] = saved;
    LoadedMapCount = saved_count;
}

}  // namespace
