/*
 * Drives the object pools through creation, freeing and per-tick passes, and checks which slot
 * each creation gets. A creation takes a slot from the free list of the last pass or, when that
 * list is used up, the slot at the pool's count. FreeObjectSlot alone therefore does not make a
 * slot available: WalkPoolSlots must run first, and it also lowers the count when the top slots
 * are empty. The later tests run the unit, projectile and frame passes built on the same slots,
 * with hooks that record which objects were handled. Hooks, counters and the forced slot are
 * globals, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/object_type.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace {

// The values index types_.types, so their order must match the kinds array in the constructor.
// kTypeCount doubles as the first index that names no type.
enum TestType : uint16_t { kLivingUnit, kNature, kBuilding, kResearch, kProjectile, kTypeCount };

// A small type list: a living unit, a non-living nature object, a building, a research and a
// projectile.
class Pools : public ::testing::Test {
protected:
    Pools() {
        types_.types.resize(kTypeCount);
        types_.typeCount = kTypeCount;
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectResource, kObjectBuilding, kObjectResearch,
                                           kObjectProjectile};
        for (int i = 0; i < kTypeCount; ++i) {
            types_.types[i].kind = kinds[i];
            types_.types[i].active = 1;
            // Every type gets a life of its own, 100 + i, and then a base of 7, so a test can tell
            // which value an object was given: a kLivingUnit gets 100 for owner 3 but 7 for the
            // neutral owner.
            types_.types[i].maxLife.Fill(static_cast<uint16_t>(100 + i));
            types_.types[i].maxLife.base = 7;
        }
        types_.types[kNature].active = 0;
        // These globals outlive a test, so each test starts from empty hooks, no forced slot (-1)
        // and cleared building flags.
        GetPoolPassHooks() = POOL_PASS_HOOKS{};
        FORCED_SLOT_INDEX = -1;
        for (PLAYER_STATE& p : PLAYERS) p.hasBuildingThisTick = p.hasBuildings = 0;
    }
    ~Pools() override {
        GetPoolPassHooks() = POOL_PASS_HOOKS{};
        FORCED_SLOT_INDEX = -1;
        // Most tests keep their pool in a local variable, which is gone by now, so the pointer to
        // the last created object must not be carried into the next test.
        LAST_CREATED_OBJECT = nullptr;
    }

    // Places the object at cell (5, 6), which the creation test reads back, and returns null when
    // the pool is full.
    GAME_OBJECT* Add(OBJECT_POOL& pool, uint16_t type, uint8_t owner = 0) {
        return AddObjectToPool(pool, types_, 5, 6, type, owner, 0, false);
    }
    static int32_t SlotOf(OBJECT_POOL& pool, GAME_OBJECT* object) { return pool.SlotOf(object); }
    // Entries before readPosition have already been handed out, so the result holds just those
    // still to be taken, in the order in which they will be.
    static std::vector<uint16_t> FreeEntries(const FREE_INDEX_LIST& list) {
        return std::vector<uint16_t>(list.index.begin() + list.readPosition, list.index.begin() + list.count);
    }

    OBJECT_TYPE_LIST types_;
};

TEST_F(Pools, TheFivePoolsHaveTheirCapacities) {
    CreateObjectPools();
    for (int i = 0; i < kPoolCount; ++i) {
        ASSERT_NE(GetPool(i), nullptr);
        EXPECT_EQ(GetPool(i)->Capacity(), kPoolCapacity[i]);
        EXPECT_EQ(GetPool(i)->count, 0);
    }
    EXPECT_EQ(GetPool(5), nullptr);
    EXPECT_EQ(SlotOf(*GetPool(kPoolMain), Add(*GetPool(kPoolMain), kBuilding)), 0);  // the off-map object
    // With true the main pool keeps slot 0 back and its first object gets slot 1, while the
    // passive pool still starts at 0.
    CreateObjectPools(true);
    EXPECT_EQ(SlotOf(*GetPool(kPoolMain), Add(*GetPool(kPoolMain), kBuilding)), 1);
    EXPECT_EQ(SlotOf(*GetPool(kPoolPassive), Add(*GetPool(kPoolPassive), kNature)), 0);
    FreeObjectPools();
    EXPECT_EQ(LastCreatedObject(), nullptr);
    for (int i = 0; i < kPoolCount; ++i) EXPECT_EQ(GetPool(i), nullptr);
}

TEST_F(Pools, AddSetsTheObjectFromItsTypeAndOwner) {
    OBJECT_POOL pool(10);
    GAME_OBJECT* a = Add(pool, kLivingUnit, 3);
    GAME_OBJECT* n = Add(pool, kLivingUnit, kNeutralOwner);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SlotOf(pool, a), 0);
    EXPECT_EQ(SlotOf(pool, n), 1);
    EXPECT_EQ(pool.count, 2);
    EXPECT_EQ(a->maxHitPoints, 100);
    EXPECT_EQ(n->maxHitPoints, 7);  // the neutral side reads the base value
    EXPECT_EQ(a->cellX, 5);
    EXPECT_EQ(a->cellY, 6);
    EXPECT_TRUE(a->inUse);
    EXPECT_EQ(LastCreatedObject(), n);
    // An index equal to typeCount is refused before a slot is used up, so the count stays at 2.
    EXPECT_EQ(AddObjectToPool(pool, types_, 0, 0, kTypeCount, 0, 0, false), nullptr);  // no such type
    EXPECT_EQ(pool.count, 2);
}

TEST_F(Pools, AFullPoolRefuses) {
    OBJECT_POOL pool(3);
    for (int i = 0; i < 3; ++i) ASSERT_NE(Add(pool, kLivingUnit), nullptr);
    GAME_OBJECT* last = LastCreatedObject();
    EXPECT_EQ(Add(pool, kLivingUnit), nullptr);
    EXPECT_EQ(pool.count, 3);
    // A refused creation leaves the last created object as it was, so a caller must test the
    // returned pointer and not LastCreatedObject.
    EXPECT_EQ(LastCreatedObject(), last);
}

TEST_F(Pools, AFreedSlotIsHandedOutOnlyAfterTheNextPass) {
    OBJECT_POOL pool(10);
    for (int i = 0; i < 4; ++i) Add(pool, kLivingUnit);
    FreeObjectSlot(pool[1]);  // freed during tick n
    WalkPoolSlots(pool, nullptr);  // the pass of tick n records it in freeNext
    EXPECT_EQ(FreeEntries(pool.freeNext).size(), 0u);
    EXPECT_EQ(FreeEntries(pool.freeCurrent), std::vector<uint16_t>{1});
    // Freed in tick n: a creation before the pass of tick n + 1 appends.
    FreeObjectSlot(pool[2]);
    // Slot 2 is free by now but on no list yet. The first creation takes the listed slot 1, and
    // the second finds the list empty and appends at the count, 4.
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 1);
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 4);
    WalkPoolSlots(pool, nullptr);
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 2);
}

// An object the editor's undo holds is off the map and out of use, yet its slot is neither
// handed out nor dropped below the count until the hold ends.
TEST_F(Pools, ASlotHeldByUndoIsFreedOnlyWhenTheHoldEnds) {
    OBJECT_POOL pool(10);
    for (int i = 0; i < 4; ++i) Add(pool, kLivingUnit);
    FreeObjectSlot(pool[3]);
    pool[3].undoHold = 1;
    WalkPoolSlots(pool, nullptr);
    WalkPoolSlots(pool, nullptr);
    EXPECT_EQ(pool.count, 4) << "the held top slot stays counted";
    EXPECT_TRUE(FreeEntries(pool.freeCurrent).empty());
    // Slot 3 is out of use but held, so the creation appends at 4. That object also keeps the
    // count above 3 afterwards, so slot 3 has to come back through the free list and not through a
    // lower count.
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 4);
    pool[3].undoHold = 0;
    WalkPoolSlots(pool, nullptr);
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 3);
}

TEST_F(Pools, TakeFreeIndexSkipsSlotsInUseAgain) {
    OBJECT_POOL pool(10);
    for (int i = 0; i < 5; ++i) Add(pool, kLivingUnit);
    FreeObjectSlot(pool[1]);
    FreeObjectSlot(pool[3]);
    WalkPoolSlots(pool, nullptr);
    // The free list is {1, 3} here. Forcing slot 1 puts an object into it without removing its
    // entry, so the list may name a slot that is in use.
    FORCED_SLOT_INDEX = 1;  // re-created at its own slot
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 1);
    FORCED_SLOT_INDEX = -1;
    // The stale entry 1 is passed over and 3 is returned. Reading moves the position on even
    // though nothing is created, which is why the next call finds the list empty and gives -1.
    EXPECT_EQ(TakeFreeIndex(pool), 3);
    EXPECT_EQ(TakeFreeIndex(pool), -1);
}

TEST_F(Pools, TheCountShrinksFromTheTopAndTrimsTheList) {
    OBJECT_POOL pool(20);
    for (int i = 0; i < 8; ++i) Add(pool, kLivingUnit);
    // Slots 0, 1, 3 and 4 stay in use. The highest of them is 4, so the count falls from 8 to 5,
    // and slot 2 is the one gap left below it.
    for (int slot : {2, 5, 6, 7}) FreeObjectSlot(pool[slot]);
    WalkPoolSlots(pool, nullptr);
    EXPECT_EQ(pool.count, 5);
    // 5, 6 and 7 were recorded in this pass but lie at or above the new count.
    EXPECT_EQ(FreeEntries(pool.freeCurrent), std::vector<uint16_t>{2});
    // Slot 2 was already free and is freed a second time here, which does no harm to the count or
    // the list.
    for (int slot = 0; slot < 5; ++slot) FreeObjectSlot(pool[slot]);
    WalkPoolSlots(pool, nullptr);
    EXPECT_EQ(pool.count, 0);
    EXPECT_TRUE(FreeEntries(pool.freeCurrent).empty());
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 0);
}

TEST_F(Pools, OnePassRecordsAtMost49FreeSlots) {
    OBJECT_POOL pool(100);
    // Slot 60 stays in use, so the count remains 61 and the sixty freed slots below it must go
    // through the list, which is too short for them.
    for (int i = 0; i < 61; ++i) Add(pool, kLivingUnit);
    for (int slot = 0; slot < 60; ++slot) FreeObjectSlot(pool[slot]);
    pool[10].keepSlot = 1;
    WalkPoolSlots(pool, nullptr);
    // Slots 0 to 49 without the kept slot 10 make 49 entries, so entry 10 is slot 11 and the last
    // entry is slot 49.
    std::vector<uint16_t> free = FreeEntries(pool.freeCurrent);
    ASSERT_EQ(free.size(), static_cast<size_t>(kFreeIndexUsed));
    EXPECT_EQ(free.front(), 0);
    EXPECT_EQ(free[10], 11);  // a kept slot is not recorded
    EXPECT_EQ(free.back(), 49);
    // Taking them all, the next creation appends; the rest are found in a later pass.
    for (int i = 0; i < kFreeIndexUsed; ++i) Add(pool, kLivingUnit);
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 61);
    WalkPoolSlots(pool, nullptr);
    // Slot 10 is kept; 50 to 59 were not recorded the first time.
    EXPECT_EQ(FreeEntries(pool.freeCurrent), (std::vector<uint16_t>{50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
}

TEST_F(Pools, DyingObjectsCountDownUnlessTheirTypeIsNotLiving) {
    struct Case {
        uint16_t type;
        uint8_t dying;
        bool liveAfterPass;
        uint8_t dyingAfter;
    };
    // A living unit with 3 ticks left stays in use with 2, and with 1 left it reaches 0 and is
    // freed. The nature object is freed by its first pass although 199 ticks remain.
    const Case cases[] = {
        {kLivingUnit, 3, true, 2},
        {kLivingUnit, 1, false, 0},
        {kNature, 200, false, 199},
    };
    for (const Case& c : cases) {
        OBJECT_POOL pool(4);
        GAME_OBJECT* object = Add(pool, c.type);
        object->name = "named";
        object->dyingTicks = c.dying;
        int steps = 0;
        // The comma expression counts the call and then returns true, the answer that keeps an
        // object.
        WalkPoolSlots(pool, [&steps](int32_t, GAME_OBJECT&) { return ++steps, true; });
        EXPECT_EQ(steps, 0) << "a dying object runs no step";
        EXPECT_EQ(object->inUse != 0, c.liveAfterPass) << int(c.type) << " " << int(c.dying);
        EXPECT_EQ(object->dyingTicks, c.dyingAfter);
        EXPECT_EQ(pool.count, c.liveAfterPass ? 1 : 0);
        if (!c.liveAfterPass) {
            // Freeing the object also empties its name, so the slot's next user does not inherit
            // it.
            EXPECT_EQ(object->name.Length(), 0);
        }
    }
}

TEST_F(Pools, AnObjectAppendedDuringAPassStaysCounted) {
    OBJECT_POOL pool(10);
    for (int i = 0; i < 4; ++i) Add(pool, kLivingUnit);
    // These slots are empty but not yet listed when the pass starts, so a creation from within the
    // pass cannot take them and must append at slot 4.
    for (int slot = 1; slot < 4; ++slot) FreeObjectSlot(pool[slot]);
    std::vector<int32_t> stepped;
    GAME_OBJECT* appended = nullptr;
    WalkPoolSlots(pool, [&](int32_t slot, GAME_OBJECT&) {
        stepped.push_back(slot);
        if (appended == nullptr) appended = Add(pool, kLivingUnit);  // e.g. a unit that fires
        return true;
    });
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(SlotOf(pool, appended), 4);
    EXPECT_EQ(stepped, std::vector<int32_t>{0});  // it runs from the next pass on
    // The pass began with a count of 4 and found slot 0 as the highest in use. Lowering the count
    // to 1 would lose the object in slot 4, so the count must take in what was appended meanwhile.
    EXPECT_EQ(pool.count, 5);
    EXPECT_TRUE(FreeEntries(pool.freeCurrent) == (std::vector<uint16_t>{1, 2, 3}));
    stepped.clear();
    WalkPoolSlots(pool, [&](int32_t slot, GAME_OBJECT&) { return stepped.push_back(slot), true; });
    EXPECT_EQ(stepped, (std::vector<int32_t>{0, 4}));
}

TEST_F(Pools, AStepThatFreesItsObjectLeavesItUncounted) {
    OBJECT_POOL pool(10);
    for (int i = 0; i < 3; ++i) Add(pool, kLivingUnit);
    // A step that returns false has its object freed by the pass. Slot 2 is the top one, so the
    // same pass lowers the count to 2.
    WalkPoolSlots(pool, [](int32_t slot, GAME_OBJECT&) { return slot != 2; });
    EXPECT_FALSE(pool[2].inUse);
    EXPECT_EQ(pool.count, 2);
}

TEST_F(Pools, AReservedFirstSlotIsNeverHandedOut) {
    OBJECT_POOL pool(4);
    pool.firstSlot = 1;
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 1);
    // Forcing a slot below firstSlot has no effect, and the creation goes on to the next ordinary
    // slot, 2.
    FORCED_SLOT_INDEX = 0;
    EXPECT_EQ(SlotOf(pool, Add(pool, kLivingUnit)), 2);
    FORCED_SLOT_INDEX = -1;
    FreeObjectSlot(pool[1]);
    FreeObjectSlot(pool[2]);
    Add(pool, kLivingUnit);  // slot 3 keeps the count up
    WalkPoolSlots(pool, nullptr);
    EXPECT_EQ(FreeEntries(pool.freeCurrent), (std::vector<uint16_t>{1, 2}));
    EXPECT_FALSE(pool[0].inUse);
}

TEST_F(Pools, AutoTargetPlayerCyclesThroughTwentyTicks) {
    struct Case {
        int players;
        std::vector<int32_t> first;  // the first ticks' players after the reset
    };
    // The counter starts at 0 and is reloaded with 19 on the first tick.
    const Case cases[] = {
        {8, {-1, 9, -1, 8, -1}},  // steps of 2: 19 none, 18 gives 9, 16 gives 8
        {1, {-1, -1, -1, -1, -1}},  // steps of 10: 10 gives 1, 0 gives 0
        {0, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        OBJECT_POOL pool(1);
        // The counters are global and would otherwise carry on from the previous case, so each
        // case restarts the cycle.
        UNIT_PASS = UNIT_PASS_COUNTERS{};
        std::vector<int32_t> got;
        std::vector<int32_t> all;
        for (int tick = 0; tick < 20; ++tick) {
            UpdateUnitPool(pool, c.players);
            all.push_back(AUTO_TARGET_PLAYER);
            if (tick < 5) got.push_back(AUTO_TARGET_PLAYER);
        }
        EXPECT_EQ(got, c.first) << c.players;
        int chosen = 0;
        // Player 0 is a valid choice and -1 means none, so the test is for zero or more.
        for (int32_t p : all) chosen += p >= 0;
        // Twenty ticks take the counter from 19 down to 0, and a player is chosen where it is a
        // multiple of the step: ten times for a step of 2, and twice, at 10 and 0, for a step of
        // 10. Without players the value 0 alone gives a choice.
        EXPECT_EQ(chosen, c.players == 8 ? 10 : c.players == 1 ? 2 : 1) << c.players;
    }
}

TEST_F(Pools, TheElevenTickCycleFlagsItsReload) {
    OBJECT_POOL pool(1);
    UNIT_PASS = UNIT_PASS_COUNTERS{};
    UNIT_PASS.productionTimer = 2;
    std::vector<int> flags;
    for (int tick = 0; tick < 23; ++tick) {
        UpdateUnitPool(pool, 2);
        if (UNIT_PASS.cycle11Flag) flags.push_back(tick);
    }
    EXPECT_EQ(flags, (std::vector<int>{0, 11, 22}));
    // The timer started at 2 and 23 ticks have passed, so it stops at zero and does not run on
    // below it.
    EXPECT_EQ(UNIT_PASS.productionTimer, 0);
}

TEST_F(Pools, TheUnitPassStepsByKindAndLayer) {
    OBJECT_POOL pool(10);
    GAME_OBJECT* unit = Add(pool, kLivingUnit, 1);
    GAME_OBJECT* nature = Add(pool, kNature, 8);
    GAME_OBJECT* building = Add(pool, kBuilding, 2);
    GAME_OBJECT* research = Add(pool, kResearch, 2);
    GAME_OBJECT* other_layer = Add(pool, kBuilding, 3);
    other_layer->layer = 1;
    POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    std::vector<GAME_OBJECT*> updated, animated;
    int defeat_checks = 0;
    // The hooks below hold references to locals of this test. Nothing may run a pass after the
    // test returns until the fixture's destructor has cleared them.
    hooks.isVisibleToLocal = [](const GAME_OBJECT&) { return true; };
    hooks.updateObject = [&](GAME_OBJECT& o) { updated.push_back(&o); };
    hooks.animationStep = [&](GAME_OBJECT& o) { animated.push_back(&o); };
    hooks.checkTeamDefeat = [&](OBJECT_POOL&) { ++defeat_checks; };

    hooks.gameBuild = false;  // the editor: only the current layer
    UpdateUnitPool(pool, 8);
    EXPECT_EQ(updated, (std::vector<GAME_OBJECT*>{unit, building}));
    EXPECT_EQ(animated, std::vector<GAME_OBJECT*>{nature});
    EXPECT_TRUE(nature->visibleToLocal);
    EXPECT_EQ(defeat_checks, 0);
    // Player 3's building is on layer 1, which the editor pass skips, so the player is not marked
    // until the game pass below.
    EXPECT_FALSE(PLAYERS[3].hasBuildingThisTick);
    EXPECT_TRUE(PLAYERS[2].hasBuildingThisTick);

    updated.clear();
    hooks.gameBuild = true;
    hooks.separateDrawThread = true;
    UpdateUnitPool(pool, 8);
    EXPECT_EQ(updated, (std::vector<GAME_OBJECT*>{unit, building, other_layer}));
    // The visibility hook still answers true, yet with a separate draw thread the unit pass leaves
    // the flag cleared.
    EXPECT_FALSE(nature->visibleToLocal);
    EXPECT_TRUE(PLAYERS[3].hasBuildingThisTick);
    EXPECT_EQ(defeat_checks, 1);
    (void)research;

    MarkPlayersWithBuildings(pool);
    // Owners 1 and 8 have a unit and a nature object but no building, so they stay unmarked.
    for (int p = 0; p < kPlayerRecordCount; ++p) EXPECT_EQ(PLAYERS[p].hasBuildings, p == 2 || p == 3) << p;
}

TEST_F(Pools, HiddenProjectilesAreFreedBeforeTheirStep) {
    OBJECT_POOL pool(10);
    GAME_OBJECT* flying = Add(pool, kProjectile);
    GAME_OBJECT* hidden = Add(pool, kProjectile);
    GAME_OBJECT* ended = Add(pool, kProjectile);
    hidden->hidden = 1;
    std::vector<GAME_OBJECT*> stepped;
    GetPoolPassHooks().projectileStep = [&](GAME_OBJECT& o) {
        stepped.push_back(&o);
        // Returning false ends the projectile: it is stepped one last time and then freed, whereas
        // the hidden one is freed without a step.
        return &o != ended;
    };
    UpdateProjectiles(pool);
    EXPECT_EQ(stepped, (std::vector<GAME_OBJECT*>{flying, ended}));
    EXPECT_TRUE(flying->inUse);
    EXPECT_FALSE(hidden->inUse);
    EXPECT_FALSE(ended->inUse);
    EXPECT_EQ(pool.count, 1);
}

TEST_F(Pools, FramePassesSkipDyingAndResearchObjects) {
    OBJECT_POOL pool(10);
    GAME_OBJECT* unit = Add(pool, kLivingUnit);
    Add(pool, kResearch);
    Add(pool, kLivingUnit)->dyingTicks = 5;
    GAME_OBJECT* freed = Add(pool, kLivingUnit);
    FreeObjectSlot(*freed);
    std::vector<GAME_OBJECT*> seen;
    RunFramePass(pool, [&](GAME_OBJECT& o) { seen.push_back(&o); });
    EXPECT_EQ(seen, std::vector<GAME_OBJECT*>{unit});
    seen.clear();
    DrawProjectilePool(pool, [&](GAME_OBJECT& o) { seen.push_back(&o); });
    // The draw pass hands over two of the same four slots where the frame pass gave one, so the
    // two passes do not share one filter.
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
