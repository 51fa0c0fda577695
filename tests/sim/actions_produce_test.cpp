/*
 * Runs the handlers for unit production, construction, cancelling, transformation, masking and
 * research, and follows what they do to players' stocks. An order normally passes through
 * StartProduction and is then ticked until the answer is no longer 1. No game loop runs, so the
 * tests move the clock themselves through GAME_SECONDS and SECOND_TICK. Placement, map lookups,
 * animations and base types are answered by hooks, which lets a test change one condition at a
 * time. Stocks lie in the global PLAYERS records, where results keeps the running totals of what
 * was spent.
 */
#include "sim/actions_produce.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/game_config.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/player_state.h"
#include "session_fixture.h"

namespace kl::test {
namespace {

// Indexes into the type list, so the kinds array in SetUp has to keep this order. One test turns
// kTower into a research type.
enum : int32_t { kWorker, kBarracks, kSite, kSiteBase, kSoldier, kArcher, kTower, kTypeCount };

class ActionsProduce : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        const uint8_t kinds[kTypeCount] = {kObjectUnit,  kObjectBuilding, kObjectBuilding, kObjectBuilding,
                                           kObjectUnit,  kObjectUnit,     kObjectBuilding};
        FillTestTypes(types_, kinds);
        for (OBJECT_TYPE& t : types_.types)
            if (t.kind == kObjectUnit) t.actionSlots[kSlotMove] = 1;
        types_.types[kBarracks].footprintWidth = types_.types[kBarracks].footprintHeight = 2;
        types_.types[kSite].constructionFrames = 3;  // built in stages: starts at 1 hit point
        types_.types[kSite].footprintWidth = types_.types[kSite].footprintHeight = 2;
        types_.types[kSite].costWood = 100;
        types_.types[kSite].costStone = 40;
        // These prices differ from those of kSite, so the size of a refund shows which type it was
        // worked out from.
        types_.types[kSiteBase].costWood = 70;
        types_.types[kSiteBase].costMineral2 = 5;
        types_.types[kSoldier].productionTime = 10;
        types_.types[kSoldier].costWood = 30;
        types_.types[kArcher].costWood = 20;
        CreateObjectPools();
        // The whole set is copied because several of its members are replaced, and TearDown puts
        // it back in one go.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        hooks.gameBuild = true;
        // The answer is read from placement_ at each call, so a test can change it between two
        // ticks. The lambda holds this, so it must not stay installed after the fixture is gone.
        hooks.testPlacement = [this](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) {
            return placement_;
        };
        InstallObjectInit();
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        ResetActionProduceHooks();
        ResetCommandQueueServices();
        // The map cells of these tests hold no occupancy: the objects are found in the pool.
        GetActionProduceHooks().objectAtCell = [](int32_t x, int32_t y, int32_t) -> GAME_OBJECT* {
            OBJECT_POOL& pool = *GetPool(kPoolMain);
            // Only the object's own cell is compared, so a 2 by 2 building is found at cellX,
            // cellY and not on the rest of its footprint.
            for (int32_t s = 0; s < pool.Capacity(); ++s)
                if (pool[s].inUse && pool[s].type && pool[s].cellX == x && pool[s].cellY == y) return &pool[s];
            return nullptr;
        };
        GetActionProduceHooks().playAnimation = [](GAME_OBJECT& o, int32_t slot) {
            // Reports success only if the type has an animation in that slot. The sign test comes
            // first because a negative slot would index outside the array.
            return slot >= 0 && o.type->actionSlots[slot] >= 0;
        };
        GAME_SECONDS = 0;
        SECOND_TICK = 0;
        // Clearing a record keeps its stocks.
        for (PLAYER_STATE& record : PLAYERS) record.wood = record.stone = record.minerals = record.energy = 0;
    }
    void TearDown() override {
        ResetActionProduceHooks();
        ResetCommandQueueServices();
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_map_count_;
        SetInitObjectFromType(nullptr);
        RestorePartTypeFlags();
        GetObjectCreationHooks() = saved_hooks_;
        GetObjectSightHooks() = OBJECT_SIGHT_HOOKS{};
        FreeObjectPools();
        SECOND_TICK = 1;
        SessionTest::TearDown();
    }
    // Goes through CreateObject, so the creation hooks set above apply, and picks up the result at
    // once, before another creation can replace it as the last object.
    GAME_OBJECT& Make(int32_t type, int32_t x, int32_t y, int owner = 0) {
        EXPECT_TRUE(CreateObject(x, y, type, owner, 0, nullptr));
        return *LastCreatedObject();
    }
    // The meaning of x and y depends on who produces. For a worker's construction they are the
    // cell of the site; for a building, x starts at -1 and is used for the progress, while y
    // carries the population the unit takes.
    static QUEUED_COMMAND Produce(int32_t type, int32_t x = -1, int32_t y = -1) {
        QUEUED_COMMAND c;
        c.code = 1;
        c.type_index = static_cast<uint16_t>(type);
        c.x = x;
        c.y = y;
        return c;
    }
    // The last entry becomes the top of the queue, which is the production that is running.
    static void SetQueue(GAME_OBJECT& o, const std::vector<QUEUED_COMMAND>& entries) {
        for (size_t i = 0; i < entries.size(); ++i) o.queue[i] = entries[i];
        o.queueCount = static_cast<int32_t>(entries.size());
    }

    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    MapGrid map_{32, 32};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_map_count_ = 0;
    int32_t placement_ = kPlacementAllowed;
};

TEST_F(ActionsProduce, CancellingASiteRefundsItsBaseTypeAndDestroysIt) {
    struct CASE {
        int32_t base;
        int32_t wood, energy;  // the stocks after the cancel
    };
    // A base type of none, or beyond the type table, gives nothing back and reads nothing.
    const CASE cases[] = {{kSiteBase, 70, 5}, {0xFFFF, 0, 0}, {-1, 0, 0}, {kTypeCount + 5, 0, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.base);
        // The refund is priced by the base type and not by the site's own type, so the hook
        // decides what comes back: kSiteBase returns 70 wood, and its 5 costMineral2 go to the
        // energy stock.
        GetActionProduceHooks().baseTypeOf = [&](const OBJECT_TYPE&) { return c.base; };
        PLAYERS[0].wood = PLAYERS[0].energy = 0;
        // Entries 4 and 7 hold the wood and energy spent so far. A refund is taken off them again,
        // so with kSiteBase both end at 0.
        PLAYERS[0].results[4] = 70;
        PLAYERS[0].results[7] = 5;
        GAME_OBJECT& site = Make(kSite, 10, 10);
        // Being unfinished is what makes the cancel destroy the building; a finished one has an
        // entry taken off its queue instead.
        ASSERT_LT(site.builtPoints, site.maxHitPoints);
        QUEUED_COMMAND cancel;
        cancel.code = 0;
        EXPECT_EQ(TickProductionQueue(&site, &cancel), 0);
        EXPECT_EQ(PLAYERS[0].wood, c.wood);
        EXPECT_EQ(PLAYERS[0].energy, c.energy);
        EXPECT_EQ(PLAYERS[0].results[4], 70 - c.wood);
        EXPECT_EQ(PLAYERS[0].results[7], 5 - c.energy);
        EXPECT_EQ(site.hidden, 1);
        EXPECT_GT(site.dyingTicks, 0);
        // A second cancel of the dying site gives nothing more.
        EXPECT_EQ(TickProductionQueue(&site, &cancel), 0);
        EXPECT_EQ(PLAYERS[0].wood, c.wood);
    }
}

// The queue reads soldier, archer, soldier, soldier, with the last one running. The first cancel
// removes index 0, the second removes the soldier now at index 1, and the third finds no match
// except the running one and changes nothing. Each removal pays back the soldier's 30 wood.
TEST_F(ActionsProduce, CancellingATypeRemovesTheLowestMatchBelowTheRunningOne) {
    GAME_OBJECT& barracks = Make(kBarracks, 4, 4);
    ASSERT_EQ(barracks.builtPoints, barracks.maxHitPoints);
    SetQueue(barracks, {Produce(kSoldier), Produce(kArcher), Produce(kSoldier), Produce(kSoldier)});
    PLAYERS[0].wood = 0;
    QUEUED_COMMAND cancel;
    cancel.code = 0;
    cancel.type_index = kSoldier;

    EXPECT_EQ(TickProductionQueue(&barracks, &cancel), 0);
    ASSERT_EQ(barracks.queueCount, 3);
    EXPECT_EQ(barracks.queue[0].type_index, kArcher);
    EXPECT_EQ(barracks.queue[1].type_index, kSoldier);
    EXPECT_EQ(PLAYERS[0].wood, 30);

    EXPECT_EQ(TickProductionQueue(&barracks, &cancel), 0);
    ASSERT_EQ(barracks.queueCount, 2);
    EXPECT_EQ(barracks.queue[0].type_index, kArcher);
    EXPECT_EQ(barracks.queue[1].type_index, kSoldier);
    EXPECT_EQ(PLAYERS[0].wood, 60);

    // Only the running one is left of that type: it stays, nothing is refunded.
    EXPECT_EQ(TickProductionQueue(&barracks, &cancel), 0);
    EXPECT_EQ(barracks.queueCount, 2);
    EXPECT_EQ(barracks.queue[1].type_index, kSoldier);
    EXPECT_EQ(PLAYERS[0].wood, 60);
    EXPECT_EQ(barracks.hidden, 0);
}

// A cancel that names no type acts on the top entry. The soldier goes first for 30 wood and the
// archer takes over; cancelling the archer adds 20, and the empty queue gets the default command.
TEST_F(ActionsProduce, CancellingWithoutATypeDropsTheRunningProduction) {
    GAME_OBJECT& barracks = Make(kBarracks, 4, 4);
    SetQueue(barracks, {Produce(kArcher), Produce(kSoldier)});
    PLAYERS[0].wood = 0;
    QUEUED_COMMAND cancel;
    cancel.code = 0;
    EXPECT_EQ(TickProductionQueue(&barracks, &cancel), 0);
    EXPECT_EQ(PLAYERS[0].wood, 30);
    ASSERT_EQ(barracks.queueCount, 1);
    EXPECT_EQ(barracks.command.type_index, kArcher);  // the next one runs

    // Raised by hand, so that the 0 below shows it was cleared when the last production was
    // dropped.
    barracks.hasOrders = 1;
    EXPECT_EQ(TickProductionQueue(&barracks, &cancel), 0);
    EXPECT_EQ(PLAYERS[0].wood, 50);
    ASSERT_EQ(barracks.queueCount, 1);
    EXPECT_EQ(barracks.queue[0].code, DefaultCommand.code);
    EXPECT_EQ(barracks.hasOrders, 0);
}

// Production must follow the game's seconds and not the number of calls. With 3 runs between
// boundaries and 4 extra after one, the handler is called eight times a second, yet ten seconds
// must still take exactly ten boundaries.
TEST_F(ActionsProduce, TenSecondsOfProductionTakeTenSecondBoundaries) {
    // However often the driver runs between two boundaries, and however often while the flag
    // is still up after one.
    struct CASE {
        int between;       // runs with the flag down
        int afterBoundary; // further runs while the flag is still up
        bool driverPhase;  // the driver installs the next phase as the tick handler
        bool restored;     // the progress phase runs from the start (a restored game)
    };
    const CASE cases[] = {{0, 0, false, false}, {1, 0, false, false}, {7, 0, false, false},
                          {3, 4, false, false}, {3, 4, true, false},  {3, 4, false, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.between * 10 + c.afterBoundary + (c.driverPhase ? 100 : 0) + (c.restored ? 1000 : 0));
        ActionHandler tick = TickProduction;
        // Without this hook the test keeps calling TickProduction, which then has to carry on the
        // progress itself.
        GetActionProduceHooks().switchTickHandler = nullptr;
        if (c.driverPhase)
            GetActionProduceHooks().switchTickHandler = [&](GAME_OBJECT&, ActionHandler next) { tick = next; };
        GAME_OBJECT& barracks = Make(kBarracks, 4, 4);
        PLAYERS[0].populationUsed = 0;
        PLAYERS[0].populationExtra = 2;
        QUEUED_COMMAND order = Produce(kSoldier, -1, 2);  // two population, charged when ordered
        // This origin marks an order that was already paid for when it was given, so the unit is
        // finished although the player has no wood.
        order.origin = kOriginPlayer;
        EXPECT_EQ(StartProduction(&barracks, &order), 0);
        if (c.restored) {
            tick = TickProductionProgress;
            // A restored game enters the progress phase directly, so the progress that
            // TickProduction would have started is set here.
            order.x = 0;
        }
        int boundaries = 0;
        int answer = 1;
        // The limit of 20 ends the loop if production never finishes; the boundary count below
        // then fails.
        while (answer == 1 && boundaries < 20) {
            ++GAME_SECONDS;
            SECOND_TICK = 1;
            ++boundaries;
            answer = tick(&barracks, &order);
            for (int k = 0; answer == 1 && k < c.afterBoundary; ++k) answer = tick(&barracks, &order);
            // With the flag down, further calls must leave the progress alone.
            SECOND_TICK = 0;
            for (int k = 0; answer == 1 && k < c.between; ++k) answer = tick(&barracks, &order);
        }
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(boundaries, 10);
        if (c.driverPhase) {
            EXPECT_EQ(tick, &TickProductionProgress);
        }
        GAME_OBJECT* soldier = LastCreatedObject();
        ASSERT_NE(soldier, nullptr);
        EXPECT_EQ(soldier->typeIndex, kSoldier);
        // Next to the footprint of rows and columns 4-5.
        EXPECT_TRUE(soldier->cellX >= 3 && soldier->cellX <= 6 && soldier->cellY >= 3 && soldier->cellY <= 6);
        EXPECT_FALSE(soldier->cellX >= 4 && soldier->cellX <= 5 && soldier->cellY >= 4 && soldier->cellY <= 5);
        // The two population wait in populationExtra from the order on and move to populationUsed
        // once the soldier exists, so their sum does not change.
        EXPECT_EQ(PLAYERS[0].populationUsed, 2);
        EXPECT_EQ(PLAYERS[0].populationExtra, 0);
        EXPECT_EQ(PLAYERS[0].wood, 0);  // not charged again
        KillObject(barracks);
    }
}

// The order keeps its default origin and is therefore charged on its first tick. The player owns
// exactly the 30 wood it costs, so the stock goes from 30 to 0 and back, and the spent total
// returns to 0.
TEST_F(ActionsProduce, AUnitWithNoPlaceIsRefunded) {
    GAME_OBJECT& barracks = Make(kBarracks, 4, 4);
    PLAYERS[0].wood = 30;
    QUEUED_COMMAND order = Produce(kSoldier, -1, 0);
    types_.types[kSoldier].productionTime = 1;
    EXPECT_EQ(StartProduction(&barracks, &order), 0);
    // Blocked only after the start, so the order is accepted and paid, and fails at the moment the
    // soldier has to be placed.
    placement_ = kPlacementImpossible;
    SECOND_TICK = 1;
    ++GAME_SECONDS;
    EXPECT_EQ(TickProduction(&barracks, &order), 0);  // charged on the first tick, then refunded
    EXPECT_EQ(PLAYERS[0].wood, 30);
    EXPECT_EQ(PLAYERS[0].results[4], 0);
}

// The answer is 1 and not 0 because the worker is not done: its production order has become a
// repair order, code 7, aimed at the new site. The price of 100 wood and 40 stone is taken when
// the site is placed.
TEST_F(ActionsProduce, AWorkersConstructionCreatesASiteAtOneHitPoint) {
    GAME_OBJECT& worker = Make(kWorker, 2, 2);
    GAME_OBJECT& helper = Make(kWorker, 3, 2);
    PLAYERS[0].wood = 500;
    PLAYERS[0].stone = 40;
    QUEUED_COMMAND order = Produce(kSite, 10, 12);
    EXPECT_EQ(StartProduction(&worker, &order), 0);
    EXPECT_EQ(worker.targetChecksOn, 1);
    // The builder goes on to build it: its order becomes a repair of the site.
    EXPECT_EQ(TickProduction(&worker, &order), 1);
    GAME_OBJECT* site = order.target;
    ASSERT_NE(site, nullptr);
    ASSERT_GT(worker.queueCount, 0);
    EXPECT_EQ(worker.queue[worker.queueCount - 1].code, 7);
    EXPECT_EQ(worker.queue[worker.queueCount - 1].target, site);
    EXPECT_EQ(site->typeIndex, kSite);
    EXPECT_EQ(site->cellX, 10);
    EXPECT_EQ(site->cellY, 12);
    EXPECT_EQ(site->hitPoints, 1);
    EXPECT_EQ(site->builtPoints, 1);
    EXPECT_EQ(PLAYERS[0].wood, 400);
    EXPECT_EQ(PLAYERS[0].stone, 0);
    EXPECT_EQ(PLAYERS[0].results[4], 100);
    EXPECT_EQ(PLAYERS[0].results[5], 40);

    // A second builder joins the site and pays nothing.
    QUEUED_COMMAND second = Produce(kSite, 10, 12);
    EXPECT_EQ(StartProduction(&helper, &second), 0);
    // The stone is already down to 0, so this works only if an existing site of the same type is
    // joined before the price is looked at.
    EXPECT_EQ(TickProduction(&helper, &second), 1);
    EXPECT_EQ(second.target, site);
    ASSERT_GT(helper.queueCount, 0);
    EXPECT_EQ(helper.queue[helper.queueCount - 1].target, site);
    EXPECT_EQ(PLAYERS[0].wood, 400);
}

// Goes through the refusals one by one: 3 gives the order up, 1 waits five ticks and tries again.
// The map has cells 0 to 31, so a 2 by 2 site at 31 would need cell 32 and is refused like one at
// -1.
TEST_F(ActionsProduce, ConstructionWaitsEndsOrMovesUnitsAside) {
    GAME_OBJECT& worker = Make(kWorker, 2, 2);
    GAME_OBJECT& bystander = Make(kWorker, 10, 10);
    PLAYERS[0].wood = 500;
    PLAYERS[0].stone = 500;
    // Off the map, or reaching beyond it.
    for (QUEUED_COMMAND off : {Produce(kSite, -1, 3), Produce(kSite, 31, 3), Produce(kSite, 3, 31)})
        EXPECT_EQ(TickConstruction(&worker, &off), 3);
    // Short of wood.
    PLAYERS[0].wood = 10;
    QUEUED_COMMAND order = Produce(kSite, 10, 10);
    EXPECT_EQ(TickConstruction(&worker, &order), 3);
    PLAYERS[0].wood = 500;
    // A reserved cell: wait.
    GetActionProduceHooks().siteReserved = [](int32_t, int32_t, int32_t, int32_t) { return true; };
    EXPECT_EQ(TickConstruction(&worker, &order), 1);
    EXPECT_EQ(worker.waitTicks, 5);
    GetActionProduceHooks().siteReserved = nullptr;
    // A unit on the site is asked to step aside.
    GetActionProduceHooks().siteBlocker = [&](int32_t, int32_t, int32_t, int32_t) { return &bystander; };
    // The default lookup of this fixture would find the bystander at 10,10. Reporting an empty
    // cell leaves siteBlocker as the one source for the unit in the way.
    GetActionProduceHooks().objectAtCell = [](int32_t, int32_t, int32_t) -> GAME_OBJECT* { return nullptr; };
    // Zeroed because the reserved case above also left a 5 here.
    worker.waitTicks = 0;
    placement_ = kPlacementUnitsInWay;
    EXPECT_EQ(TickConstruction(&worker, &order), 1);
    EXPECT_EQ(worker.waitTicks, 5);
    EXPECT_EQ(order.target, &bystander);
    ASSERT_GT(bystander.queueCount, 0);
    EXPECT_EQ(bystander.queue[bystander.queueCount - 1].code, 9);
    // The site's type travels with the request, because the unit stepping aside needs its
    // footprint to know which cells to leave.
    EXPECT_EQ(bystander.queue[bystander.queueCount - 1].type_index, kSite);
    // Waiting costs nothing; the price is due only when the site is really placed.
    EXPECT_EQ(PLAYERS[0].wood, 500);
    // Any other refusal ends the command.
    placement_ = kPlacementImpossible;
    EXPECT_EQ(TickConstruction(&worker, &order), 3);
}

// The player has no wood, so placing the site succeeds only if the price is skipped altogether.
// The worker's own magic and invisibility stocks have to stay untouched as well.
TEST_F(ActionsProduce, WithPaymentOffNothingIsSpentOrRefunded) {
    GAME_CONFIG.freePayment = true;
    GAME_OBJECT& worker = Make(kWorker, 2, 2);
    worker.magic = 7;
    worker.invisibility = 300;
    PLAYERS[0].wood = 0;
    QUEUED_COMMAND order = Produce(kSite, 10, 12);
    EXPECT_EQ(TickProduction(&worker, &order), 1);
    ASSERT_NE(order.target, nullptr);
    EXPECT_EQ(PLAYERS[0].wood, 0);
    EXPECT_EQ(PLAYERS[0].results[4], 0);
    EXPECT_EQ(worker.magic, 7);
    EXPECT_EQ(worker.invisibility, 300);
    // Cancelling it gives nothing back either: nothing was taken.
    GetActionProduceHooks().baseTypeOf = [](const OBJECT_TYPE&) { return kSiteBase; };
    QUEUED_COMMAND cancel;
    cancel.code = 0;
    EXPECT_EQ(TickProductionQueue(order.target, &cancel), 0);
    // With payment on, this base type would have given back 70 wood.
    EXPECT_EQ(PLAYERS[0].wood, 0);
}

// The stock is 16 bits wide and stops at 0: taking 10 from 5 gives 0 and does not wrap to 65531.
// The values 300 and 256 would come out wrong if only the low byte were used, and a negative
// amount adds, so 0 less -5 is 5.
TEST_F(ActionsProduce, ObjectStocksAreLoweredInTheirOwnWidth) {
    struct CASE {
        uint16_t stock;
        int32_t amount;
        uint16_t left;
    };
    const CASE cases[] = {{300, 10, 290}, {300, 0, 300}, {5, 10, 0}, {65535, 1, 65534}, {256, 256, 0}, {0, -5, 5}};
    for (const CASE& c : cases) EXPECT_EQ(LowerObjectStock(c.stock, c.amount), c.left) << c.stock << " " << c.amount;
}

TEST_F(ActionsProduce, TransformationsNeedAnAnimationAndATargetInTheTable) {
    GAME_OBJECT& unit = Make(kWorker, 10, 10);
    OBJECT_TYPE& type = types_.types[kWorker];
    QUEUED_COMMAND command;
    command.code = 13;
    struct CASE {
        int16_t slot;
        int16_t target;
        int answer;
    };
    // kTypeCount is the first index past the table and 0x7FFF the largest value the field can
    // hold, so both ends of the invalid range are covered.
    const CASE cases[] = {
        {-1, kArcher, 3},          // no transformation animation
        {4, -1, 3},                // no target
        {4, kTypeCount, 3},        // beyond the table
        {4, 0x7FFF, 3},
        {4, kArcher, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.target);
        type.actionSlots[kSlotMutation] = c.slot;
        type.mutationTarget = c.target;
        unit.pendingType = kNoTypeIndex;
        EXPECT_EQ(TickTransform(&unit, &command), c.answer);
        // The handler only notes the new type in pendingType. A refused transformation must leave
        // the field as it was.
        EXPECT_EQ(unit.pendingType, c.answer == 0 ? c.target : kNoTypeIndex);
    }
    // Into a building: not at the map's border.
    int messages = 0;
    GetActionProduceHooks().placementMessage = [&](GAME_OBJECT&) { ++messages; };
    type.actionSlots[kSlotMutation2] = 4;
    type.mutationTarget2 = kTower;
    unit.pendingType = kNoTypeIndex;
    EXPECT_EQ(TickTransform2(&unit, &command), 0);
    EXPECT_EQ(unit.pendingType, kTower);
    // Column 0 is the map's edge, where a building may not stand. The order ends with 3 and the
    // player gets one message, while the unit at 10,10 caused none.
    GAME_OBJECT& edge = Make(kWorker, 0, 10);
    EXPECT_EQ(TickTransform2(&edge, &command), 3);
    EXPECT_EQ(messages, 1);
}

TEST_F(ActionsProduce, MaskAndUnmaskSwitchInvisibility) {
    GAME_OBJECT& unit = Make(kWorker, 10, 10);
    EXPECT_EQ(TickMask(&unit, &unit.command), 0);
    EXPECT_EQ(unit.invisibleMode, 1);
    EXPECT_EQ(TickUnmask(&unit, &unit.command), 0);
    EXPECT_EQ(unit.invisibleMode, 0);
}

// The research raises the attack of the types it lists, and only for the player who owns the
// producer. Half of the soldier's base of 8 is 4, stored in entry 1, while entry 0 stays 0.
TEST_F(ActionsProduce, AFinishedResearchTakesEffectForItsOwnerAndWalksNowhere) {
    OBJECT_TYPE& research = types_.types[kTower];
    research.kind = kObjectResearch;
    research.productionTime = 1;
    research.flags |= 1u << 3;       // the record holds an attack value
    research.attackPower.base = 50;  // percent of the type's base attack
    research.unitNames.indexes = {kSoldier};
    types_.types[kSoldier].attackPower.base = 8;
    int rallied = 0;
    GetActionProduceHooks().sendToRallyPoint = [&](GAME_OBJECT&) { ++rallied; };
    GAME_OBJECT& barracks = Make(kBarracks, 4, 4, 1);
    QUEUED_COMMAND order = Produce(kTower, -1, 0);
    EXPECT_EQ(StartProduction(&barracks, &order), 0);
    SECOND_TICK = 1;
    ++GAME_SECONDS;
    EXPECT_EQ(TickProduction(&barracks, &order), 0);
    GAME_OBJECT* made = LastCreatedObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeIndex, kTower);
    // The finished research is an object too, but it lives in a pool of its own, so the lookup is
    // made there.
    EXPECT_GE(GetPool(kPoolResearch)->SlotOf(made), 0);
    EXPECT_EQ(made->cellX, 4);  // made at the producer's own cell
    EXPECT_EQ(made->cellY, 4);
    EXPECT_EQ(types_.types[kSoldier].attackPower.player[1], 4);
    EXPECT_EQ(types_.types[kSoldier].attackPower.player[0], 0);
    // A research has nothing that could walk, so the rally hook must not be called for it; the
    // soldier below brings the count to 1.
    EXPECT_EQ(rallied, 0);
    // A unit still goes to the rally point.
    types_.types[kSoldier].productionTime = 1;
    QUEUED_COMMAND soldier = Produce(kSoldier, -1, 0);
    // The producer belongs to player 1, so the soldier's 30 wood has to be in that player's stock.
    PLAYERS[1].wood = 30;
    EXPECT_EQ(StartProduction(&barracks, &soldier), 0);
    // SECOND_TICK is still up from the research above, so moving the seconds on is enough for the
    // next boundary.
    ++GAME_SECONDS;
    EXPECT_EQ(TickProduction(&barracks, &soldier), 0);
    EXPECT_EQ(rallied, 1);
    KillObject(barracks);
}

}  // namespace
}  // namespace kl::test
