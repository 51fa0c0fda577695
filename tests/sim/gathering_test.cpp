/*
 * Tests the gathering chain of one unit: walk to a resource (action 16), wait for it (17), gather
 * (8) and deliver (14). The fixture builds a 16 by 16 map with a unit, a tree and a store side by
 * side, and replaces routes, searches and strikes with simple hooks. Some tests issue a command
 * and run the driver tick by tick; others aim the unit's current command and call single handlers
 * directly. Map, players, handler set and hooks are global, so the constructor installs them and
 * the destructor puts them back or clears them.
 */
#include "sim/gathering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/unit_route.h"
#include "sim/action_table.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/targets.h"
#include "sim/tool_use.h"

namespace {

constexpr int32_t kGatherCode = 8;
constexpr uint16_t kTreeSprite = 1, kStoneSprite = 2;
constexpr int kUnitType = 0, kKarvonType = 1, kStoreType = 2, kNoToolsType = 3;

// What the stand-in use chain did, one entry per strike: the action it struck for.
std::vector<int32_t> strikes;

// The use chain as the gathering and delivery strikes leave it: one unit of the cell per
// strike, the whole load into the owner's stock.
int FakeUse(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    // Codes other than 8 and 14 are logged too and appear as a question mark in Strikes(), so an
    // unexpected strike makes the string comparison fail.
    strikes.push_back(command->code);
    if (command->code == kGatherCode) {
        MAP_CELL& cell = LoadedMaps[0]->Cell(command->x, command->y);
        --cell.amount;
        ++object->carriedAmount;
        // The strike that takes the last unit also clears the sprite and makes the cell walkable,
        // and from then on ResourceKindAt answers 0 for it. A tree of 3 is gone after the third
        // strike.
        if (cell.amount == 0) {
            cell.object_sprite = kNoSprite;
            cell.flags |= kCellWalkable;
        }
    } else if (command->code == 14) {
        // The load is booked as wood whatever kind the unit carries, so stock figures in these
        // tests mean something only for a unit gathering at a tree.
        PLAYERS[object->owner].wood += object->carriedAmount;
        object->carriedAmount = 0;
    }
    ANIMATION_CHANGED = true;
    return 1;
}

// Distance in cells where a diagonal step counts as one: from (5, 6) to (12, 12) it is max(7, 6) =
// 7.
int32_t Chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

std::unique_ptr<EFFECT_RECORD> OneUseTool() {
    auto tool = std::make_unique<EFFECT_RECORD>();
    // The count and the single entry belong together. The entry has an address of its own, which
    // lets a test check that useRecord points at the tool of the right slot.
    tool->counts[0] = 1;
    tool->firstWeapons.push_back(EFFECT_ENTRY{});
    return tool;
}

class Gathering : public ::testing::Test {
protected:
    Gathering() : map_(16, 16) {
        // The globals are saved before anything is replaced; the destructor needs these values to
        // give the next test the same start.
        saved_count_ = LoadedMapCount;
        saved_map_ = LoadedMaps[0];
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        // The whole map starts walkable, which for ResourceKindAt means no resource anywhere.
        // PlaceResource later clears the flags of single cells.
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t y = 0; y < 16; ++y) map_.Cell(x, y).flags = kCellWalkable;
        GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE s;
            s.rows = s.columns = 1;
            s.kind = sprite == kTreeSprite ? kKindTree : sprite == kStoneSprite ? kKindStone : 0;
            return s;
        };
        InitCommandInfoTable(nullptr);
        // The set has to be saved before InstallActionTable and the FakeUse override change it.
        saved_set_ = GameHandlerSet;
        InstallActionTable();
        // The override goes into the set before LayOutGameHandlers runs, so the layout is made
        // from a set that already holds FakeUse.
        GameHandlerSet.tick_use_action = FakeUse;
        LayOutGameHandlers(GameHandlerSet);
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        ResetGatheringHooks();
        strikes.clear();
        // Every route arrives at once; the tests stand the units next to their targets.
        GetCommandDriverHooks().advanceRoute = [](GAME_OBJECT&) { return true; };
        GATHERING_HOOKS& hooks = GetGatheringHooks();
        // Obstacles do not count here and the result is never negative, so every cell is reachable
        // until a test replaces this hook.
        hooks.routeLength = [](int32_t x, int32_t y, GAME_OBJECT& unit) {
            return Chebyshev(unit.cellX, unit.cellY, x, y);
        };
        // Looking up a cell that was never marked inserts it as false, so cells are free by
        // default.
        hooks.resourceTaken = [this](const GAME_OBJECT&, int32_t x, int32_t y) { return taken_[{x, y}]; };
        // A test can set the route length of a single store through store_routes_; other stores
        // are measured in cells from the unit to the store's own cell.
        hooks.storeRouteLength = [this](GAME_OBJECT& unit, GAME_OBJECT& store) {
            const auto found = store_routes_.find(&store);
            return found != store_routes_.end() ? found->second
                                                : Chebyshev(unit.cellX, unit.cellY, store.cellX, store.cellY);
        };
        // The nearest listed resource of the kind (0 any) to the unit that is neither taken nor
    // out of reach.
        hooks.findResource = [this](int32_t& x, int32_t& y, bool, int32_t kind, GAME_OBJECT& unit) {
            // Counted on entry, before anything is found, so a test can prove that no search was
            // even tried.
            ++searches_;
            // Larger than any distance on a 16 by 16 map, so the first suitable resource always
            // replaces it.
            int32_t best = 1000;
            bool found = false;
            for (const auto& [cx, cy] : resources_) {
                // Emptied cells stay in resources_; asking the map again for their kind is what
                // drops them from the search.
                const int32_t at = ResourceKindAt(0, cx, cy);
                if (at == 0 || (kind != 0 && at != kind) || taken_[{cx, cy}]) continue;
                // The hook is fetched anew on each call, so a test that replaces routeLength also
                // changes which resources this search accepts.
                if (GetGatheringHooks().routeLength(cx, cy, unit) < 0) continue;
                const int32_t d = Chebyshev(unit.cellX, unit.cellY, cx, cy);
                // Nearness is measured in cells, not by routeLength. The comparison is strict, so
                // of two equally near resources the one placed first wins, and x and y keep the
                // caller's values when nothing fits.
                if (d < best) best = d, x = cx, y = cy, found = true;
            }
            return found;
        };

        types_.types.resize(4);
        types_.typeCount = 4;
        for (int i : {kUnitType, kKarvonType, kNoToolsType}) {
            OBJECT_TYPE& t = types_.types[static_cast<size_t>(i)];
            t.kind = kObjectUnit;
            t.moveClass = 4;
            t.side = i == kKarvonType ? 2 : 1;
            // This type keeps its tool slots empty, which is what makes a delivery by it
            // impossible.
            if (i == kNoToolsType) continue;
            // Three neighbouring gathering slots get a tool each, beginning with the one for
            // trees.
            for (int slot = kToolGatherTree; slot <= kToolGatherTree + 2; ++slot) t.effects[slot] = OneUseTool();
            t.effects[kToolDelivery] = OneUseTool();
        }
        OBJECT_TYPE& store = types_.types[kStoreType];
        store.kind = kObjectBuilding;
        store.footprintWidth = store.footprintHeight = 2;
        store.specialBits = 1 | 2;  // takes wood and stone
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        SetTargetTypes(&types_);

        for (PLAYER_STATE* p : {&PLAYERS[0], &PLAYERS[1]}) {
            p->state = kPlayerPlaying;
            p->wood = p->stone = 0;
        }
        MakeUnit(unit_, kUnitType, 5, 6);
        // The store stands right of the unit, the tree left of it.
        stores_[0] = MakeStore(5, 7);
        PlaceResource(5, 5, kTreeSprite, 20);
    }
    ~Gathering() override {
        // The lists hold plain pointers to stores owned by store_objects_, so they must be emptied
        // before the fixture's members are destroyed.
        for (PLAYER_STATE* p : {&PLAYERS[0], &PLAYERS[1]}) {
            for (auto& layer : p->objectLists)
                for (OBJECT_LIST& list : layer) list.Clear();
            p->wood = p->stone = 0;
        }
        GetObjectCreationHooks().types = saved_types_;
        SetTargetTypes(nullptr);
        // Several hooks capture this fixture or locals of a test body by reference. They must be
        // gone before the next test, or a call would reach destroyed objects.
        ResetGatheringHooks();
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        ResetCellQueryHooks();
        GameHandlerSet = saved_set_;
        LayOutGameHandlers(GameHandlerSet);
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
    }

    // Sets only what the handlers under test need. The object needs its own command queue, because
    // IssueCommand and TickFindStore put commands into it.
    void MakeUnit(GAME_OBJECT& unit, int type, int16_t x, int16_t y) {
        unit.type = &types_.types[static_cast<size_t>(type)];
        unit.typeIndex = static_cast<uint16_t>(type);
        unit.inUse = 1;
        unit.creationTick = 1;
        unit.hitPoints = unit.maxHitPoints = 100;
        unit.cellX = x;
        unit.cellY = y;
        unit.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
    }
    // A complete, living wood store of player 0 listed in its store list.
    GAME_OBJECT* MakeStore(int16_t x, int16_t y) {
        auto& store = store_objects_.emplace_back(std::make_unique<GAME_OBJECT>());
        store->type = &types_.types[kStoreType];
        store->typeIndex = kStoreType;
        store->inUse = 1;
        store->creationTick = 1;
        // A store counts as complete when its built points reach its maximum hit points; tests
        // lower builtPoints to 50 or 10 to make it incomplete.
        store->hitPoints = store->maxHitPoints = store->builtPoints = 100;
        store->cellX = x;
        store->cellY = y;
        // The store is entered in two lists of the player. Both keep it when a test clears inUse,
        // so taking a store out of play does not need a list change.
        PLAYERS[0].objectLists[0][0].AppendObject(store.get());
        PLAYERS[0].objectLists[0][1].AppendObject(store.get());
        return store.get();
    }
    void PlaceResource(int32_t x, int32_t y, uint16_t sprite, uint16_t amount) {
        MAP_CELL& cell = map_.Cell(x, y);
        // The walkable flag must go, since a walkable cell has no resource kind even if it carries
        // a tree sprite.
        cell.flags = 0;
        cell.object_sprite = sprite;
        cell.amount = amount;
        resources_.push_back({x, y});
    }
    void Give(int32_t x, int32_t y) {
        QUEUED_COMMAND command;
        command.code = kGatherCode;
        command.x = x;
        command.y = y;
        // The order replaces whatever the unit was doing, so a test can give it again for the next
        // case and start the chain from the beginning.
        IssueCommand(kIssueReplace, kOriginPlayer, unit_, command, kNoAbilityItem);
    }
    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i) RunCommandsTick(unit_);
    }
    // The unit's current command aimed at a cell, as the driver hands it to the handlers.
    QUEUED_COMMAND& Aim(int32_t code, int32_t x, int32_t y) {
        // Starts from the default command so that nothing, such as an old target, is left from an
        // earlier call. The result refers to unit_.command itself: a second Aim overwrites what an
        // earlier reference shows.
        unit_.command = DefaultCommand;
        unit_.command.code = code;
        unit_.command.x = x;
        unit_.command.y = y;
        // The order stays gathering whichever action of the chain is aimed, so commandCode and
        // command.code can differ.
        unit_.commandCode = kGatherCode;
        return unit_.command;
    }
    std::string Strikes() const {
        std::string out;
        for (int32_t code : strikes) out += code == kGatherCode ? 'g' : code == 14 ? 'd' : '?';
        return out;
    }

    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    GAME_HANDLER_SET saved_set_;
    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    GAME_OBJECT unit_;
    // Holding the stores by pointer keeps their addresses stable while the vector grows; stores_,
    // the player lists and store_routes_ rely on that.
    std::vector<std::unique_ptr<GAME_OBJECT>> store_objects_;
    GAME_OBJECT* stores_[1] = {};
    std::vector<std::pair<int32_t, int32_t>> resources_;
    std::map<std::pair<int32_t, int32_t>, bool> taken_;
    // A negative length means that no route leads to the store.
    std::map<const GAME_OBJECT*, int32_t> store_routes_;
    int searches_ = 0;
};

TEST_F(Gathering, TheChainGathersALoadDeliversItAndStartsAgain) {
    struct Case {
        int type;
        const char* strikes;  // g a gathering strike, d a delivery
        int32_t wood;
    };
    const Case cases[] = {
        {kUnitType, "ggggggggdgg", 8},
        {kKarvonType, "gggggggggggggggdgg", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        strikes.clear();
        PLAYERS[0].wood = 0;
        map_.Cell(5, 5).amount = 20;
        // The load left from the previous case has to be cleared, or the unit would deliver those
        // 2 units before gathering.
        unit_.carriedAmount = 0;
        unit_.storeObject = nullptr;
        unit_.type = &types_.types[static_cast<size_t>(c.type)];
        Give(5, 5);
        // One tick per expected strike: walking and waiting use up no tick when routes arrive at
        // once and the tree is free. For the first type that is 8 gathering strikes, 1 delivery
        // and 2 more strikes, 11 ticks in all.
        Run(static_cast<int>(std::string(c.strikes).size()));
        EXPECT_EQ(Strikes(), c.strikes);
        EXPECT_EQ(PLAYERS[0].wood, c.wood);
        EXPECT_EQ(unit_.carriedAmount, 2);
        EXPECT_EQ(unit_.carriedKind, 16);
        EXPECT_EQ(unit_.storeObject, stores_[0]);
        // The store point is the cell of the resource the unit works on, not the place of the
        // store, which stands at (5, 7).
        EXPECT_EQ(unit_.storeX, 5);
        EXPECT_EQ(unit_.storeY, 5);
        EXPECT_EQ(unit_.command.code, kGatherCode);  // the gathering action of the chain
    }
}

TEST_F(Gathering, EachActionAnswersAndHandsOnToTheNext) {
    // 16: the tree becomes the target and the store point; the walk checks for nearer trees.
    QUEUED_COMMAND& command = Aim(16, 5, 5);
    ASSERT_EQ(StartResourceSearch(unit_, &command), kStartStarted);
    EXPECT_EQ(unit_.carriedKind, 16);
    EXPECT_EQ(unit_.storeX, 5);
    EXPECT_EQ(unit_.storeY, 5);
    EXPECT_TRUE(unit_.targetChecksOn);
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Check, unit_.checkHandler), TableHandler<&CheckNearerResource>);
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Retarget, unit_.retargetHandler), TableHandler<&FindNextResourceCell>);
    EXPECT_EQ(ActionTickHandlers[16], ReturnZero);  // arriving ends the walk
    // 17: a free tree lets the unit gather at once.
    command.code = 17;
    // A leftover count shows that starting the wait resets it.
    unit_.resourceWait = 9;
    ASSERT_EQ(StartResourceWait(unit_, &command), kStartStarted);
    EXPECT_EQ(unit_.resourceWait, 0);
    EXPECT_EQ(CurrentTickHandler(unit_), TableHandler<&TickResourceWait>);
    EXPECT_EQ(TickResourceWait(unit_, &command), kTickDone);
    // 8: the tree tool, gathering until the load is full.
    command.code = kGatherCode;
    ASSERT_EQ(StartGather(unit_, &command), kStartStarted);
    EXPECT_EQ(unit_.toolSlot, kToolGatherTree);
    EXPECT_EQ(unit_.useRecord,
              static_cast<const void*>(&types_.types[kUnitType].effects[kToolGatherTree]->firstWeapons[0]));
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Check, unit_.checkHandler), TableHandler<&CheckGather>);
    EXPECT_EQ(CheckGather(unit_, &command), 0);
    // 14: the delivery tool on the store; an emptied unit starts over at 16.
    unit_.carriedAmount = 8;
    command.code = 14;
    ASSERT_EQ(StartDelivery(unit_, &command), kStartStarted);
    EXPECT_EQ(unit_.toolSlot, kToolDelivery);
    EXPECT_EQ(command.target, stores_[0]);
    EXPECT_EQ(unit_.storeObject, stores_[0]);
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Retarget, unit_.retargetHandler), TableHandler<&FindDeliveryStore>);
    // The chain counts its actions from 0, so delivery is step 3. CheckDelivery leaves the step
    // alone while there is a load and sets it to -1 once the unit is empty, so that the next step
    // is 0 again.
    unit_.actionStep = 3;
    EXPECT_EQ(CheckDelivery(unit_, &command), 0);
    EXPECT_EQ(unit_.actionStep, 3);
    unit_.carriedAmount = 0;
    EXPECT_EQ(CheckDelivery(unit_, &command), kCheckDone);
    EXPECT_EQ(unit_.actionStep, -1);
}

TEST_F(Gathering, ALoadedUnitDeliversFirst) {
    unit_.carriedAmount = 3;
    unit_.carriedKind = 16;
    unit_.storeX = 5;
    unit_.storeY = 5;
    // The cell (9, 9) holds no resource. It plays no part, because a loaded unit is sent back to
    // its remembered store point (5, 5) instead.
    QUEUED_COMMAND& command = Aim(16, 9, 9);
    EXPECT_EQ(StartResourceSearch(unit_, &command), kStartNothingToDo);
    EXPECT_EQ(unit_.actionStep, 2);  // the next action is the delivery
    EXPECT_EQ(command.target, stores_[0]);
    EXPECT_EQ(command.x, 5);
    EXPECT_EQ(command.y, 5);
    EXPECT_EQ(searches_, 0);
}

TEST_F(Gathering, CheckGatherAnswersByLoadAndWhatIsLeft) {
    struct Case {
        int type;
        uint16_t carried;
        bool dry;
        int answer;
    };
    // A full load is 8 for the first type and 15 for the type of side 2. A dry cell ends gathering
    // if the unit carries anything, even 1, so that it delivers; only an empty unit looks for
    // another cell.
    const Case cases[] = {
        {kUnitType, 7, false, 0},     {kUnitType, 8, false, kCheckDone},
        {kKarvonType, 8, false, 0},   {kKarvonType, 14, false, 0},
        {kKarvonType, 15, false, kCheckDone}, {kUnitType, 1, true, kCheckDone},
        {kUnitType, 0, true, kCheckRetarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.carried << " " << c.dry);
        unit_.type = &types_.types[static_cast<size_t>(c.type)];
        unit_.carriedAmount = c.carried;
        map_.Cell(5, 5).flags = c.dry ? kCellWalkable : 0;
        EXPECT_EQ(CheckGather(unit_, &Aim(kGatherCode, 5, 5)), c.answer);
    }
}

TEST_F(Gathering, ATreeRunningDryWhileLoadedSendsTheUnitToDeliverThenToTheNextTree) {
    map_.Cell(5, 5).amount = 3;
    PlaceResource(4, 6, kTreeSprite, 10);
    Give(5, 5);
    // Three strikes empty the first tree, the fourth tick delivers those 3, and two strikes at (4,
    // 6) leave 8 of its 10.
    Run(6);
    EXPECT_EQ(Strikes(), "gggdgg");
    EXPECT_EQ(PLAYERS[0].wood, 3);
    EXPECT_EQ(ResourceKindAt(0, 5, 5), 0);
    EXPECT_EQ(unit_.command.x, 4);
    EXPECT_EQ(unit_.command.y, 6);
    EXPECT_EQ(unit_.storeX, 4);
    EXPECT_EQ(map_.Cell(4, 6).amount, 8);
}

TEST_F(Gathering, ATakenTreeIsWaitedForThenAnotherIsLookedFor) {
    taken_[{5, 5}] = true;
    QUEUED_COMMAND& command = Aim(17, 5, 5);
    // No driver runs here, so the tick handler is set by hand to that of the waiting action.
    unit_.tickHandler = 17;
    ASSERT_EQ(StartResourceWait(unit_, &command), kStartStarted);
    // Fourteen checks of a taken tree keep waiting, 3 ticks each time; the fifteenth hands over to
    // the retry handler.
    for (int i = 1; i < 15; ++i) {
        unit_.waitTicks = 0;
        EXPECT_EQ(TickResourceWait(unit_, &command), kTickAgain);
        EXPECT_EQ(unit_.waitTicks, 3);
        EXPECT_EQ(CurrentTickHandler(unit_), TableHandler<&TickResourceWait>);
    }
    EXPECT_EQ(TickResourceWait(unit_, &command), kTickAgain);
    EXPECT_EQ(CurrentTickHandler(unit_), TableHandler<&TickResourceRetry>);
    // No other tree: wait longer.
    EXPECT_EQ(TickResourceRetry(unit_, &command), kTickAgain);
    EXPECT_EQ(unit_.waitTicks, 16);
    // Another one: it becomes the target and the store point, and the chain starts over.
    PlaceResource(9, 9, kTreeSprite, 5);
    // Step 1 is the wait. The expected -1 shows that the retry goes back to the walk rather than
    // on to gathering at a tree the unit has not reached.
    unit_.actionStep = 1;
    EXPECT_EQ(TickResourceRetry(unit_, &command), kTickDone);
    EXPECT_EQ(unit_.actionStep, -1);
    EXPECT_EQ(command.x, 9);
    EXPECT_EQ(command.y, 9);
    EXPECT_EQ(unit_.storeX, 9);
    EXPECT_EQ(unit_.storeY, 9);
}

TEST_F(Gathering, TheWaitEndsWhenTheTreeIsFreeOrGone) {
    QUEUED_COMMAND& command = Aim(17, 5, 5);
    unit_.actionStep = 1;
    EXPECT_EQ(TickResourceWait(unit_, &command), kTickDone);
    EXPECT_EQ(unit_.actionStep, 1);  // on to gathering
    map_.Cell(5, 5).flags = kCellWalkable;
    EXPECT_EQ(TickResourceWait(unit_, &command), kTickDone);
    EXPECT_EQ(unit_.actionStep, -1);  // the chain starts over
}

TEST_F(Gathering, ATakenTreeMakesTheDriverWaitThenSwitchToTheRetry) {
    taken_[{5, 5}] = true;
    Give(5, 5);
    // A check and the first of its three waiting ticks share a tick: check k runs on tick 3k - 2.
    Run(42);
    EXPECT_EQ(CurrentTickHandler(unit_), TableHandler<&TickResourceWait>);
    Run(1);
    EXPECT_EQ(CurrentTickHandler(unit_), TableHandler<&TickResourceRetry>);
    EXPECT_TRUE(strikes.empty());
}

TEST_F(Gathering, TheStoreIsTheNearestByRouteOfTheUsableOnes) {
    // The unit stands in area 1; a store at route length 3 is always there.
    for (int32_t x = 0; x < 16; ++x)
        for (int32_t y = 0; y < 16; ++y) map_.RouteArea(x, y) = y < 14 ? 1 : 2;
    unit_.carriedKind = 16;
    // The cases turn on this value: a route of 2 beats it, while a tie at 3 stays with this store,
    // which was listed first.
    store_routes_[stores_[0]] = 3;
    struct Case {
        const char* what;
        int32_t route;
        bool complete, alive;
        int16_t y;  // column 14 and beyond is area 2
        bool chosen;
    };
    const Case cases[] = {
        {"nearer by route", 2, true, true, 2, true},
        {"as near", 3, true, true, 2, false},
        {"incomplete", 1, false, true, 2, false},
        {"dead", 1, true, false, 2, false},
        {"another area", 1, true, true, 14, false},
        {"no route", -1, true, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GAME_OBJECT* other = MakeStore(1, c.y);
        store_routes_[other] = c.route;
        other->builtPoints = c.complete ? 100 : 50;
        if (!c.alive) other->dyingTicks = 5;
        ASSERT_TRUE(ReturnResourceToStore(unit_));
        EXPECT_EQ(unit_.storeObject, c.chosen ? other : stores_[0]);
        other->inUse = 0;  // out of the way for the next case
    }
    // Routes of 1000 and more do not count.
    store_routes_[stores_[0]] = 1000;
    EXPECT_FALSE(ReturnResourceToStore(unit_));
    EXPECT_EQ(unit_.storeObject, nullptr);
}

TEST_F(Gathering, TheStoreListIsTheCarriedKinds) {
    // The answer depends on the kind alone; the unit carries no load in this test.
    unit_.carriedKind = 48;  // the store takes wood and stone only
    EXPECT_FALSE(ReturnResourceToStore(unit_));
    unit_.carriedKind = 32;
    EXPECT_TRUE(ReturnResourceToStore(unit_));
    unit_.carriedKind = 0;
    EXPECT_FALSE(ReturnResourceToStore(unit_));
}

TEST_F(Gathering, NoStoreNoDelivery) {
    stores_[0]->inUse = 0;
    unit_.carriedKind = 16;
    unit_.carriedAmount = 4;
    EXPECT_EQ(StartDelivery(unit_, &Aim(14, 5, 5)), kStartCannotRun);
    // A loaded unit cannot start searching either.
    EXPECT_EQ(StartResourceSearch(unit_, &Aim(16, 5, 5)), kStartCannotRun);
    // Nor can a type without a delivery tool.
    stores_[0]->inUse = 1;
    unit_.type = &types_.types[kNoToolsType];
    EXPECT_EQ(StartDelivery(unit_, &Aim(14, 5, 5)), kStartCannotRun);
}

TEST_F(Gathering, AnUnreachableOrEmptyCellIsReplacedByASearch) {
    PlaceResource(9, 9, kTreeSprite, 5);
    // Column 5 is out of reach, so both the ordered tree at (5, 5) and any search that comes upon
    // it fail, and (9, 9) is what remains.
    GetGatheringHooks().routeLength = [](int32_t x, int32_t, GAME_OBJECT&) { return x == 5 ? -1 : 4; };
    QUEUED_COMMAND& command = Aim(16, 5, 5);
    ASSERT_EQ(StartResourceSearch(unit_, &command), kStartStarted);
    EXPECT_EQ(command.x, 9);
    EXPECT_EQ(command.y, 9);
    // A walkable cell names no kind: the search looks for any.
    ASSERT_EQ(StartResourceSearch(unit_, &Aim(16, 2, 2)), kStartStarted);
    EXPECT_EQ(unit_.command.x, 9);
    // Nothing found: the action cannot run, and a computer player's unit leaves its base.
    GetGatheringHooks().isComputerPlayer = [](int) { return true; };
    // With this tree gone, the one left is at (5, 5), which no route reaches.
    map_.Cell(9, 9).flags = kCellWalkable;
    unit_.aiBase = 2;
    EXPECT_EQ(StartResourceSearch(unit_, &Aim(16, 5, 5)), kStartCannotRun);
    EXPECT_EQ(unit_.aiBase, 0xFFFF);
}

TEST_F(Gathering, ATreeInAnotherAreaForgetsTheHomeStore) {
    // The unit, the store and the first tree lie in area 1, the tree at (9, 9) in area 2.
    for (int32_t x = 0; x < 16; ++x)
        for (int32_t y = 0; y < 16; ++y) map_.RouteArea(x, y) = x < 8 ? 1 : 2;
    PlaceResource(9, 9, kTreeSprite, 5);
    unit_.storeObject = stores_[0];
    unit_.storeX = unit_.storeY = 5;
    ASSERT_EQ(StartResourceSearch(unit_, &Aim(16, 5, 5)), kStartStarted);
    EXPECT_EQ(unit_.storeObject, stores_[0]);
    ASSERT_EQ(StartResourceSearch(unit_, &Aim(16, 9, 9)), kStartStarted);
    EXPECT_EQ(unit_.storeObject, nullptr);
}

TEST_F(Gathering, ANearerFreeTreeOnTheWayRestartsTheChain) {
    unit_.storeObject = stores_[0];
    unit_.carriedKind = 16;
    PlaceResource(3, 6, kTreeSprite, 5);  // two cells from the unit
    // The target is 7 cells away, far enough to be worth changing. The tree at (5, 5) would be
    // nearest at distance 1 but is taken, so the one at distance 2 is chosen.
    QUEUED_COMMAND& command = Aim(16, 12, 12);
    unit_.actionStep = 0;
    taken_[{5, 5}] = true;
    EXPECT_EQ(CheckNearerResource(unit_, &command), kCheckDone);
    EXPECT_EQ(unit_.actionStep, -1);
    EXPECT_EQ(command.x, 3);
    EXPECT_EQ(command.y, 6);
    EXPECT_EQ(unit_.storeX, 3);
    // Both taken: walk on.
    taken_[{3, 6}] = true;
    command.x = command.y = 12;
    EXPECT_EQ(CheckNearerResource(unit_, &command), 0);
    // A target within three cells is not worth a change; nor is anything without a home store.
    taken_.clear();
    // The distance from (5, 6) to (8, 6) is exactly 3, the largest that still keeps the target,
    // although both nearer trees are free again.
    command.x = 8;
    command.y = 6;
    EXPECT_EQ(CheckNearerResource(unit_, &command), 0);
    command.x = command.y = 12;
    unit_.storeObject = nullptr;
    EXPECT_EQ(CheckNearerResource(unit_, &command), 0);
}

TEST_F(Gathering, NextResourceCellKeepsTheKindOfALoad) {
    PlaceResource(9, 9, kStoneSprite, 5);
    map_.Cell(5, 5).flags = kCellWalkable;  // the tree is gone
    // A copy, not a reference: the found cell is written into the command passed in, and
    // unit_.command stays as aimed.
    QUEUED_COMMAND copy = Aim(kGatherCode, 5, 5);
    unit_.carriedKind = 0;
    ASSERT_TRUE(FindNextResourceCell(unit_, &copy));
    EXPECT_EQ(copy.x, 9);
    EXPECT_EQ(unit_.carriedKind, 32);
    unit_.carriedKind = 16;
    // With 2 units of wood on board, the stone at (9, 9) no longer qualifies, though an empty unit
    // has just accepted it.
    unit_.carriedAmount = 2;
    ASSERT_FALSE(FindNextResourceCell(unit_, &copy));  // no wood left
    EXPECT_EQ(unit_.carriedKind, 16);
}

TEST_F(Gathering, AComputerPlayerSwitchesToTheKindItLacksOnce) {
    PlaceResource(9, 9, kStoneSprite, 5);
    GATHERING_HOOKS& hooks = GetGatheringHooks();
    // The lock lives in this test and the hooks read and write it by reference, so the value set
    // by the first search is what the second one sees.
    int32_t lock = 0;
    hooks.isComputerPlayer = [](int) { return true; };
    hooks.kindChoiceLock = [&lock](int) { return lock; };
    hooks.setKindChoiceLock = [&lock](int, int32_t value) { lock = value; };
    hooks.chooseResourceKind = [](const GAME_OBJECT&) { return 32; };
    unit_.storeObject = stores_[0];
    unit_.carriedKind = 16;
    QUEUED_COMMAND& command = Aim(16, 5, 5);
    ASSERT_EQ(StartResourceSearch(unit_, &command), kStartStarted);
    EXPECT_EQ(command.x, 9);
    EXPECT_EQ(unit_.carriedKind, 32);
    EXPECT_EQ(lock, 16);
    // While the lock runs the unit keeps its tree.
    ASSERT_EQ(StartResourceSearch(unit_, &Aim(16, 5, 5)), kStartStarted);
    EXPECT_EQ(unit_.command.x, 5);
    EXPECT_EQ(unit_.carriedKind, 16);
}

TEST_F(Gathering, AComputerPlayersUnitFarFromItsStoreAsksForOneOnce) {
    // The unit at row 6 is in area 1 and the store at row 7 in area 2, so they are in different
    // areas although only one cell apart.
    for (int32_t x = 0; x < 16; ++x)
        for (int32_t y = 0; y < 16; ++y) map_.RouteArea(x, y) = y < 7 ? 1 : 2;
    GATHERING_HOOKS& hooks = GetGatheringHooks();
    struct Request {
        int player;
        int32_t x, y, cooldown;
    };
    std::vector<Request> requests;
    bool open = false;
    hooks.isComputerPlayer = [](int) { return true; };
    hooks.storeRequestOpen = [&open](int) { return open; };
    hooks.requestStore = [&](int player, int32_t x, int32_t y, int32_t cooldown) {
        requests.push_back({player, x, y, cooldown});
        // Marking the request as open is what keeps the second delivery from asking again. The
        // delivery itself starts either way.
        open = true;
    };
    unit_.storeObject = stores_[0];
    unit_.carriedKind = 16;
    unit_.carriedAmount = 8;
    EXPECT_EQ(StartDelivery(unit_, &Aim(14, 5, 5)), kStartStarted);
    EXPECT_EQ(StartDelivery(unit_, &Aim(14, 5, 5)), kStartStarted);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].player, 0);
    EXPECT_EQ(requests[0].x, 5);
    EXPECT_EQ(requests[0].y, 6);
    EXPECT_EQ(requests[0].cooldown, kStoreRequestCooldown);
    // A human player's unit asks nothing.
    open = false;
    hooks.isComputerPlayer = [](int) { return false; };
    EXPECT_EQ(StartDelivery(unit_, &Aim(14, 5, 5)), kStartStarted);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(Gathering, FindStoreDuplicatesTheTopCommandOnTheStore) {
    unit_.carriedKind = 16;
    Give(5, 5);
    ASSERT_EQ(unit_.queueCount, 1);
    // The gathering command stays at index 0, and its copy, now aimed at the store, lands on top
    // at index 1.
    EXPECT_EQ(TickFindStore(unit_, &unit_.command), kTickDone);
    ASSERT_EQ(unit_.queueCount, 2);
    EXPECT_EQ(unit_.queue[1].code, kGatherCode);
    EXPECT_EQ(unit_.queue[1].target, stores_[0]);
    stores_[0]->builtPoints = 10;  // an incomplete store is none
    EXPECT_EQ(TickFindStore(unit_, &unit_.command), kTickAgain);
    EXPECT_EQ(unit_.waitTicks, 10);
    EXPECT_EQ(unit_.queueCount, 2);
}

TEST_F(Gathering, ResourceKindsOfTheCells) {
    PlaceResource(1, 1, kStoneSprite, 5);
    // The describe_sprite hook gives kind 0 for sprites other than the tree and the stone, so an
    // unwalkable cell with an amount still is no resource.
    PlaceResource(1, 2, 7, 5);  // a sprite of no resource kind
    EXPECT_EQ(ResourceKindAt(0, 5, 5), 16);
    EXPECT_EQ(ResourceKindAt(0, 1, 1), 32);
    EXPECT_EQ(ResourceKindAt(0, 1, 2), 0);
    EXPECT_EQ(ResourceKindAt(0, 2, 2), 0);
    // Valid columns run from 0 to 15; a cell just outside on either side answers 0 rather than
    // being read.
    EXPECT_EQ(ResourceKindAt(0, -1, 2), 0);
    EXPECT_EQ(ResourceKindAt(0, 16, 2), 0);
    EXPECT_EQ(ResourceKindAt(1, 5, 5), 0);  // no map on layer 1
    map_.Cell(1, 1).flags = kCellOccupied;
    EXPECT_EQ(ResourceKindAt(0, 1, 1), 0);
}

TEST_F(Gathering, WithoutRoutesNoStoreIsMeasured) {
    // The real measurement: no pools and no route planner here, so no route to any store.
    ResetGatheringHooks();
    unit_.carriedKind = 16;
    EXPECT_FALSE(ReturnResourceToStore(unit_));
    // The search route got its buffers, with room for one growth step, even though no route was
    // found.
    EXPECT_TRUE(StoreSearchRoute().HasBuffers());
    EXPECT_EQ(StoreSearchRoute().zone_capacity, kZonePathGrowth);
}

}  // namespace
