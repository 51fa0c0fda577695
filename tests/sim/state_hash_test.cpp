/*
 * Pins down what the hash of the simulation state covers and what it has to ignore. The fixture
 * builds a small fixed world in the global pools, player records and generator; the tests hash it,
 * alter something in place and compare the results. Values that steer the game have to count,
 * while addresses, display state and anything a load would bring back empty must not. A separate
 * test at the end compares SimRandom, whose draws feed the hashed sum, with RandomInt.
 */
#include <gtest/gtest.h>

#include <functional>

#include "data/object_type.h"
#include "engine/base/random.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/sim_random.h"
#include "sim/state_hash.h"

namespace {

// A fresh session state: pools with a unit, a projectile fired by it, a tree, a research and a
// ghost; the player records and the generator at fixed values.
class StateHash : public ::testing::Test {
public:
    // Type 0 gets an effect record with two weapons so that the tests can point a unit's use
    // records at entry 0 or entry 1 of its own type.
    StateHash() {
        types_.types.resize(2);
        types_.types[0].kind = kObjectUnit;
        types_.types[1].kind = kObjectProjectile;
        types_.types[0].effects[0] = std::make_unique<EFFECT_RECORD>();
        types_.types[0].effects[0]->firstWeapons.resize(2);
        Build();
    }
    // Pools and player records are global and outlive the fixture, so both are emptied for the
    // tests that follow.
    ~StateHash() override {
        FreeObjectPools();
        for (PLAYER_STATE& p : PLAYERS) p = PLAYER_STATE();
    }

    // Puts the pools, the player records and the generator back to one starting state. It frees
    // the pools first, so it can be called again at any time; pointers into the old pools are dead
    // afterwards.
    void Build() {
        FreeObjectPools();
        CreateObjectPools();
        for (PLAYER_STATE& p : PLAYERS) p = PLAYER_STATE();
        PLAYERS[1].wood = 1000;
        RANDOM_STATE = 12345;
        RANDOM_DRAW_SUM = 77;
        // The unit has to come first, since the projectile and the player record below both link
        // to it. It takes slot 0 of the main pool, where the tests look for it.
        GAME_OBJECT* unit = AddObjectToPool(*GetPool(kPoolMain), types_, 3, 4, 0, 1, 0, false);
        GAME_OBJECT* shot = AddObjectToPool(*GetPool(kPoolProjectiles), types_, 3, 4, 1, 1, 0, false);
        shot->sourceObject = unit;
        shot->flightDX = 0.1;
        AddObjectToPool(*GetPool(kPoolPassive), types_, 9, 9, 0, 8, 0, false)->name = "Oak";
        AddObjectToPool(*GetPool(kPoolResearch), types_, 0, 0, 0, 1, 0, false);
        AddObjectToPool(*GetPool(kPoolGhosts), types_, 3, 4, 0, 1, 0, false);
        // Set last: the player records were overwritten above, and the link needs the finished
        // unit.
        PLAYERS[1].mainObject = unit;
    }
    uint64_t Hash() const { return SimStateHash(counters_); }

    OBJECT_TYPE_LIST types_;
    // The counters start above 0, so multiplying one of them, as the frame counter test does,
    // really changes it.
    SIM_HASH_COUNTERS counters_{100, 120, 5};
};

TEST_F(StateHash, EqualStatesHashEqualWhereverTheyLive) {
    const uint64_t first = Hash();
    // Hashing twice gives the same number, so taking the hash neither draws from the generator nor
    // changes the state.
    EXPECT_EQ(Hash(), first);
    Build();  // new pools at other addresses
    // The links from projectile to unit and from player to unit now hold new pointers. The hash
    // can stay equal only if links enter it by what they name and not by their address.
    EXPECT_EQ(Hash(), first);
}

TEST_F(StateHash, EverySimulatedFieldCounts) {
    struct Case {
        // The name is printed on failure, as the cases run in one loop and the line number would
        // not tell them apart.
        const char* what;
        std::function<void(StateHash&)> change;
    };
    // The changes receive the fixture because some of them reach its counters or its type table;
    // the others work on the global pools, players and generator. Links are pointed at objects
    // inside the used part of a pool, since one beyond it would count as none.
    const Case cases[] = {
        {"tick", [](StateHash& t) { ++t.counters_.gameTick; }},
        {"turn", [](StateHash& t) { ++t.counters_.turnCounter; }},
        {"random state", [](StateHash&) { ++RANDOM_STATE; }},
        {"draw sum", [](StateHash&) { ++RANDOM_DRAW_SUM; }},
        {"stock", [](StateHash&) { ++PLAYERS[1].wood; }},
        {"neutral record", [](StateHash&) { PLAYERS[8].state = kPlayerAbsent; }},
        {"research", [](StateHash&) {
             // The research bytes have to be sized before one can be written; index 1 is the last
             // of the two.
             SizePlayerResearch(PLAYERS[2], 2);
             PLAYERS[2].research[1] = 2;
         }},
        {"category list", [](StateHash&) { PLAYERS[1].objectLists[0][3].AppendObject(&(*GetPool(kPoolMain))[0]); }},
        {"least-room building", [](StateHash&) { PLAYERS[1].leastRoomBuilding = &(*GetPool(kPoolMain))[0]; }},
        {"unit hit points", [](StateHash&) { ++(*GetPool(kPoolMain))[0].hitPoints; }},
        {"projectile flight", [](StateHash&) { (*GetPool(kPoolProjectiles))[0].flightDX = 0.1000001; }},
        {"link target", [](StateHash&) { (*GetPool(kPoolProjectiles))[0].sourceObject = &(*GetPool(kPoolPassive))[0]; }},
        {"passive name", [](StateHash&) { (*GetPool(kPoolPassive))[0].name = "Elm"; }},
        {"research", [](StateHash&) { (*GetPool(kPoolResearch))[0].builtPoints = 3; }},
        {"free slot", [](StateHash&) { FreeObjectSlot((*GetPool(kPoolResearch))[0]); }},
        {"count", [](StateHash&) { GetPool(kPoolMain)->count = 2; }},
        {"undo hold", [](StateHash&) {
             FreeObjectSlot((*GetPool(kPoolResearch))[0]);
             (*GetPool(kPoolResearch))[0].undoHold = 1;
         }},
        {"removed", [](StateHash&) { (*GetPool(kPoolMain))[0].removed = 1; }},
        {"command code", [](StateHash&) { (*GetPool(kPoolMain))[0].commandCode = 4; }},
        {"script position", [](StateHash&) { (*GetPool(kPoolMain))[0].scriptPosition = 12; }},
        {"height", [](StateHash&) { (*GetPool(kPoolMain))[0].height = 5; }},
        {"attacker", [](StateHash&) { (*GetPool(kPoolMain))[0].attacker = &(*GetPool(kPoolPassive))[0]; }},
        {"engaged enemy", [](StateHash&) { (*GetPool(kPoolMain))[0].lastHostile = &(*GetPool(kPoolPassive))[0]; }},
        {"follow link", [](StateHash&) { (*GetPool(kPoolMain))[0].sourceObject = &(*GetPool(kPoolPassive))[0]; }},
        {"last wait", [](StateHash&) { (*GetPool(kPoolMain))[0].lastWait = 3; }},
        {"blocking object", [](StateHash&) { (*GetPool(kPoolMain))[0].blockingObject = 2; }},
        {"use record", [](StateHash& t) {
             (*GetPool(kPoolMain))[0].useRecord = &t.types_.types[0].effects[0]->firstWeapons[1];
         }},
        {"pending tool", [](StateHash& t) {
             (*GetPool(kPoolMain))[0].pendingTool = &t.types_.types[0].effects[0]->firstWeapons[0];
         }},
        {"last use record", [](StateHash& t) {
             (*GetPool(kPoolMain))[0].lastUseRecord = &t.types_.types[0].effects[0]->firstWeapons[0];
         }},
        {"sight", [](StateHash&) { (*GetPool(kPoolMain))[0].sight.applied = 1; }},
        {"effect mode", [](StateHash&) { (*GetPool(kPoolProjectiles))[0].effectMode = 2; }},
    };
    const uint64_t base = Hash();
    for (const Case& c : cases) {
        Build();
        c.change(*this);
        EXPECT_NE(Hash(), base) << c.what;
    }
}

TEST_F(StateHash, LocalViewFieldsAndGhostsDoNotCount) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // These values belong to one machine's screen, player or connection, or to the ghost pool.
    // Machines in the same game may differ in them while playing the same simulation, so a hash
    // that included them would report a difference where there is none.
    const Case cases[] = {
        {"screen position", [] { (*GetPool(kPoolMain))[0].screenX = 17; }},
        {"local visibility", [] { (*GetPool(kPoolMain))[0].visibleToLocal = 1; }},
        {"selection", [] { (*GetPool(kPoolMain))[0].selectionSlot = &(*GetPool(kPoolMain))[1]; }},
        {"ghost", [] { (*GetPool(kPoolGhosts))[0].hitPoints = 9; }},
        {"display colour", [] { PLAYERS[1].colour16 = 0x1234; }},
        {"packet flags", [] { PLAYERS[0].packetArrived[3] = 0; }},
        {"shown view", [] { PLAYERS[2].viewShown = 1; }},
        {"remote", [] { PLAYERS[2].isRemote = 1; }},
        {"packet received", [] { PLAYERS[3].packetReceived[5] = 1; }},
        {"chat recipients", [] { PLAYERS[1].chatTo[4] = 1; }},
    };
    const uint64_t base = Hash();
    for (const Case& c : cases) {
        // The changes below touch only pools and player records, which this call renews, so no
        // case sees the change of the one before.
        Build();
        c.change();
        EXPECT_EQ(Hash(), base) << c.what;
    }
}

// What a save leaves out because it plays no more, and a load therefore rebuilds as empty, hashes
// as the load leaves it.
TEST_F(StateHash, WhatALoadRebuildsAsEmptyDoesNotCount) {
    struct Case {
        const char* what;
        std::function<void(StateHash&)> change;
    };
    // The main pool holds one unit, so the link to slot 5 points past the used count and has to
    // hash like no link at all. The dying ticks are written to a slot that is already free, whose
    // contents no longer matter.
    const Case cases[] = {
        // The neutral side has no research bytes until a load gives it zeros.
        {"neutral research", [](StateHash&) { SizePlayerResearch(PLAYERS[kNeutralOwner], 2); }},
        {"freed slot", [](StateHash&) { (*GetPool(kPoolResearch))[0].dyingTicks = 5; }},
        // A save stores a link beyond the used count as none.
        {"link above the used count", [](StateHash&) { (*GetPool(kPoolMain))[0].attacker = &(*GetPool(kPoolMain))[5]; }},
        {"stale follow link", [](StateHash&) {
             GAME_OBJECT& tree = (*GetPool(kPoolPassive))[0];
             GAME_OBJECT& unit = (*GetPool(kPoolMain))[0];
             unit.sourceObject = &tree;
             // A follow link is good only while its tick equals the creation tick of the object it
             // points at. One tick off makes it stale, so it has to hash as if it were empty
             // although the pointer is set.
             unit.sourceTick = tree.creationTick + 1;  // a newcomer took the followed one's slot
         }},
        {"another type's use record", [](StateHash& t) {
             // The unit is of type 0, so a record that belongs to type 1 is none of its own and
             // counts as no record.
             t.types_.types[1].effects[0] = std::make_unique<EFFECT_RECORD>();
             t.types_.types[1].effects[0]->firstWeapons.resize(1);
             (*GetPool(kPoolMain))[0].lastUseRecord = &t.types_.types[1].effects[0]->firstWeapons[0];
         }},
    };
    for (const Case& c : cases) {
        Build();
        for (int p = 0; p < kPlayerCount; ++p) SizePlayerResearch(PLAYERS[p], 2);
        // The slot is freed before the base is taken, because freeing it changes the hash by
        // itself. The freed slot case then alters only what is left inside.
        FreeObjectSlot((*GetPool(kPoolResearch))[0]);
        // Taken anew for each case, after the research bytes are sized and the slot is freed, so
        // that the change is the only difference left.
        const uint64_t base = Hash();
        c.change(*this);
        EXPECT_EQ(Hash(), base) << c.what;
    }
}

// A replay at another game speed, a pause or a wait for another machine runs more or fewer
// frames for the same ticks.
TEST_F(StateHash, TheFrameCounterDoesNotCount) {
    const uint64_t base = Hash();
    counters_.frameCounter *= 5;
    EXPECT_EQ(Hash(), base);
    // The counterpart: the tick sits in the same structure and does count, so the equality above
    // does not come from the counters being ignored as a whole.
    ++counters_.gameTick;
    EXPECT_NE(Hash(), base);
}

}  // namespace

namespace {

// Draws once with RandomInt, rewinds the generator and draws with SimRandom. Equal results and an
// equal state afterwards show that both use up the same random numbers, so one can replace the
// other without shifting later draws.
TEST(SimRandom, DrawsLikeRandomIntAndAddsToTheSumAtOnce) {
    // The upper bound comes first, as in both functions, and both ends are included. The last case
    // has a range of one value, so it has to give 5.
    const struct {
        int high, low;
    } cases[] = {{1000, 0}, {30000, 0}, {21600, 7200}, {5, 5}};
    for (const auto& c : cases) {
        RANDOM_STATE = 4242;
        const int expected = RandomInt(c.high, c.low, RandomPrecision::kSingle);
        const uint32_t state_after = RANDOM_STATE;
        RANDOM_STATE = 4242;
        // Starting at 10 and not 0 shows that the draw is added and does not replace the sum: a
        // draw of 5 leaves 15.
        RANDOM_DRAW_SUM = 10;
        const int drawn = SimRandom(c.high, c.low);
        EXPECT_EQ(drawn, expected);
        EXPECT_GE(drawn, c.low);
        EXPECT_LE(drawn, c.high);
        EXPECT_EQ(RANDOM_STATE, state_after);
        EXPECT_EQ(RANDOM_DRAW_SUM, 10u + static_cast<uint32_t>(drawn));
    }
    // The sum is global and goes into the state hash, so it is not left at the last case's value.
    RANDOM_DRAW_SUM = 0;
}

}  // namespace
