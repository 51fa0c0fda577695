/*
 * Tests the loading of a mission's worlds, its deferred orders, the run of its laws, the saving
 * and reading of law state, and the default victory rules. The fixture's members carry the
 * results: mission_ is the mission under test, game_ holds its units, services_ collects the
 * orders issued, and g_lines the lines reported on a refusal. Binary input is built with a
 * ByteWriter and read back through a ByteReader, so records can be cut short or altered byte by
 * byte. The running mission and the world seam are global state, which is why tests set them up
 * before loading and TearDown empties the seam.
 */
#include "data/game_mission.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/data/law_fixture.h"

namespace {

using namespace lawtest;

// Adds to the law fixture what these tests share: a writer for world records, a mission of their
// own to load into, and the law state as bytes that can be compared.
class GameMissionTest : public LawFixture {
protected:
    void TearDown() override {
        // The hook set by the loading test holds a reference to a vector local to that test, so it
        // must be gone before another test can call it.
        GetGameWorldSeam().loadMap = nullptr;
        LawFixture::TearDown();
    }

    // Writes one 16 by 16 world. The map id follows from the number, so number 12 gives map 112
    // and a mix-up of the two fields shows in the checks.
    static void WriteWorld(kl::ByteWriter& out, const char* name, int32_t number) {
        World w;
        w.name = name;
        w.rows = w.columns = 16;
        w.number = number;
        w.mapId = 100 + number;
        w.Write(out, false);
    }

    // A fresh mission with no worlds of the fixture's.
    GameMission& FreshMission() {
        // The assignment destroys the mission held before, so the running mission has to be
        // pointed at the new one straight after it.
        mission_ = std::make_unique<GameMission>(&types_);
        SetRunningMission(mission_.get());
        return *mission_;
    }

    std::vector<uint8_t> LawState() {
        kl::ByteWriter out;
        EXPECT_TRUE(WriteLawState(out));
        return out.bytes();
    }
};

TEST_F(GameMissionTest, WorldsLoadInFileOrderAndANinthIsLeftOut) {
    GameMission& mission = FreshMission();
    std::vector<std::string> loaded;
    // Records the order in which maps are asked for and reports success, so no real map is needed.
    GetGameWorldSeam().loadMap = [&loaded](GameWorld& w) {
        loaded.emplace_back(w.name.view());
        return true;
    };
    kl::ByteWriter out;
    // Nine worlds, W0 to W8 with numbers 10 to 18, are followed by a marker that shows where
    // reading stops.
    for (int i = 0; i < 9; ++i) WriteWorld(out, ("W" + std::to_string(i)).c_str(), 10 + i);
    out.I32(0x5EED);
    // With no running mission set, the check after the first loads proves that LoadGameWorld
    // itself makes the mission the running one.
    SetRunningMission(nullptr);
    kl::ByteReader in(out.bytes().data(), out.bytes().size());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(LoadGameWorld(mission, in));
    EXPECT_EQ(GetRunningMission(), &mission);
    EXPECT_EQ(loaded, (std::vector<std::string>{"W0", "W1", "W2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::make_tuple(mission.worlds[i]->number, mission.worlds[i]->mapId, mission.worlds[i]->rows),
                  std::make_tuple(10 + i, 110 + i, 16));
    EXPECT_EQ(mission.FindWorldIndex(String("W2")), 2);
    for (int i = 3; i < 8; ++i) EXPECT_TRUE(LoadGameWorld(mission, in));
    EXPECT_EQ(mission.worldCount, 8);
    EXPECT_TRUE(g_lines.empty());
    // The ninth world is refused when eight are held: the count stays, the map hook is not called,
    // and one line names W8.
    EXPECT_FALSE(LoadGameWorld(mission, in));
    EXPECT_EQ(mission.worldCount, 8);
    EXPECT_EQ(loaded.size(), 8u);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("W8"), std::string::npos);
    EXPECT_EQ(in.I32(), 0x5EED);  // the refused record was read past
}

TEST_F(GameMissionTest, ACutWorldRecordIsRefused) {
    GameMission& mission = FreshMission();
    kl::ByteWriter out;
    WriteWorld(out, "North", 1);
    const std::vector<uint8_t>& bytes = out.bytes();
    // The cuts leave nothing, three bytes, and the whole record but its last byte. Each must add
    // no world and report exactly one line, hence the clearing of g_lines on every pass.
    for (size_t cut : {size_t{0}, size_t{3}, bytes.size() - 1}) {
        g_lines.clear();
        kl::ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(LoadGameWorld(mission, in)) << cut;
        EXPECT_EQ(mission.worldCount, 0);
        EXPECT_EQ(g_lines.size(), 1u);
    }
}

TEST_F(GameMissionTest, VictoryActionsAnywhereCount) {
    EXPECT_TRUE(HasNoVictoryAction());
    LAW_RECORD& other = AddLaw(0);
    AddAction(other, kLawDefeat);
    EXPECT_TRUE(HasNoVictoryAction());
    // A law added with -1 is still searched for victory actions, as the last check of this test
    // shows.
    LAW_RECORD& off = AddLaw(-1);
    off.actions[0].code = kLawVictory;  // beyond its count: not an action of the law
    EXPECT_TRUE(HasNoVictoryAction());
    // The message goes in first, so the victory is not the law's first action and the search has
    // to look further.
    AddAction(off, kLawMessage);
    AddAction(off, kLawVictory);
    EXPECT_FALSE(HasNoVictoryAction());
}

TEST_F(GameMissionTest, DeferredOrdersGrowByFive) {
    DEFERRED_ORDER_LIST list;
    EXPECT_EQ(list.capacity, 5);
    // Capacity goes from 5 to 10 at the sixth order and to 15 at the eleventh, so twelve orders
    // leave 15. The records already there must survive both moves.
    for (int i = 0; i < 12; ++i) AppendDeferredOrder(list).object = i;
    EXPECT_EQ(std::make_tuple(list.count, list.capacity), std::make_tuple(12, 15));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list.records[i].object, i);
}

TEST_F(GameMissionTest, PruningKeepsWhatHasStillToArrive) {
    const int32_t gate = AddLocation("Gate");
    for (int i = 0; i < 5; ++i) AddObject(1, worker_);
    game_.objects[0].command = 5;  // already running the order
    game_.objects[1].command = 3;  // given something else
    game_.objects[2].dying = true;
    game_.objects[3].inside = true;
    game_.objects[4].alive = false;
    DEFERRED_ORDER_LIST& list = mission_->deferredOrders;
    // Object 9 does not exist. Of the six orders, those for 0 and 1 stay; the dying, inside, dead
    // and missing objects lose theirs.
    for (int32_t object : {0, 1, 2, 3, 4, 9}) AppendDeferredOrder(list) = DEFERRED_ORDER{6, 7, 5, object, gate};
    // Object 1 is otherwise fit to keep an order, so this one can be dropped only for its
    // location.
    AppendDeferredOrder(list) = DEFERRED_ORDER{6, 7, 5, 1, 55};  // no such location
    PruneDeferredOrders(list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(std::make_tuple(list.records[0].object, list.records[1].object), std::make_tuple(0, 1));
    // Object 0 already runs command 5 and is left alone, while object 1 runs 3 and is ordered
    // again. The order's row 6 goes out as x and its column 7 as y, with no type, ability item or
    // target.
    ASSERT_EQ(services_.issued.size(), 1u);
    const ISSUED& i = services_.issued[0];
    EXPECT_EQ(std::make_tuple(i.object, i.mode, i.command.code, i.command.x, i.command.y, i.command.type_index,
                              i.command.abilityItem, i.command.target),
              std::make_tuple(1, 2, 5, 6, 7, uint16_t{0xFFFF}, uint8_t{255}, static_cast<GAME_OBJECT*>(nullptr)));
}

TEST_F(GameMissionTest, TheLawTickOrdersAtOnceAndAgainAfterAnotherCommand) {
    AddObject(1, worker_);
    AddObject(1, worker_);
    AddLocation("Gate");
    services_.picked = {8, 2};
    LAW_OPERAND where;
    where.location = "Gate";
    LAW_RECORD& law = AddLaw(0);
    AddCondition(law, 0, Number(1), Number(1));
    AddAction(law, kLawAttackMove, TriggerOperand("Team", 1), where, Number(10));
    RunLaws();
    EXPECT_EQ(mission_->deferredOrders.count, 2);
    EXPECT_EQ(services_.issued.size(), 2u);  // in the same tick
    // Both units now carry the ordered command, so the next run must issue nothing more.
    for (FAKE_UNIT& u : game_.objects) u.command = 5;
    RunLaws();
    EXPECT_EQ(services_.issued.size(), 2u);
    // Just the unit that strayed is ordered again, which brings the total from two to three.
    game_.objects[1].command = 2;  // its player moved it elsewhere
    RunLaws();
    ASSERT_EQ(services_.issued.size(), 3u);
    EXPECT_EQ(services_.issued[2].object, 1);
    // Units that are inside count as arrived, so the run drops both orders.
    game_.objects[0].inside = game_.objects[1].inside = true;
    RunLaws();
    EXPECT_EQ(mission_->deferredOrders.count, 0);
}

TEST_F(GameMissionTest, LawsRunOnceAGameSecondWhilePlaying) {
    LAW_RECORD& law = AddLaw(100);  // fires fifty times
    AddCondition(law, 0, Number(1), Number(1));
    AddAction(law, kLawAdd, TriggerOperand("User1"), Number(1));
    struct CASE {
        uint32_t tick;
        int32_t state;
        bool runs;
    };
    int runs = 0;
    // The laws run when the state is 0 and the tick leaves 1 on division by 24: 1, 25 and 73 do.
    // Tick 49 would as well, but the state is 1 or 2 there.
    for (const CASE& c : {CASE{0, 0, false}, CASE{1, 0, true}, CASE{2, 0, false}, CASE{24, 0, false},
                          CASE{25, 0, true}, CASE{49, 1, false}, CASE{49, 2, false}, CASE{73, 0, true}}) {
        EXPECT_EQ(RunLawSecond(c.tick, c.state), c.runs) << c.tick;
        runs += c.runs ? 1 : 0;
        // The law adds 1 to User1 at each run, so the variable must equal the number of runs, and
        // stay put on the ticks between.
        EXPECT_EQ(User(1), runs);
        LAW_OPERAND none;
        EXPECT_EQ(GetFixedTrigger(kTriggerSystemTimer)->GetValue(none), runs);  // after the laws
    }
}

TEST_F(GameMissionTest, LawStateRoundTrip) {
    for (const char* name : {"North", "South", "Gate"}) AddLocation(name, 1, 2, 3, 4);
    mission_->locations[2].worldName = "Second";
    // Fills the mission to 150 triggers, each named object trigger holding its own i. Two other
    // triggers already stand behind the fixed ones, hence the 2 taken off when trigger 149 is
    // checked.
    for (int i = 0; mission_->triggerCount < 150; ++i)
        ASSERT_TRUE(AddUserObjectTrigger(*mission_, String(("Named" + std::to_string(i)).c_str()), 7, 1, i, false));
    SetUser(1, 5);
    GetFixedTrigger(kTriggerUserTimer)->SetShown(true);
    for (int i = 0; i < 12; ++i) AppendDeferredOrder(mission_->deferredOrders) = DEFERRED_ORDER{i, i + 1, 2, i * 3, 1};
    // An order without an object has to survive the round trip as -1.
    mission_->deferredOrders.records[4].object = -1;
    const std::vector<uint8_t> saved = LawState();

    // Everything checked below is changed first, so values left over from before the save cannot
    // pass for values read.
    SetUser(1, 77);
    GetFixedTrigger(kTriggerUserTimer)->SetShown(false);
    static_cast<TriggerObjectUser*>(mission_->triggers[149])->objectIndex = 1000;
    mission_->locationCount = 1;
    mission_->deferredOrders = DEFERRED_ORDER_LIST();
    kl::ByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(ReadLawState(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(User(1), 5);
    EXPECT_TRUE(GetFixedTrigger(kTriggerUserTimer)->IsShown());
    EXPECT_EQ(static_cast<TriggerObjectUser*>(mission_->triggers[149])->objectIndex, 149 - kFixedTriggerCount - 2);
    ASSERT_EQ(mission_->locationCount, 3);
    EXPECT_EQ(std::string(mission_->locations[2].worldName.view()), "Second");
    const DEFERRED_ORDER_LIST& orders = mission_->deferredOrders;
    // The capacity is restored too: twelve orders had grown the list to 15.
    EXPECT_EQ(std::make_tuple(orders.count, orders.capacity), std::make_tuple(12, 15));
    for (int i = 0; i < 12; ++i) {
        const DEFERRED_ORDER& o = orders.records[i];
        EXPECT_EQ(std::make_tuple(o.row, o.column, o.command, o.object, o.location),
                  std::make_tuple(i, i + 1, 2, i == 4 ? -1 : i * 3, 1));
    }
    // Writing the state again must give the same bytes, which also covers fields not compared one
    // by one.
    EXPECT_EQ(LawState(), saved);
}

TEST_F(GameMissionTest, ReadLawStateValidatesItsCounts) {
    AddLocation("North");
    AppendDeferredOrder(mission_->deferredOrders) = DEFERRED_ORDER{1, 2, 5, 3, 0};
    SetUser(1, 5);
    const std::vector<uint8_t> good = LawState();
    // Where the location count lies: after the two numbers and the triggers' forms.
    const size_t orders_bytes = 4 + 4 + 4 * 4 + 8;
    // The name North takes 5 bytes after a 2-byte length. Both offsets are counted back from the
    // end, 32 bytes for the orders and 33 for the locations, so the size of the triggers' forms
    // need not be known.
    const size_t location_bytes = 4 + 2 + 5 + 2 + 4 + 16;
    const size_t at_locations = good.size() - orders_bytes - location_bytes;
    const size_t at_capacity = good.size() - orders_bytes;
    // Returns a copy with one 32-bit number replaced, low byte first: 201 becomes C9 00 00 00. The
    // good bytes stay as they are.
    auto with = [&good](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    const int32_t triggers = mission_->triggerCount;
    // Counts that are off by one, negative, zero, too large, or greater than the records that
    // follow, such as 2 where one was saved.
    std::vector<std::vector<uint8_t>> bad = {
        with(0, triggers + 1),          with(0, -1),
        with(4, triggers - 1),          with(at_locations, -1),
        with(at_locations, 201),        with(at_locations, 2),
        with(at_locations, INT32_MAX),  with(at_capacity, 0),
        with(at_capacity, kDeferredOrderLimit + 1), with(at_capacity + 4, -1),
        with(at_capacity + 4, 2),       with(at_capacity + 4 + 4 + 16, 5),  // an object in another pool
    };
    // Adds every shorter prefix, the empty one included, so a cut at any byte must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        // The good state says 5, so a value of 77 after the refusal proves that nothing was
        // applied before the error was found.
        SetUser(1, 77);
        g_lines.clear();
        kl::ByteReader in(bad[i].data(), bad[i].size());
        EXPECT_FALSE(ReadLawState(in));
        EXPECT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(User(1), 77);
        EXPECT_EQ(mission_->locationCount, 1);
        EXPECT_EQ(mission_->deferredOrders.count, 1);
    }
    // The unaltered bytes are still accepted, so the refusals above come from the changes made to
    // them.
    kl::ByteReader in(good.data(), good.size());
    EXPECT_TRUE(ReadLawState(in));
    EXPECT_EQ(User(1), 5);
}

TEST_F(GameMissionTest, DefaultVictoryRules) {
    struct CASE {
        const char* what;
        std::vector<int32_t> states;  // players 0 to 7
        // Bit p of each mask stands for player p, so 0x0C means players 2 and 3. The two result
        // masks use the same form.
        uint8_t hadBuildings, updated, common;
        std::vector<std::pair<int, int>> allies;  // both ways
        bool victoryAction;
        uint8_t defeated, won;
    };
    // In the first case players 0 and 1 had buildings but only 0 has one updated, so 1 is defeated
    // and 0 wins. A victory action holds back player 0 alone: in the sixth case player 2 still
    // wins with one present.
    const std::vector<CASE> cases = {
        {"no building updated: defeated; player 0 alone wins", {0, 0, 1, 1, 1, 1, 1, 1}, 0x03, 0x01, 0, {}, false,
         0x02, 0x01},
        {"the mission's own victory holds player 0 back", {0, 0, 1, 1, 1, 1, 1, 1}, 0x03, 0x01, 0, {}, true, 0x02,
         0x00},
        {"enemies remain", {0, 0, 0, 1, 1, 1, 1, 1}, 0x06, 0x06, 0xFF, {}, false, 0, 0},
        {"allies with the common victory win together", {1, 1, 0, 0, 1, 1, 1, 1}, 0x0C, 0x0C, 0x0C, {{2, 3}}, false,
         0, 0x0C},
        {"one without the common victory", {1, 1, 0, 0, 1, 1, 1, 1}, 0x0C, 0x0C, 0x04, {{2, 3}}, false, 0, 0},
        {"a player without buildings is never defeated nor remains", {1, 1, 0, 1, 0, 1, 1, 1}, 0x04, 0x04, 0, {},
         true, 0, 0x04},
        {"nobody remains", {1, 1, 1, 2, 1, 1, 1, 1}, 0xFF, 0, 0, {}, false, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        VICTORY_PLAYER players[kLawPlayers];
        for (int p = 0; p < kLawPlayers; ++p) {
            players[p].state = c.states[static_cast<size_t>(p)];
            players[p].hadBuildings = (c.hadBuildings >> p) & 1;
            players[p].buildingUpdated = (c.updated >> p) & 1;
            players[p].commonVictory = (c.common >> p) & 1;
        }
        // An alliance is entered in both directions, as each player keeps its own view of the
        // others.
        for (const auto& [a, b] : c.allies) players[a].allyToward[b] = players[b].allyToward[a] = true;
        // The rules change the states in place and also return the changes as masks; the two must
        // agree.
        const VICTORY_CHANGES changes = ApplyDefaultVictoryRules(players, c.victoryAction);
        EXPECT_EQ(std::make_tuple(int{changes.defeated}, int{changes.won}), std::make_tuple(int{c.defeated}, int{c.won}));
        for (int p = 0; p < kLawPlayers; ++p) {
            // A win leaves state 2 and a defeat 1. Anyone else keeps the former state, like player
            // 3 in the last case, who stays at 2.
            const int32_t expected = (c.won >> p) & 1 ? 2 : ((c.defeated >> p) & 1 ? 1 : c.states[static_cast<size_t>(p)]);
            EXPECT_EQ(players[p].state, expected) << p;
        }
    }
}

}  // namespace
