#include "sim/selection_orders.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/law_services.h"
#include "map/map_grid.h"
#include "sim/actions_produce.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/selection.h"
#include "sim/session_interfaces.h"
#include "tests/sim/ability_fixture.h"

namespace {

constexpr int kWorker = 1, kBarracks = 2, kSoldier = 3, kResearch = 4, kHouse = 10, kTower = 11;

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

class RecordingView : public SelectionOrderView {
public:
    void ShowCannotBuildMessage(const OBJECT_TYPE& type) override { refused.push_back(&type); }
    void PlayAcknowledgement(const GAME_OBJECT& object) override { acknowledged.push_back(&object); }
    std::vector<const OBJECT_TYPE*> refused;
    std::vector<const GAME_OBJECT*> acknowledged;
};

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
        Type(kSoldier).costWood = 30;
        Type(kResearch).kind = kObjectResearch;
        Type(kResearch).costWood = 10;
        Type(kHouse).kind = kObjectBuilding;
        Type(kHouse).costWood = 100;
        Type(kTower).kind = kObjectBuilding;  // no one here builds it
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        saved_mouse_ = MOUSE_MODE;
        MOUSE_MODE = 0;
        BUILD_CURSOR_VERDICT = kPlacementAllowed;
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        GetCommandDriverHooks().productionTime = [](uint16_t type, int) { return type == kSoldier ? 10 : 0; };
        GetCommandQueueServices().recordOrder = [this](GAME_OBJECT& o, const QUEUED_COMMAND& c, int32_t mode,
                                                       uint8_t item) {
            records_.push_back({&o, c.code, c.type_index, c.x, c.y, mode, item});
        };
        SetCommandStream(&stream_);
        SetLawServices(&laws_);
        SetSelectionOrderView(&view_);
    }
    ~BuildOrder() override {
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
    GAME_OBJECT& Select(int type, uint8_t owner = 0) {
        GAME_OBJECT& o = Make(type, owner);
        selection_.player = owner;
        AddToSelection(selection_, o);
        return o;
    }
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

TEST_F(BuildOrder, OneProducerTable) {
    struct CASE {
        const char* what;
        int producer;
        uint8_t owner;
        int32_t type, x, y;
        uint32_t skip;
        uint8_t lock;
        int32_t mouse;
        int32_t wood;
        int queued;  // commands already in the queue
        bool ordered;
        int32_t woodAfter;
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
        ClearSelection(selection_);
        GAME_OBJECT& o = Select(c.producer, c.owner);
        QueueSoldiers(o, c.queued);
        o.madnessTicks = c.madness;
        PLAYERS[c.owner].wood = c.wood;
        laws_.lock = c.lock;
        MOUSE_MODE = c.mouse;
        EXPECT_EQ(OrderSelectionToBuild(selection_, c.type, c.x, c.y, c.skip), c.ordered);
        EXPECT_EQ(PLAYERS[c.owner].wood, c.woodAfter);
        EXPECT_EQ(o.queueCount, c.queued + (c.ordered ? 1 : 0));
        if (c.ordered) {
            // A unit goes to the back of the queue, a building replaces it.
            const QUEUED_COMMAND& q = o.queue[0];
            EXPECT_EQ(std::make_tuple(q.code, int32_t{q.type_index}, q.origin), std::make_tuple(1, c.type, 2));
            if (c.producer == kWorker) {
                EXPECT_EQ(std::make_pair(q.x, q.y), std::make_pair(c.x, c.y));
            }
        }
        EXPECT_TRUE(records_.empty());
        PLAYERS[c.owner].wood = 1000;
    }
}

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
    for (int i = 0; i < 3; ++i) EXPECT_EQ(selection_.items[i]->selectionSlot, &selection_.items[i]);
}

TEST_F(BuildOrder, RecordedOrdersGoToEveryProducerThatCanPay) {
    stream_.mode = 1;
    GAME_OBJECT& a = Select(kBarracks);
    GAME_OBJECT& b = Select(kBarracks);
    Select(kBarracks);
    PLAYERS[0].wood = 70;  // two soldiers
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
    PLAYERS[0].wood = 100;
    EXPECT_TRUE(OrderSelectionToBuild(selection_, kHouse, 7, 8, 0));
    ASSERT_EQ(records_.size(), 2u);  // every builder
    EXPECT_EQ(std::make_tuple(records_[0].object, records_[1].object, records_[0].mode), std::make_tuple(&w1, &w2, 0));
}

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
        o.queueCount = 0;
        EXPECT_EQ(OrderSelectionToBuild(selection_, kSoldier, -1, -1, 0), c.ordered);
        EXPECT_EQ(records_.size(), c.records);
        EXPECT_EQ(o.queueCount, c.queued);
    }
}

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

}  // namespace
