/*
 * Checks how orders given to a whole selection turn into commands for its single objects.
 * BuildOrder covers production and the commandable test, SelectionOrders the context clicks,
 * formations, panel and minimap orders and cancelling. Both install fakes through global hooks.
 * The command stream's state then decides whether an order enters an object's queue at once, goes
 * to the recordOrder hook, which stores it in records_ or orders_, or is dropped. BuildOrder
 * starts in mode 0 and mostly reads queues, SelectionOrders starts in mode 1 and mostly reads the
 * recorded list. The destructors put hooks and globals back for the next test.
 */
#include "sim/selection_orders.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/game_tables.h"
#include "data/law_services.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "sim/action_table.h"
#include "sim/actions_produce.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/command_stream.h"
#include "sim/gathering.h"
#include "sim/selection.h"
#include "sim/session_interfaces.h"
#include "sim/tool_use.h"
#include "tests/sim/ability_fixture.h"

namespace {

constexpr int kWorker = 1, kBarracks = 2, kSoldier = 3, kResearch = 4, kHouse = 10, kTower = 11;

// Tests set the two fields between calls. As the cases below expect, mode 0 runs an order at once
// with or without frameLog, 1 records it, 2 and 3 drop it, and 2 with frameLog on records it
// again.
class FakeStream : public CommandStream {
public:
    int32_t Mode() const override { return mode; }
    bool FrameLogOn() const override { return frameLog; }
    int32_t mode = 0;
    bool frameLog = false;
};

class LockingLaws : public LawServices {
public:
    uint8_t GetControlLock() const override { return lock; }
    uint8_t lock = 0;
};

// Keeps addresses, not copies, so a test can check exactly which type was refused or which object
// answered. An empty list shows that no message or sound was asked for.
class RecordingView : public SelectionOrderView {
public:
    void ShowCannotBuildMessage(const OBJECT_TYPE& type) override { refused.push_back(&type); }
    void PlayAcknowledgement(const GAME_OBJECT& object) override { acknowledged.push_back(&object); }
    std::vector<const OBJECT_TYPE*> refused;
    std::vector<const GAME_OBJECT*> acknowledged;
};

// One call of the recordOrder hook, flattened so that it can be compared field by field. The mode
// says how the order enters the queue: 0 replaces what is there, 2 adds to it.
struct RECORD {
    GAME_OBJECT* object;
    int32_t code, type, x, y, mode;
    uint8_t item;
};

class BuildOrder : public kl::test::AbilityFixture {
protected:
    BuildOrder() {
        Type(kWorker).kind = kObjectUnit;
        Type(kWorker).producedList = {{kHouse, 0}};
        Type(kBarracks).kind = kObjectBuilding;
        Type(kBarracks).producedList = {{kSoldier, 0}, {kResearch, 1}};
        Type(kSoldier).kind = kObjectUnit;
        // The prices differ so that the wood left tells which order was paid: 1000 becomes 970
        // after a soldier and 990 after a research.
        Type(kSoldier).costWood = 30;
        Type(kResearch).kind = kObjectResearch;
        Type(kResearch).costWood = 10;
        Type(kHouse).kind = kObjectBuilding;
        Type(kHouse).costWood = 100;
        Type(kTower).kind = kObjectBuilding;  // no one here builds it
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        // The bounds check of a building site follows LoadedMaps[0], as the test with the narrow
        // map shows, so the 24 x 24 map has to be in place before an order is given.
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        saved_mouse_ = MOUSE_MODE;
        MOUSE_MODE = 0;
        // The verdict is a global that one test sets to impossible, so it is set here and once
        // more in the destructor.
        BUILD_CURSOR_VERDICT = kPlacementAllowed;
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        GetCommandDriverHooks().productionTime = [](uint16_t type, int) { return type == kSoldier ? 10 : 0; };
        // The lambda writes into this fixture, which is why the destructor resets the services.
        // While the stream is in mode 0 it must not be called at all; OneProducerTable checks that
        // records_ stays empty.
        GetCommandQueueServices().recordOrder = [this](GAME_OBJECT& o, const QUEUED_COMMAND& c, int32_t mode,
                                                       uint8_t item) {
            records_.push_back({&o, c.code, c.type_index, c.x, c.y, mode, item});
        };
        SetCommandStream(&stream_);
        SetLawServices(&laws_);
        SetSelectionOrderView(&view_);
    }
    ~BuildOrder() override {
        // Selected objects point back into selection_.items through selectionSlot, so the
        // selection is emptied while both sides still exist.
        ClearSelection(selection_);
        SetSelectionOrderView(nullptr);
        SetLawServices(nullptr);
        SetCommandStream(nullptr);
        ResetCommandDriverHooks();
        ResetCommandQueueServices();
        BUILD_CURSOR_VERDICT = kPlacementAllowed;
        MOUSE_MODE = saved_mouse_;
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_map_count_;
    }
    // The selection's player becomes the owner of the object added last. A test that wants the two
    // to differ, as CommandableSelections does, has to change selection_.player afterwards.
    GAME_OBJECT& Select(int type, uint8_t owner = 0) {
        GAME_OBJECT& o = Make(type, owner);
        selection_.player = owner;
        AddToSelection(selection_, o);
        return o;
    }
    // Writes straight into the queue without a price or a capacity check, so the caller has to
    // keep the total within the queue's capacity. Ten entries fill it, which the full queue row
    // relies on.
    static void QueueSoldiers(GAME_OBJECT& o, int n) {
        for (int i = 0; i < n; ++i) o.queue[o.queueCount++] = QUEUED_COMMAND{1, kSoldier, 0, 0, nullptr, 2, 255};
    }

    MapGrid map_{24, 24};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_map_count_ = 0;
    int32_t saved_mouse_ = 0;
    FakeStream stream_;
    LockingLaws laws_;
    RecordingView view_;
    SELECTION selection_;
    std::vector<RECORD> records_;
};

// Each row gives one order to a single producer and checks the return value, the wood and the
// queue length together. A refused order must leave everything as it was, so such a row repeats
// its wood in woodAfter: 29 wood against a soldier's price of 30 is refused and stays 29. An
// accepted house also leaves 1000 at 1000, because a building's price is checked here but not yet
// taken.
TEST_F(BuildOrder, OneProducerTable) {
    struct CASE {
        const char* what;
        int producer;
        uint8_t owner;
        int32_t type, x, y;
        // Flags that lift checks. kBuildStreamOrder lets through another player's object and an
        // open menu, kBuildSkipControlLock lets through the lock, and the row with
        // kBuildSkipCommandable passes with the lock set and the object owned by player 1.
        uint32_t skip;
        uint8_t lock;
        int32_t mouse;
        int32_t wood;
        int queued;  // commands already in the queue
        bool ordered;
        int32_t woodAfter;
        // Has a default so that the last row alone names it. With madnessTicks at 50 the order
        // fails although the soldier could be paid.
        uint16_t madness = 0;
    };
    const CASE cases[] = {
        {"worker builds at a cell", kWorker, 0, kHouse, 5, 6, 0, 0, 0, 1000, 0, true, 1000},
        {"building produces a unit", kBarracks, 0, kSoldier, -1, -1, 0, 0, 0, 1000, 0, true, 970},
        {"research", kBarracks, 0, kResearch, -1, -1, 0, 0, 0, 1000, 0, true, 990},
        {"not enough wood", kBarracks, 0, kSoldier, -1, -1, 0, 0, 0, 29, 0, false, 29},
        {"building short of wood", kWorker, 0, kHouse, 5, 6, 0, 0, 0, 99, 0, false, 99},
        {"type not in the list", kBarracks, 0, kHouse, 5, 6, 0, 0, 0, 1000, 0, false, 1000},
        {"type no one builds", kWorker, 0, kTower, 5, 6, 0, 0, 0, 1000, 0, false, 1000},
        {"type beyond the table", kWorker, 0, 999, 5, 6, 0, 0, 0, 1000, 0, false, 1000},
        {"no type", kWorker, 0, -1, 5, 6, 0, 0, 0, 1000, 0, false, 1000},
        {"cell left of the map", kWorker, 0, kHouse, -1, 6, 0, 0, 0, 1000, 0, false, 1000},
        {"cell below the map", kWorker, 0, kHouse, 5, 24, 0, 0, 0, 1000, 0, false, 1000},
        {"full queue", kBarracks, 0, kSoldier, -1, -1, 0, 0, 0, 1000, 10, false, 1000},
        {"another player's object", kWorker, 1, kHouse, 5, 6, 0, 0, 0, 1000, 0, false, 1000},
        {"another player's object, stream", kWorker, 1, kHouse, 5, 6, kBuildStreamOrder, 0, 0, 1000, 0, true, 1000},
        {"control lock", kBarracks, 0, kSoldier, -1, -1, 0, 1, 0, 1000, 0, false, 1000},
        {"control lock, skipped", kBarracks, 0, kSoldier, -1, -1, kBuildSkipControlLock, 1, 0, 1000, 0, true, 970},
        {"control lock, other's selection", kBarracks, 1, kSoldier, -1, -1, kBuildSkipCommandable, 1, 0, 1000, 0,
         true, 970},
        {"menu open", kBarracks, 0, kSoldier, -1, -1, 0, 0, 4, 1000, 0, false, 1000},
        {"menu open, stream", kBarracks, 0, kSoldier, -1, -1, kBuildStreamOrder, 0, 4, 1000, 0, true, 970},
        {"madness: nothing spent", kBarracks, 0, kSoldier, -1, -1, 0, 0, 0, 1000, 0, false, 1000, 50},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Producers of earlier rows would otherwise still be selected and compete for the order.
        ClearSelection(selection_);
        GAME_OBJECT& o = Select(c.producer, c.owner);
        QueueSoldiers(o, c.queued);
        o.madnessTicks = c.madness;
        PLAYERS[c.owner].wood = c.wood;
        laws_.lock = c.lock;
        MOUSE_MODE = c.mouse;
        EXPECT_EQ(OrderSelectionToBuild(selection_, c.type, c.x, c.y, c.skip), c.ordered);
        EXPECT_EQ(PLAYERS[c.owner].wood, c.woodAfter);
        // One entry more holds for both kinds of producer: the accepted rows start with an empty
        // queue, so adding and replacing give the same count.
        EXPECT_EQ(o.queueCount, c.queued + (c.ordered ? 1 : 0));
        if (c.ordered) {
            // A unit goes to the back of the queue, a building replaces it.
            const QUEUED_COMMAND& q = o.queue[0];
            // Index 0 is the back of the queue, and the entry being run sits at queueCount - 1.
            // With nothing queued before, both are the same entry.
            EXPECT_EQ(std::make_tuple(q.code, int32_t{q.type_index}, q.origin), std::make_tuple(1, c.type, 2));
            if (c.producer == kWorker) {
                EXPECT_EQ(std::make_pair(q.x, q.y), std::make_pair(c.x, c.y));
            }
        }
        EXPECT_TRUE(records_.empty());
        PLAYERS[c.owner].wood = 1000;
    }
}

// Loads are compared as they were before the order: 2, 0 and 0 soldiers. The first of the two idle
// producers wins and ends with 1, and the price is taken once. The call sorts the selection in
// place, so a position in selection_.items must not be remembered across an order.
TEST_F(BuildOrder, LeastLoadedProducerGetsTheUnit) {
    GAME_OBJECT& busy = Select(kBarracks);
    GAME_OBJECT& idle = Select(kBarracks);
    GAME_OBJECT& also_idle = Select(kBarracks);
    QueueSoldiers(busy, 2);
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kSoldier, -1, -1, 0));
    EXPECT_EQ(std::make_tuple(busy.queueCount, idle.queueCount, also_idle.queueCount), std::make_tuple(2, 1, 0));
    EXPECT_EQ(PLAYERS[0].wood, 970);
    // The selection is left sorted, the first of equal loads in front, back-pointers following.
    ASSERT_EQ(selection_.count, 3);
    EXPECT_EQ(selection_.items[0], &idle);
    EXPECT_EQ(selection_.items[1], &also_idle);
    EXPECT_EQ(selection_.items[2], &busy);
    // selectionSlot holds the address of the object's own entry. A sort that moved the items
    // without updating it would leave objects pointing at the entry of another.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(selection_.items[i]->selectionSlot, &selection_.items[i]);
}

// Each producer gets its own recorded order, in selection order, as long as the prices add up to
// no more than the wood at hand: 70 covers 30 and 60, but not 90, so the third barracks gets none.
// This reckoning must not change the player's wood.
TEST_F(BuildOrder, RecordedOrdersGoToEveryProducerThatCanPay) {
    stream_.mode = 1;
    GAME_OBJECT& a = Select(kBarracks);
    GAME_OBJECT& b = Select(kBarracks);
    Select(kBarracks);
    PLAYERS[0].wood = 70;  // two soldiers
    // A copy of the whole results, so that anything counted already while recording would show up
    // as a difference.
    const auto results = PLAYERS[0].results;
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kSoldier, 3, 4, 0));
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(records_[0].object, &a);
    EXPECT_EQ(records_[1].object, &b);
    for (const RECORD& r : records_)
        EXPECT_EQ(std::make_tuple(r.code, r.type, r.x, r.y, r.mode, int{r.item}),
                  std::make_tuple(1, kSoldier, 3, 4, 2, 255));
    // Spent only when the recorded orders run.
    EXPECT_EQ(PLAYERS[0].wood, 70);
    EXPECT_EQ(PLAYERS[0].results, results);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(selection_.items[i]->queueCount, 0);

    records_.clear();
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kResearch, -1, -1, 0));
    ASSERT_EQ(records_.size(), 1u);  // a research needs one producer
    EXPECT_EQ(records_[0].object, &a);

    records_.clear();
    ClearSelection(selection_);
    GAME_OBJECT& w1 = Select(kWorker);
    GAME_OBJECT& w2 = Select(kWorker);
    // This pays for one house, yet both workers get the order. Several builders share one site, so
    // the price is not added up per worker as it is per barracks for soldiers.
    PLAYERS[0].wood = 100;
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kHouse, 7, 8, 0));
    ASSERT_EQ(records_.size(), 2u);  // every builder
    EXPECT_EQ(std::make_tuple(records_[0].object, records_[1].object, records_[0].mode), std::make_tuple(&w1, &w2, 0));
}

// The same order is given under each stream state, and the two counts show which way it went: one
// record and an empty queue when recorded, the reverse when run at once, and 0 for both when
// dropped. A dropped order also returns false, so the caller can tell that nothing happened.
TEST_F(BuildOrder, StreamStatesDecideBetweenRecordingQueueingAndDropping) {
    struct CASE {
        int32_t mode;
        bool frameLog;
        bool ordered;
        size_t records;
        int32_t queued;
    };
    const CASE cases[] = {
        {0, false, true, 0, 1},  // no history: at once
        {1, false, true, 1, 0},  // recorded
        {2, false, false, 0, 0}, // a replay plays the recorded orders only
        {3, false, false, 0, 0},
        {2, true, true, 1, 0},   // with the frame history the live orders are recorded
        {0, true, true, 0, 1},   // the executor set the mode to 0: at once, never recorded again
    };
    GAME_OBJECT& o = Select(kBarracks);
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.frameLog);
        stream_.mode = c.mode;
        stream_.frameLog = c.frameLog;
        records_.clear();
        // Orders run at once stay in the queue. Without this the last row would find 2 entries
        // instead of 1, since the first row has already queued one.
        o.queueCount = 0;
        EXPECT_EQ(OrderSelectionToBuild(selection_, kSoldier, -1, -1, 0), c.ordered);
        EXPECT_EQ(records_.size(), c.records);
        EXPECT_EQ(o.queueCount, c.queued);
    }
}

// The verdict stays impossible through the whole test. The first order returns false, passes the
// type to the view once and leaves the worker's queue empty. The count of refusals then has to
// stay at 1, which shows that neither the stream order nor the soldier asked for the message.
TEST_F(BuildOrder, RefusedPlaceShowsTheCannotBuildMessage) {
    GAME_OBJECT& w = Select(kWorker);
    BUILD_CURSOR_VERDICT = kPlacementImpossible;
    EXPECT_FALSE(OrderSelectionToBuild(selection_, kHouse, 5, 6, 0));
    ASSERT_EQ(view_.refused.size(), 1u);
    EXPECT_EQ(view_.refused[0], &Type(kHouse));
    EXPECT_EQ(w.queueCount, 0);
    // Another machine's cursor refused nothing: a stream order builds whatever this one shows.
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kHouse, 5, 6, kBuildStreamOrder));
    EXPECT_EQ(w.queueCount, 1);
    EXPECT_EQ(view_.refused.size(), 1u);
    // A unit is no placement: the verdict does not matter.
    ClearSelection(selection_);
    Select(kBarracks);
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kSoldier, -1, -1, 0));
    EXPECT_EQ(view_.refused.size(), 1u);
}

TEST_F(BuildOrder, TheSiteMustLieOnAMapThatIsNotSquare) {
    // x counts the map's rows, y its columns, as everywhere in the simulation.
    MapGrid narrow(10, 30);
    LoadedMaps[0] = &narrow;
    GAME_OBJECT& w = Select(kWorker);
    EXPECT_FALSE(OrderSelectionToBuild(selection_, kHouse, 20, 5, 0));
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kHouse, 5, 20, 0));
    EXPECT_EQ(std::make_pair(w.queue[0].x, w.queue[0].y), std::make_pair(5, 20));
    // narrow is a local, so slot 0 must stop pointing at it before it goes out of scope.
    LoadedMaps[0] = &map_;
}

// Mouse modes and target kinds 0 to 2 pass, while the tested values beyond them fail. Whether the
// selection may be commanded depends on the owner of the object, but the sound also needs a
// matching selection player, so the last row is commandable and silent.
TEST_F(BuildOrder, CommandableSelections) {
    struct CASE {
        int32_t mouse, targetKind;
        uint8_t owner;
        int32_t selectionPlayer;
        bool commandable;
        size_t acknowledged;
    };
    const CASE cases[] = {
        {0, 0, 0, 0, true, 1}, {1, 1, 0, 0, true, 1}, {2, 2, 0, 0, true, 1},
        {3, 0, 0, 0, false, 0},  // the command pop-up
        {4, 0, 0, 0, false, 0},  // a menu
        {0, 3, 0, 0, false, 0}, {0, -1, 0, 0, false, 0},
        {0, 0, 1, 1, false, 0},  // another player's object
        {0, 0, 0, 1, true, 0},   // the local player's object in another's record: no sound here
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mouse << " " << c.targetKind << " " << int{c.owner});
        ClearSelection(selection_);
        Select(kWorker, c.owner);
        selection_.player = c.selectionPlayer;
        MOUSE_MODE = c.mouse;
        view_.acknowledged.clear();
        EXPECT_EQ(IsSelectionCommandable(selection_, c.targetKind), c.commandable);
        EXPECT_EQ(view_.acknowledged.size(), c.acknowledged);
    }
    ClearSelection(selection_);
    MOUSE_MODE = 0;
    EXPECT_FALSE(IsSelectionCommandable(selection_, 0));  // nothing selected
}

// The context orders, the panel's commands, formations and cancelling, recorded as the stream
// would get them (with the stream's store point at that moment).
class SelectionOrders : public BuildOrder {
protected:
    // Numbers start at 20 to stay clear of the types BuildOrder sets up, since these tests still
    // use kBarracks and kSoldier.
    static constexpr int kCutter = 20, kFighter = 21, kArcher = 22, kBuilder = 23, kTurret = 24, kStore = 25,
                         kStoneStore = 26, kShip = 27, kFlyer = 28, kCaster = 29, kPlain = 30, kDepot = 31;
    static constexpr uint16_t kTreeSprite = 1, kStoneSprite = 2;

    // Holds the stream's store point besides the command, because that point belongs to the stream
    // and not to the command. An order aimed at an object has x and y of -1; an order aimed at a
    // cell has a null target.
    struct ORDER {
        GAME_OBJECT* object;
        // Codes as the tables use them: 0 cancel, 2 move, 3 stay, 4 attack, 5 move attacking, 7
        // repair, 8 gather or deliver, 18 patrol, 28 board, 30 take in, 38 set the rally point, 43
        // the caster's spell.
        int32_t code, x, y;
        GAME_OBJECT* target;
        int32_t mode;
        int32_t storeX, storeY;
        GAME_OBJECT* store;
        int32_t type;
        int item;
    };

    SelectionOrders() {
        // These types get both the move slot and command 2. kTurret gets neither, which makes it
        // the type that can attack but not move.
        for (int t : {kCutter, kFighter, kArcher, kBuilder, kFlyer, kCaster, kPlain}) {
            Type(t).kind = kObjectUnit;
            Type(t).actionSlots[kSlotMove] = 0;
            Give(t, {2});
        }
        // The cutter's one tool is for trees, so a click on stone has to end as a plain move.
        Type(kCutter).effects[kToolGatherTree] = std::make_unique<EFFECT_RECORD>();
        Arm(kFighter, true, false);
        Give(kFighter, {4});
        Type(kFighter).effects[kToolWeapon]->kindTwoSeen = 1;  // may strike trees
        Arm(kArcher, true, true);
        Give(kArcher, {4});
        Type(kBuilder).effects[kToolRepair] = std::make_unique<EFFECT_RECORD>();
        Type(kTurret).kind = kObjectUnit;  // cannot move
        Arm(kTurret, true, false);
        for (int t : {kStore, kStoneStore, kDepot}) Type(t).kind = kObjectBuilding;
        Type(kStore).specialBits = 1;       // wood
        Type(kStoneStore).specialBits = 2;  // stone
        Type(kShip).kind = kObjectUnit;
        Type(kShip).actionSlots[kSlotMove] = 0;
        Type(kShip).optB6.Fill(4);
        // Lists the types the ship takes. The cutter is left out on purpose: its click on the ship
        // has to give a move instead of boarding.
        for (int t : {kFighter, kPlain}) Type(kShip).unitNames.indexes.push_back(static_cast<int16_t>(t));
        Type(kFlyer).moveClass = 8;
        Give(kCaster, {43});
        // back() is the command that Give has just added, so the cost has to be set before the
        // caster gets another one. Casters in the tests can pay with 5 or more magic.
        Type(kCaster).commands.back().param[4] = 5;  // magic
        // Replaces the hook set by BuildOrder, so these tests fill orders_ and leave records_
        // empty. The store point is copied during the call because the order for the next object
        // may overwrite it in the stream.
        GetCommandQueueServices().recordOrder = [this](GAME_OBJECT& o, const QUEUED_COMMAND& c, int32_t mode,
                                                       uint8_t item) {
            const COMMAND_STREAM& stream = GameCommandStream();
            orders_.push_back({&o, c.code, c.x, c.y, c.target, mode, stream.storeX, stream.storeY, stream.storeObject,
                               c.type_index, item});
        };
        GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE l;
            l.kind = sprite == kTreeSprite ? kKindTree : sprite == kStoneSprite ? kKindStone : 0;
            l.rows = l.columns = 1;
            return l;
        };
        // The nearest resource of the kind from the searcher's store point, first in scan order.
        GetGatheringHooks().findResource = [this](int32_t& x, int32_t& y, bool, int32_t kind, GAME_OBJECT& unit) {
            // Noted before the scan, so searchers_ also counts a search that finds nothing.
            searchers_.push_back({unit.cellX, unit.cellY, unit.storeX, unit.storeY, unit.storeObject});
            int32_t best = -1;
            for (int32_t cx = 0; cx < map_.rows(); ++cx)
                for (int32_t cy = 0; cy < map_.cols(); ++cy) {
                    if (ResourceKindAt(0, cx, cy) != kind) continue;
                    const int32_t d = std::max(std::abs(cx - unit.storeX), std::abs(cy - unit.storeY));
                    if (best >= 0 && d >= best) continue;
                    best = d;
                    x = cx;
                    y = cy;
                }
            return best >= 0;
        };
        GetGatheringHooks().storeRouteLength = [](GAME_OBJECT&, GAME_OBJECT&) { return 5; };
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) {
                map_.Cell(x, y).flags = kCellWalkable;
                // Areas are written directly instead of being counted, so a resource placed later
                // does not change the area number of its cell.
                map_.RouteArea(x, y) = 1;
            }
        saved_current_map_ = CurrentMapIndex;
        CurrentMapIndex = 0;
        stream_.mode = 1;
        PendingCommand = kNoPendingCommand;
    }
    ~SelectionOrders() override {
        // The object lists and alliances live in the global PLAYERS and would outlast the test.
        // The stores in them were appended by address, so they have to go along with the objects.
        for (auto& layer : PLAYERS[0].objectLists)
            for (OBJECT_LIST& list : layer) list.Clear();
        for (int p = 0; p < 2; ++p) PLAYERS[p].allied.fill(0);
        COMMAND_STREAM& stream = GameCommandStream();
        stream.storeX = stream.storeY = -1;
        stream.storeObject = nullptr;
        PendingCommand = kNoPendingCommand;
        CurrentMapIndex = saved_current_map_;
        ResetGatheringHooks();
        ResetCellQueryHooks();
    }

    // An empty entry in firstWeapons is enough to count as armed against the ground, one in
    // secondWeapons against flyers. The call replaces the type's whole weapon record, so a field
    // such as kindTwoSeen has to be set after it, as is done for kFighter.
    void Arm(int type, bool ground, bool air) {
        auto weapon = std::make_unique<EFFECT_RECORD>();
        if (ground) weapon->firstWeapons.emplace_back();
        if (air) weapon->secondWeapons.emplace_back();
        Type(type).effects[kToolWeapon] = std::move(weapon);
        Type(type).hasAttack = 1;
    }
    // Starts the object sound and complete at 100 of 100, so a test lowers just the value it is
    // about: hitPoints of 60 make it damaged, builtPoints of 30 unfinished. It is not added to the
    // selection.
    GAME_OBJECT& Put(int type, int16_t x, int16_t y, uint8_t owner = 0) {
        GAME_OBJECT& o = Make(type, owner);
        o.cellX = x;
        o.cellY = y;
        o.hitPoints = o.maxHitPoints = o.builtPoints = 100;
        o.creationTick = 1;
        return o;
    }
    // Takes no owner, so the object belongs to player 0. Unlike Select it leaves selection_.player
    // alone.
    GAME_OBJECT& Pick(int type, int16_t x, int16_t y) {
        GAME_OBJECT& o = Put(type, x, y);
        AddToSelection(selection_, o);
        return o;
    }
    void PlaceResource(int32_t x, int32_t y, uint16_t sprite, uint16_t amount = 50) {
        MAP_CELL& cell = map_.Cell(x, y);
        // Without the walkable flag nothing can stand on the resource, so an order at this cell
        // means reaching it from beside.
        cell.flags = 0;
        cell.object_sprite = sprite;
        cell.amount = amount;
    }
    std::vector<std::pair<int32_t, int32_t>> Cells() const {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (const ORDER& o : orders_) cells.emplace_back(o.x, o.y);
        return cells;
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const ORDER& o : orders_) codes.push_back(o.code);
        return codes;
    }

    // The values are copied during the call, because the searching unit shows the clicked cell as
    // its position and store point only then.
    struct SEARCH {
        int32_t x, y;
        uint16_t storeX, storeY;
        GAME_OBJECT* store;
    };
    std::vector<ORDER> orders_;
    std::vector<SEARCH> searchers_;
    int32_t saved_current_map_ = 0;
};

// Move is the answer when no special action fits, and stay takes its place for the turret. Near
// misses are listed beside the hits, such as wood brought to a stone store or a wood store reached
// with 0 carried, so a condition lost from the decision shows up as a wrong code.
TEST_F(SelectionOrders, RightClickOnObjectsTable) {
    // Only player 0's side of the alliance is set. The rows with owner 2 rely on it: the damaged
    // building is repaired and the flyer is not attacked.
    PLAYERS[0].allied[2] = 1;
    struct CASE {
        const char* what;
        int selected;
        int target;
        uint8_t targetOwner;
        int32_t code;
        uint16_t hitPoints = 100, builtPoints = 100;
        uint8_t carriedKind = 0;
        uint16_t carried = 0;
    };
    const CASE cases[] = {
        {"enemy on the ground", kFighter, kPlain, 1, 4},
        {"own unit: move to it", kFighter, kPlain, 0, 2},
        {"allied unit, armed: no attack", kArcher, kFlyer, 2, 2},
        {"enemy flyer, ground weapons only: move to it", kFighter, kFlyer, 1, 2},
        {"enemy flyer, anti-air weapons", kArcher, kFlyer, 1, 4},
        {"enemy, unarmed", kPlain, kPlain, 1, 2},
        {"enemy flyer, ground weapons, cannot move: stay", kTurret, kFlyer, 1, 3},
        {"own damaged building: repair", kBuilder, kStore, 0, 7, 60},
        {"own building under construction: repair", kBuilder, kStore, 0, 7, 100, 30},
        {"allied damaged building: repair", kBuilder, kStore, 2, 7, 60},
        {"own damaged building, no repair tool", kPlain, kStore, 0, 2, 60},
        {"own sound building", kBuilder, kStore, 0, 2},
        {"own wood store, carrying wood: deliver", kCutter, kStore, 0, 8, 100, 100, 16, 5},
        {"own stone store, carrying wood", kCutter, kStoneStore, 0, 2, 100, 100, 16, 5},
        {"own wood store, carrying nothing", kCutter, kStore, 0, 2, 100, 100, 16, 0},
        {"allied wood store, carrying wood", kCutter, kStore, 2, 2, 100, 100, 16, 5},
        {"own carrier with room: board", kFighter, kShip, 0, 28},
        {"own carrier not complete", kFighter, kShip, 0, 2, 100, 30},
        {"carrier that does not take the type", kCutter, kShip, 0, 2},
        {"carrier selected, passenger it takes: take in", kShip, kPlain, 0, 30},
        {"enemy carrier is attacked", kFighter, kShip, 1, 4},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSelection(selection_);
        orders_.clear();
        GAME_OBJECT& s = Pick(c.selected, 3, 3);
        s.carriedKind = c.carriedKind;
        s.carriedAmount = c.carried;
        // Targets of earlier rows still stand at (9, 9), so the order has to follow the pointer in
        // ORDER_TARGET and not the cell.
        GAME_OBJECT& t = Put(c.target, 9, 9, c.targetOwner);
        t.hitPoints = c.hitPoints;
        t.builtPoints = c.builtPoints;
        OrderSelectionByRightClick(selection_, ORDER_TARGET{&t, 9, 9, kOrderTargetObject});
        ASSERT_EQ(orders_.size(), 1u);
        const ORDER& o = orders_[0];
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(std::make_tuple(o.object, o.target, o.x, o.y, o.mode), std::make_tuple(&s, &t, -1, -1, 0));
        if (c.code == 8) {
            // The delivery point is the store itself.
            EXPECT_EQ(std::make_tuple(o.storeX, o.storeY, o.store), std::make_tuple(-1, -1, &t));
        }
    }
}

// Kind 1 marks a landscape click, but the order still depends on what the cell holds and on the
// unit's tools. The same tree gives the fighter an attack and the archer a move, and the empty
// cell at (4, 4) gives even the fighter a move.
TEST_F(SelectionOrders, RightClickOnLandscapeAndProducers) {
    PlaceResource(9, 9, kTreeSprite);
    PlaceResource(15, 15, kStoneSprite);
    struct CASE {
        const char* what;
        int selected;
        int32_t x, y, kind;
        int32_t code;
    };
    const CASE cases[] = {
        {"tree, a weapon that strikes trees", kFighter, 9, 9, 1, 4},
        {"tree, a weapon that does not", kArcher, 9, 9, 1, 2},
        {"stone the cutter cannot gather", kCutter, 15, 15, 1, 2},
        {"stone, a weapon that strikes trees", kFighter, 15, 15, 1, 2},
        {"a landscape click on an empty cell", kFighter, 4, 4, 1, 2},
        {"tree, cannot move", kTurret, 9, 9, 1, 3},
        {"producing building: rally point at the tree", kBarracks, 9, 9, 1, 38},
        {"producing building: rally point on the ground", kBarracks, 4, 4, 0, 38},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSelection(selection_);
        orders_.clear();
        GAME_OBJECT& s = Pick(c.selected, 3, 3);
        OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, c.x, c.y, c.kind});
        // A failed ASSERT leaves the test here, so the lines below can read orders_[0] without a
        // check of their own.
        ASSERT_EQ(orders_.size(), 1u);
        EXPECT_EQ(std::make_tuple(orders_[0].object, orders_[0].code, orders_[0].x, orders_[0].y, orders_[0].target),
                  std::make_tuple(&s, c.code, c.x, c.y, static_cast<GAME_OBJECT*>(nullptr)));
    }
    // A producing building first: everything selected sets the rally point, even units.
    ClearSelection(selection_);
    orders_.clear();
    Pick(kBarracks, 3, 3);
    Pick(kFighter, 4, 4);
    OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 9, 9, 1});
    EXPECT_EQ(Codes(), (std::vector<int32_t>{38, 38}));
}

// Six cutters share four trees. The first gets the clicked tree, each search adds the next
// nearest, and then the list starts over, so cutters five and six get (10, 10) and (12, 10). The
// findResource hook would return the same tree each time, so trees already found have to leave the
// map during the spread and return afterwards. Different amounts show that each tree got its own
// back.
TEST_F(SelectionOrders, GatherersSpreadOverTheNearestTrees) {
    // The clicked tree, two near ones and one far away; a stone between them is not a tree.
    PlaceResource(10, 10, kTreeSprite, 40);
    PlaceResource(12, 10, kTreeSprite, 41);
    PlaceResource(10, 13, kTreeSprite, 42);
    PlaceResource(11, 11, kStoneSprite, 43);
    PlaceResource(22, 22, kTreeSprite, 44);
    GAME_OBJECT& store = Put(kStore, 5, 5);
    // Put does not enter the store in the player's list, and a delivery store is looked for there.
    PLAYERS[0].objectLists[0][0].AppendObject(&store);
    std::vector<GAME_OBJECT*> cutters;
    for (int i = 0; i < 6; ++i) cutters.push_back(&Pick(kCutter, static_cast<int16_t>(2 + i), 2));
    Pick(kFighter, 3, 4);  // strikes the tree itself
    OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 10, 10, 1});
    // The fighter's order comes first although it was picked last, which is why the cutters are
    // read from index i + 1.
    ASSERT_EQ(orders_.size(), 7u);
    EXPECT_EQ(std::make_pair(orders_[0].code, orders_[0].x), std::make_pair(4, 10));
    const std::vector<std::pair<int32_t, int32_t>> cells = {{10, 10}, {12, 10}, {10, 13},
                                                            {22, 22}, {10, 10}, {12, 10}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const ORDER& o = orders_[i + 1];
        EXPECT_EQ(std::make_tuple(o.object, o.code, o.x, o.y, o.target),
                  std::make_tuple(cutters[i], 8, cells[i].first, cells[i].second, static_cast<GAME_OBJECT*>(nullptr)));
        // Every gatherer delivers from the clicked cell to the one store found.
        EXPECT_EQ(std::make_tuple(o.storeX, o.storeY, o.store), std::make_tuple(10, 10, &store));
    }
    // Each search starts at the clicked cell; the store is known from the first on.
    ASSERT_EQ(searchers_.size(), 4u);
    for (const SEARCH& s : searchers_)
        EXPECT_EQ(std::make_tuple(s.x, s.y, int{s.storeX}, int{s.storeY}), std::make_tuple(10, 10, 10, 10));
    EXPECT_EQ(searchers_[0].store, &store);
    // The trees are back on the map as they were.
    for (auto [x, y, amount] : std::initializer_list<std::tuple<int32_t, int32_t, int>>{
             {10, 10, 40}, {12, 10, 41}, {10, 13, 42}, {22, 22, 44}}) {
        EXPECT_EQ(map_.Cell(x, y).object_sprite, kTreeSprite);
        EXPECT_EQ(int{map_.Cell(x, y).amount}, amount);
    }
    EXPECT_EQ(map_.Cell(11, 11).object_sprite, kStoneSprite);
    // The gatherers themselves keep what they had until the recorded orders run.
    for (const GAME_OBJECT* c : cutters)
        EXPECT_EQ(std::make_tuple(c->storeObject, int{c->carriedKind}, int{c->storeX}),
                  std::make_tuple(static_cast<GAME_OBJECT*>(nullptr), 0, 0xFFFF));
}

// With three trees and no fourth to find, cutters four to six get the same cells as cutters one to
// three, in the same order.
TEST_F(SelectionOrders, SurplusGatherersGoRoundTheFoundTrees) {
    PlaceResource(10, 10, kTreeSprite);
    PlaceResource(12, 10, kTreeSprite);
    PlaceResource(10, 13, kTreeSprite);
    for (int i = 0; i < 6; ++i) Pick(kCutter, static_cast<int16_t>(2 + i), 2);
    OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 10, 10, 1});
    EXPECT_EQ(Cells(), (std::vector<std::pair<int32_t, int32_t>>{
                           {10, 10}, {12, 10}, {10, 13}, {10, 10}, {12, 10}, {10, 13}}));
    EXPECT_EQ(orders_[0].store, nullptr);  // no store listed
}

// The limit cuts by selection order: of 53 cutters the first fifty get an order and the last three
// get none, not even a move. With a single tree they all share x = 10.
TEST_F(SelectionOrders, AtMostFiftyGatherersTakePart) {
    PlaceResource(10, 10, kTreeSprite);
    std::vector<GAME_OBJECT*> cutters;
    for (int i = 0; i < 53; ++i)
        cutters.push_back(&Pick(kCutter, static_cast<int16_t>(i % 20), static_cast<int16_t>(i / 20)));
    OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 10, 10, 1});
    ASSERT_EQ(orders_.size(), 50u);
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(std::make_tuple(orders_[i].object, orders_[i].x), std::make_tuple(cutters[i], 10));
}

// The expected cells fit this reckoning: the group's low corner goes to the click minus half its
// extent, and offsets from that corner are cut to 65 percent. In the first case the extent is 4,
// so the corner is 15 - 2 = 13 and an offset of 4 becomes 2, giving 13 and 15. In the second the
// corner is 9 - 5 = 4, and the other unit's place is 4 + 6 = 10, where it already stands. At click
// 23 the sum 18 + 6 = 24 is pulled back to 23.
TEST_F(SelectionOrders, FormationKeepsTheShapeCompressed) {
    struct PLACE {
        int type;
        int16_t x, y;
    };
    struct CASE {
        const char* what;
        std::vector<PLACE> group;
        int32_t x, y, code;
        // Listed in selection order. An object that takes no part leaves no entry, and the stay
        // order carries no cell, hence its -1, -1.
        std::vector<std::tuple<int32_t, int32_t, int32_t>> orders;  // code, x, y of the movable ones
    };
    const CASE cases[] = {
        {"a square of four, 65 % of its size around the click",
         {{kFighter, 2, 2}, {kFighter, 6, 2}, {kCutter, 2, 6}, {kPlain, 6, 6}},
         15, 15, 2,
         {{2, 13, 13}, {2, 15, 13}, {2, 13, 15}, {2, 15, 15}}},
        {"one already nearer than its place stays",
         {{kFighter, 0, 0}, {kFighter, 10, 10}},
         9, 9, 2,
         {{2, 4, 4}, {3, -1, -1}}},
        {"places beyond the map are pulled onto it",
         {{kFighter, 0, 0}, {kFighter, 10, 10}},
         23, 23, 2,
         {{2, 18, 18}, {2, 23, 23}}},
        {"attack: move attacking, except onto the clicked cell; without attack move",
         {{kFighter, 0, 0}, {kPlain, 2, 0}, {kArcher, 4, 0}},
         10, 10, 4,
         {{5, 8, 10}, {2, 9, 10}, {4, 10, 10}}},
        {"patrol only for those that can",
         {{kFighter, 0, 0}, {kFighter, 4, 0}},
         10, 10, 18,
         {}},
        {"what cannot move takes no part",
         {{kTurret, 20, 20}, {kFighter, 2, 2}, {kStore, 0, 0}},
         10, 10, 2,
         {{2, 10, 10}}},
    };
    // In the last case the turret and the store must not count towards the extent either: the
    // fighter is then a group of one with extent 0 and gets the clicked cell itself.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSelection(selection_);
        orders_.clear();
        for (const PLACE& p : c.group) Pick(p.type, p.x, p.y);
        OrderSelectionInFormation(selection_, c.x, c.y, c.code);
        std::vector<std::tuple<int32_t, int32_t, int32_t>> got;
        for (const ORDER& o : orders_) got.emplace_back(o.code, o.x, o.y);
        EXPECT_EQ(got, c.orders);
    }
    // A right click on the ground is a move in formation.
    ClearSelection(selection_);
    orders_.clear();
    // The extent is 4 in x and 0 in y, so the units go to x = 13 and x = 15 and share y = 15.
    Pick(kFighter, 2, 2);
    Pick(kFighter, 6, 2);
    OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 15, 15, 0});
    EXPECT_EQ(Cells(), (std::vector<std::pair<int32_t, int32_t>>{{13, 15}, {15, 15}}));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 2}));
}

// The first object decides for the whole group: with the barracks in front everyone sets the rally
// point, with the fighter in front the barracks gets a plain move. Otherwise armed types get 5 and
// the rest 2, and the turret gets 5 although it cannot move. No formation is kept, so each order
// has the cell (7, 8) itself.
TEST_F(SelectionOrders, MinimapOrderToACell) {
    Minimap minimap;
    Minimap* saved = CurrentMinimap;
    CurrentMinimap = &minimap;
    struct CASE {
        std::vector<int> group;
        std::vector<int32_t> codes;
    };
    const CASE cases[] = {
        {{kFighter, kPlain, kTurret}, {5, 2, 5}},
        {{kBarracks, kFighter}, {38, 38}},
        {{kFighter, kBarracks}, {5, 2}},
    };
    for (const CASE& c : cases) {
        ClearSelection(selection_);
        orders_.clear();
        // A fresh pulse for each row, so a counter of 1 means that this call alone set the mark,
        // once and not per object.
        minimap.order_target = MINIMAP_PULSE{};
        for (int type : c.group) Pick(type, 3, 3);
        OrderSelectionToPoint(selection_, 7, 8);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(Cells(), (std::vector<std::pair<int32_t, int32_t>>(c.codes.size(), {7, 8})));
        EXPECT_EQ(std::make_tuple(minimap.order_target.row, minimap.order_target.column, minimap.order_target.counter),
                  std::make_tuple(7, 8, 1));
    }
    // Another player's selection takes no orders and leaves no mark.
    ClearSelection(selection_);
    orders_.clear();
    minimap.order_target = MINIMAP_PULSE{};
    GAME_OBJECT& enemy = Put(kFighter, 3, 3, 1);
    AddToSelection(selection_, enemy);
    OrderSelectionToPoint(selection_, 7, 8);
    EXPECT_TRUE(orders_.empty());
    EXPECT_EQ(minimap.order_target.counter, 0);
    // minimap is a local, so the global must not keep its address. The checks above are all
    // EXPECTs, so a failed one does not skip this line.
    CurrentMinimap = saved;
}

// OrderSelectionCommand takes its code from PendingCommand, OrderSelectionCommandCode from its
// argument. The first two rows show where they differ: the plain unit, which has no attack,
// follows with a move in the one and gets nothing in the other.
TEST_F(SelectionOrders, PanelCommands) {
    GAME_OBJECT& enemy = Put(kPlain, 12, 12, 1);
    const ORDER_TARGET at_enemy{&enemy, 12, 12, kOrderTargetObject};
    struct CASE {
        const char* what;
        int32_t code;
        bool explicitCode;
        ORDER_TARGET target;
        std::vector<std::tuple<int32_t, int32_t, int32_t, GAME_OBJECT*>> orders;  // code, x, y, target
    };
    GAME_OBJECT* none = nullptr;
    // For the attack on the ground the group spans 4 cells in x, so its corner is 12 - 2 = 10 and
    // the offsets 2 and 4 become 1 and 2: cells 10, 11 and 12. The archer's place is the clicked
    // cell, so it gets 4 there and not 5.
    const CASE cases[] = {
        {"attack an object; the one without attack moves to it", 4, false, at_enemy,
         {{4, -1, -1, &enemy}, {2, -1, -1, &enemy}, {4, -1, -1, &enemy}}},
        {"the button's attack: no move for the one without", 4, true, at_enemy,
         {{4, -1, -1, &enemy}, {4, -1, -1, &enemy}}},
        {"attack on the ground goes in formation", 4, false, ORDER_TARGET{nullptr, 12, 12, 0},
         {{5, 10, 12, none}, {2, 11, 12, none}, {4, 12, 12, none}}},
        {"move: all have it", 2, false, at_enemy, {{2, -1, -1, &enemy}, {2, -1, -1, &enemy}, {2, -1, -1, &enemy}}},
        {"patrol is given at the cell: in formation, none can", 18, false, at_enemy, {}},
        {"no one can repair", 7, false, at_enemy, {}},
    };
    Pick(kFighter, 0, 0);
    Pick(kPlain, 2, 0);
    Pick(kArcher, 4, 0);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        orders_.clear();
        PendingCommand = c.code;
        if (c.explicitCode)
            OrderSelectionCommandCode(selection_, c.target, c.code);
        else
            OrderSelectionCommand(selection_, c.target);
        std::vector<std::tuple<int32_t, int32_t, int32_t, GAME_OBJECT*>> got;
        for (const ORDER& o : orders_) got.emplace_back(o.code, o.x, o.y, o.target);
        EXPECT_EQ(got, c.orders);
    }
    // A command without a target is given at the clicked cell, not at the object.
    Give(kFighter, {21});
    orders_.clear();
    PendingCommand = 21;
    OrderSelectionCommand(selection_, at_enemy);
    ASSERT_EQ(orders_.size(), 1u);
    EXPECT_EQ(std::make_tuple(orders_[0].code, orders_[0].x, orders_[0].y, orders_[0].target),
              std::make_tuple(21, 12, 12, none));
    // The current command goes to everyone, able or not.
    orders_.clear();
    PendingCommand = 7;
    // This call does not ask who has the command. The same code 7 gave no order through
    // OrderSelectionCommand in the table above.
    OrderSelectionCurrentCommand(selection_, at_enemy);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{7, 7, 7}));
    orders_.clear();
    // Without a pending command both calls have to return without giving an order.
    PendingCommand = kNoPendingCommand;
    OrderSelectionCurrentCommand(selection_, at_enemy);
    OrderSelectionCommand(selection_, at_enemy);
    EXPECT_TRUE(orders_.empty());
}

// The stream has one store point for all, so it must be set anew before each object's order is
// passed on. Otherwise the second cutter's order would carry (6, 7) and the first one's store. A
// null store has to be written as well, not skipped.
TEST_F(SelectionOrders, EachObjectTakesItsOwnStorePointIntoTheStream) {
    // The cutter type starts with command 2 alone, and a panel command passes over objects that
    // lack it.
    Give(kCutter, {8});
    GAME_OBJECT& store = Put(kStore, 1, 1);
    GAME_OBJECT& a = Pick(kCutter, 3, 3);
    GAME_OBJECT& b = Pick(kCutter, 4, 4);
    a.storeX = 6, a.storeY = 7, a.storeObject = &store;
    b.storeX = 8, b.storeY = 9;
    PendingCommand = 8;
    OrderSelectionCommand(selection_, ORDER_TARGET{nullptr, 10, 10, 1});
    ASSERT_EQ(orders_.size(), 2u);
    EXPECT_EQ(std::make_tuple(orders_[0].storeX, orders_[0].storeY, orders_[0].store), std::make_tuple(6, 7, &store));
    EXPECT_EQ(std::make_tuple(orders_[1].storeX, orders_[1].storeY, orders_[1].store),
              std::make_tuple(8, 9, static_cast<GAME_OBJECT*>(nullptr)));
}

// One caster alone gets the order. They all stand at y = 10 like the enemy, so the distance is 10
// - x, and the spell costs 5. In the third case the caster at x = 8 is 2 away but has 4 magic, so
// the one at x = 6, 4 away, takes it. On equal distance the earlier pick stays chosen.
TEST_F(SelectionOrders, OneCasterTheNearestThatCanPay) {
    GAME_OBJECT& enemy = Put(kPlain, 10, 10, 1);
    struct CASE {
        const char* what;
        std::vector<std::tuple<int, int16_t, uint16_t>> casters;  // type, x, magic
        int chosen;  // -1 none
    };
    const CASE cases[] = {
        {"the nearest", {{kCaster, 0, 10}, {kCaster, 6, 10}, {kCaster, 4, 10}}, 1},
        {"the first of equals", {{kCaster, 0, 10}, {kCaster, 7, 10}, {kCaster, 7, 10}}, 1},
        {"the nearest cannot pay", {{kCaster, 0, 10}, {kCaster, 8, 4}, {kCaster, 6, 10}}, 2},
        {"the nearest has not the spell", {{kCaster, 0, 10}, {kPlain, 9, 10}}, 0},
        {"no one can pay", {{kCaster, 0, 1}, {kCaster, 5, 0}}, -1},
    };
    PendingCommand = 43;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSelection(selection_);
        orders_.clear();
        std::vector<GAME_OBJECT*> picked;
        for (auto [type, x, magic] : c.casters) {
            GAME_OBJECT& o = Pick(type, x, 10);
            o.magic = magic;
            picked.push_back(&o);
        }
        OrderSelectionCommand(selection_, ORDER_TARGET{&enemy, 10, 10, kOrderTargetObject});
        if (c.chosen < 0) {
            EXPECT_TRUE(orders_.empty());
            // No order was recorded in this row, so there is no orders_[0] to look at.
            continue;
        }
        ASSERT_EQ(orders_.size(), 1u);
        EXPECT_EQ(std::make_tuple(orders_[0].object, orders_[0].code, orders_[0].target),
                  std::make_tuple(picked[static_cast<size_t>(c.chosen)], 43, &enemy));
    }
}

// A cancel is an order like the others and passes through the same stream decision. Its type field
// says what to cancel, with 0xFFFF for everything, and mode 2 keeps it from replacing the queue it
// is meant to work on. Both objects get each cancel, in selection order.
TEST_F(SelectionOrders, CancelByTypeAndAll) {
    GAME_OBJECT& a = Pick(kBarracks, 3, 3);
    GAME_OBJECT& b = Pick(kBarracks, 5, 5);
    CancelSelectionProduction(selection_, kSoldier);
    CancelSelectionAllProduction(selection_);
    ASSERT_EQ(orders_.size(), 4u);
    const std::tuple<GAME_OBJECT*, int32_t, int32_t, int32_t, int> expected[] = {
        {&a, kSoldier, -1, 2, 255}, {&b, kSoldier, -1, 2, 255}, {&a, 0xFFFF, -1, 2, 255}, {&b, 0xFFFF, -1, 2, 255}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(orders_[i].code, 0);
        EXPECT_EQ(std::make_tuple(orders_[i].object, orders_[i].type, orders_[i].x, orders_[i].mode, orders_[i].item),
                  expected[i]);
    }
    // Without a recorded history the cancel runs at once: the lowest such production below the
    // running one goes, then the running one.
    orders_.clear();
    stream_.mode = 0;
    // In mode 0 the cancel is carried out inside the call, so the action handlers have to be
    // installed before it.
    InstallActionTable();
    for (GAME_OBJECT* o : {&a, &b}) QueueSoldiers(*o, 3);
    CancelSelectionProduction(selection_, kSoldier);
    EXPECT_EQ(std::make_pair(a.queueCount, b.queueCount), std::make_pair(2, 2));
    // One call ends the running production only, so the queues go from 2 to 1 and not to 0.
    CancelSelectionAllProduction(selection_);
    EXPECT_EQ(std::make_pair(a.queueCount, b.queueCount), std::make_pair(1, 1));
    // Lays out an empty handler set, so that the actions installed above do not stay in place for
    // other tests.
    LayOutGameHandlers(GAME_HANDLER_SET{});
    EXPECT_TRUE(orders_.empty());
    // Dropped in a replay; another player's selection cancels nothing.
    orders_.clear();
    stream_.mode = 2;
    CancelSelectionProduction(selection_, kSoldier);
    EXPECT_TRUE(orders_.empty());
    stream_.mode = 1;
    ClearSelection(selection_);
    GAME_OBJECT& enemy = Put(kBarracks, 3, 3, 1);
    AddToSelection(selection_, enemy);
    CancelSelectionAllProduction(selection_);
    EXPECT_TRUE(orders_.empty());
}

// Six calls to two units make twelve orders, whichever code each unit gets. Shift changes just the
// mode written into an order, 0 to replace the queue and 2 to append. The queues have to stay
// empty in all rows, because neither a recorded nor a dropped order touches them.
TEST_F(SelectionOrders, ShiftAppendsAndReplaysDropTheOrders) {
    GAME_OBJECT& enemy = Put(kPlain, 12, 12, 1);
    PlaceResource(9, 9, kTreeSprite);
    bool shift = false;
    // Captures the local by reference, so a row presses or releases the key by assigning shift.
    GetCommandQueueServices().shiftHeld = [&shift] { return shift; };
    // Each kind of order once.
    const auto give_all = [&] {
        OrderSelectionByRightClick(selection_, ORDER_TARGET{&enemy, 12, 12, kOrderTargetObject});
        OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 9, 9, 1});
        OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 15, 15, 0});
        OrderSelectionToPoint(selection_, 4, 4);
        // The two calls below read this. Without a pending command they would give no order, and
        // the twelve would shrink to eight.
        PendingCommand = 4;
        OrderSelectionCommand(selection_, ORDER_TARGET{&enemy, 12, 12, kOrderTargetObject});
        OrderSelectionCurrentCommand(selection_, ORDER_TARGET{nullptr, 5, 5, 0});
    };
    Pick(kFighter, 3, 3);
    Pick(kCutter, 4, 3);
    struct CASE {
        bool shift;
        int32_t mode;
        bool frameLog;
        size_t orders;
        int32_t queueMode;
    };
    const CASE cases[] = {
        {false, 1, false, 12, 0},
        {true, 1, false, 12, 2},
        {true, 2, true, 12, 2},   // the frame history gives them again: recorded
        {false, 2, false, 0, 0},  // a replay plays the recorded orders only
        {true, 3, false, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shift << " " << c.mode << " " << c.frameLog);
        shift = c.shift;
        stream_.mode = c.mode;
        stream_.frameLog = c.frameLog;
        orders_.clear();
        give_all();
        EXPECT_EQ(orders_.size(), c.orders);
        for (const ORDER& o : orders_) EXPECT_EQ(o.mode, c.queueMode);
        for (int i = 0; i < selection_.count; ++i) EXPECT_EQ(selection_.items[i]->queueCount, 0);
    }
}

// Also pins down the queue's layout: the entry at queueCount - 1 is the one being run, and an
// order appended with Shift enters at index 0 and moves the others up. After (6, 7) and then (4,
// 5) with Shift, x reads 4 at index 0 and 6 at index 1.
TEST_F(SelectionOrders, OrdersRunAtOnceWithoutAHistory) {
    stream_.mode = 0;
    bool shift = false;
    GetCommandQueueServices().shiftHeld = [&shift] { return shift; };
    GAME_OBJECT& store = Put(kStore, 20, 20);
    PLAYERS[0].objectLists[0][0].AppendObject(&store);
    PlaceResource(9, 9, kTreeSprite);
    GAME_OBJECT& cutter = Pick(kCutter, 3, 3);
    // An old store point without a store, which the gather order has to overwrite with the clicked
    // cell (9, 9) and the listed store.
    cutter.storeX = cutter.storeY = 1;
    OrderSelectionByRightClick(selection_, ORDER_TARGET{nullptr, 9, 9, 1});
    EXPECT_TRUE(orders_.empty());
    ASSERT_EQ(cutter.queueCount, 1);
    EXPECT_EQ(std::make_tuple(cutter.queue[0].code, cutter.queue[0].x, cutter.queue[0].y, cutter.queue[0].origin),
              std::make_tuple(8, 9, 9, 2));
    // The delivery point goes with it, as the stream's executor would set it.
    EXPECT_EQ(std::make_tuple(int{cutter.storeX}, int{cutter.storeY}, cutter.storeObject),
              std::make_tuple(9, 9, &store));
    // Without Shift an order replaces the queue; with it, it runs after what is queued.
    OrderSelectionToPoint(selection_, 6, 7);
    ASSERT_EQ(cutter.queueCount, 1);
    EXPECT_EQ(std::make_tuple(cutter.queue[0].code, cutter.queue[0].x, cutter.queue[0].y), std::make_tuple(2, 6, 7));
    shift = true;
    OrderSelectionToPoint(selection_, 4, 5);
    ASSERT_EQ(cutter.queueCount, 2);
    EXPECT_EQ(std::make_tuple(cutter.queue[0].x, cutter.queue[1].x), std::make_tuple(4, 6));
}

}  // namespace
