/*
 * Builds small type lists and object pools and checks the triggers that a Mission makes from them:
 * their table order, values, limits, saved bytes and export. Triggers reach the game through the
 * TriggerGame set in SetUp, here a FakeGame whose fields the tests fill directly. A count depends
 * on three inputs set beforehand: the player list, the operand and the location the game returns;
 * the matching objects then show up in the law selection. The fixed triggers are shared by all
 * missions, so their values outlive a Mission until the next one is constructed.
 */
#include "data/trigger.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "data/game_config.h"
#include "data/mission.h"
#include "engine/base/error_sink.h"

namespace {

std::vector<std::string> g_lines;
// Receives the error lines while a test runs. SetUp empties g_lines first, so a test can compare
// its size with the number of reports it expects.
void Collect(const char* line) { g_lines.emplace_back(line); }

struct FAKE_OBJECT {
    // The defaults describe a finished, living object: full equals max at 10. A building with full
    // below max, such as 4 of 10, stands for one under construction.
    FAKE_OBJECT(int32_t owner_player, int32_t type_index, bool is_dying = false, int32_t full_points = 10,
                int32_t max_points = 10)
        : owner(owner_player), type(type_index), dying(is_dying), full(full_points), max(max_points) {}
    int32_t owner, type;
    bool dying;
    int32_t full, max;
    int32_t world = 0;
    std::string name;
    bool inside = true;  // what IsInsideLocation answers
    bool hasPicture = true;
    int32_t x0 = 0, y0 = 0, x1 = 10, y1 = 10;
};

// Answers from plain arrays and does no range checks on players or objects. A trigger must
// therefore reject player -1 or an object index past ObjectCount() before it calls in here, or the
// access falls outside the array.
class FakeGame : public TriggerGame {
public:
    int32_t stocks[8][4] = {};
    int32_t research[8] = {};  // the state of type `researchType`
    int32_t researchType = 0;
    std::vector<FAKE_OBJECT> objects;
    const OBJECT_TYPE_LIST* types = nullptr;
    MISSION_LOCATION* location = nullptr;

    int32_t GetStock(int player, TriggerStock stock) const override { return stocks[player][stock]; }
    void SetStock(int player, TriggerStock stock, int32_t value) override { stocks[player][stock] = value; }
    // Only one type has a state at a time; asking for any type other than researchType gives 0.
    int32_t GetResearchState(int player, int32_t type) const override {
        return type == researchType ? research[player] : 0;
    }
    int32_t ObjectCount() const override { return static_cast<int32_t>(objects.size()); }
    bool GetObject(int32_t index, TRIGGER_OBJECT& out) const override {
        const FAKE_OBJECT& o = objects[static_cast<size_t>(index)];
        out.owner = o.owner;
        out.type = o.type;
        out.dying = o.dying;
        out.fullHitPoints = o.full;
        out.maxHitPoints = o.max;
        out.world = o.world;
        out.name = o.name;
        out.hasPicture = o.hasPicture;
        out.x0 = o.x0, out.y0 = o.y0, out.x1 = o.x1, out.y1 = o.y1;
        return true;
    }
    const OBJECT_TYPE* GetType(int32_t type) const override {
        return types && type >= 0 && type < types->typeCount ? &types->types[static_cast<size_t>(type)] : nullptr;
    }
    bool IsInsideLocation(int32_t object, const MISSION_LOCATION&) const override {
        return objects[static_cast<size_t>(object)].inside;
    }
    MISSION_LOCATION* GetOperandLocation(LAW_OPERAND&) override { return location; }
    // The one world known here is "Second", at index 1. Any other name gives -1.
    int32_t FindWorldIndex(const String& name) const override { return name == String("Second") ? 1 : -1; }
    String GetSpriteName(int32_t sprite) const override { return sprite == 12 ? String("Pic12") : String(); }
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
        // Resets the global configuration, since FixedTriggersComeFirstThenUnitsNotResearches
        // turns gameCommands off and would otherwise affect the tests after it.
        GAME_CONFIG = GAME_CONFIG_VALUES();
        // The lookup returns the label itself, so expected captions such as "TUser's objects" are
        // the labels the trigger code asked for.
        SetTriggerCaptionLookup([](const char* label) { return CMagicString(label); });
        SetTriggerGame(&game_);
        game_.types = &types_;
        // ArraysAndTableAreBounded adds 360 types, the largest number here. With this room Add
        // does not reallocate, and pointers handed out by GetType stay valid.
        types_.types.reserve(400);
    }
    void TearDown() override {
        kl::SetErrorLineSink(nullptr);
        SetTriggerCaptionLookup(nullptr);
        // game_ is destroyed with the fixture, so the trigger code must let go of it here.
        SetTriggerGame(nullptr);
        SetTriggerPlayerList(nullptr, 0);
    }
    // Appends a type and returns its index. Side 2 is Karvon and 1 is Rovivadi; kind 4 is a
    // building, 3 a unit and 1 a research. The value is the wood cost, which orders the types
    // within one side and kind.
    int Add(const std::string& name, int side, int kind, int value) {
        OBJECT_TYPE& t = types_.types.emplace_back();
        types_.typeCount = static_cast<int32_t>(types_.types.size());
        t.name = String(name.c_str());
        t.side = static_cast<uint8_t>(side);
        t.kind = static_cast<uint8_t>(kind);
        t.costWood = static_cast<uint16_t>(value);
        t.selectPicture = static_cast<int16_t>(100 + types_.typeCount);
        return types_.typeCount - 1;
    }
    static void Players(std::initializer_list<int32_t> players) {
        SetTriggerPlayerList(players.begin(), static_cast<int>(players.size()));
    }
    // Takes the half-open range from..to, so passing triggerCount as the end reaches the last
    // trigger.
    static std::vector<std::string> Names(const Mission& m, int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.emplace_back(m.triggers[i]->name.view());
        return out;
    }

    FakeGame game_;
    OBJECT_TYPE_LIST types_;
};

TEST_F(TriggerTest, FixedTriggersComeFirstThenUnitsNotResearches) {
    // KHall costs 2 and KKeep, added last, costs 1, so KKeep (index 6) is listed before KHall
    // (index 0) in the building tables below.
    Add("KHall", 2, 4, 2);
    Add("KLore", 2, 1, 1);
    Add("KMan", 2, 3, 3);
    Add("RHut", 1, 4, 1);
    Add("RLore", 1, 1, 1);
    Add("RMan", 1, 3, 1);
    Add("KKeep", 2, 4, 1);
    Mission m(&types_);
    const std::vector<std::string> fixed = {"System Timer", "User Timer", "User Timer back", "User Timer2 back",
                                            "User1",        "User2",      "User3",           "User4",
                                            "User5",        "Minerals",   "Stones",          "Wood",
                                            "Energy",       "Team"};
    EXPECT_EQ(Names(m, 0, kFixedTriggerCount), fixed);
    for (int i = 0; i < kFixedTriggerCount; ++i) EXPECT_EQ(m.triggers[i], GetFixedTrigger(i));
    // The table: Karvon units, buildings, researches, then Rovivadi's in the same order.
    EXPECT_EQ(Names(m, kFixedTriggerCount, m.triggerCount),
              (std::vector<std::string>{"KMan", "KKeep", "KHall", "KLore", "RMan", "RHut", "RLore"}));
    // 14 fixed triggers plus 7 types make 21. No user object has been added yet, so the first user
    // slot is also the end of the table.
    EXPECT_EQ(std::tie(m.triggerCount, m.firstUserTrigger), std::make_tuple(21, 21));
    // The race tables: buildings, units, researches; the trigger arrays: researches, units, buildings.
    EXPECT_EQ(m.RaceTable(0).entries[0].typeIndex, 6);
    EXPECT_EQ(m.RaceTable(0).entries[1].typeIndex, 0);
    EXPECT_EQ(m.RaceTable(1).entries[0].typeIndex, 2);
    EXPECT_EQ(m.RaceTable(2).entries[0].typeIndex, 1);
    EXPECT_EQ(m.RaceTable(3).entries[0].typeIndex, 3);
    EXPECT_EQ(m.karvonResearchTriggers.entries[0].typeIndex, 1);
    EXPECT_EQ(m.karvonUnitTriggers.entries[0].typeIndex, 2);
    EXPECT_EQ(m.karvonBuildingTriggers.count, 2);
    EXPECT_EQ(m.karvonBuildingTriggers.entries[1].typeIndex, 0);
    EXPECT_EQ(m.rovivadiBuildingTriggers.entries[0].typeIndex, 3);
    const TriggerObject& keep = m.karvonBuildingTriggers.entries[0];
    EXPECT_EQ(keep.icon, m.karvonBuildings.entries[0].picture);
    EXPECT_EQ(keep.caption.view(), "Karvon's buildings");
    EXPECT_EQ(keep.colour, 0xFFFFFF);
    EXPECT_EQ(m.rovivadiResearchTriggers.entries[0].caption.view(), "Rovivadi's researches");
    // RLore is the last of the 21 triggers, hence index 20. The search is case-sensitive, so
    // "rlore" is not found.
    EXPECT_EQ(FindTriggerByName(m, "RLore"), 20);
    EXPECT_EQ(FindTriggerByName(m, "rlore"), -1);

    // With game commands off, the type triggers are left out and only the fixed ones remain.
    GAME_CONFIG.gameCommands = false;
    Mission empty(&types_);
    EXPECT_EQ(empty.triggerCount, kFixedTriggerCount);
}

TEST_F(TriggerTest, OperationsOfEachClass) {
    TriggerSystemTime system_time;
    TriggerUserTime user_time;
    TriggerUser user;
    TriggerStone stone;
    TriggerPlayer team;
    TriggerResearch research;
    TriggerObject object;
    TriggerObjectUser object_user;
    Trigger base;
    struct CASE {
        const Trigger* t;
        bool listed, selectable, player, location, changeable;
        int32_t kind;
        int32_t colour;
    };
    // Columns are listed, selectable, player, location, changeable, kind and colour. Icon and
    // world number are compared with -1 for every row, because a new trigger has neither.
    const CASE cases[] = {
        {&base, true, true, false, false, false, -1, 0x30F030},
        {&system_time, true, true, false, false, false, 128, 0x30F030},
        {&user_time, true, true, false, false, true, 130, 0x30F030},
        {&user, true, true, false, false, true, 2, 0x30F030},
        {&stone, true, true, true, false, true, 10, 0x30F030},
        {&team, true, true, true, true, false, 64, 0x30F030},
        {&research, false, false, true, false, false, 16, 0xFFFFFF},
        {&object, false, false, true, true, false, 16, 0xFFFFFF},
        {&object_user, true, false, false, true, false, 16, 0xFFFFFF},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(std::make_tuple(c.t->IsListed(), c.t->IsSelectable(), c.t->HasPlayer(), c.t->HasLocation(),
                                  c.t->IsChangeable(), c.t->GetKind(), c.t->colour, c.t->icon, c.t->worldNumber),
                  std::make_tuple(c.listed, c.selectable, c.player, c.location, c.changeable, c.kind, c.colour, -1, -1));
    }
    LAW_OPERAND op;
    EXPECT_EQ(base.GetValue(op), -1);
    // 5 + 3 - 10 = -2: a user value may go below zero and is not clamped.
    user.SetValue(5, op);
    user.AddValue(3, op);
    user.SubtractValue(10, op);
    EXPECT_EQ(user.GetValue(op), -2);
    user.SetValue(INT32_MAX, op);
    user.AddValue(1, op);  // wraps
    EXPECT_EQ(user.GetValue(op), INT32_MIN);
    // Only the system timer keeps the shown flag; the user value ignores the call and still
    // answers false.
    system_time.SetShown(true);
    user.SetShown(true);
    EXPECT_TRUE(system_time.IsShown());
    EXPECT_FALSE(user.IsShown());

    // The operand's player selects the stock: 40 + 2 - 12 leaves 30 in player 3's stones.
    op.player = 3;
    game_.stocks[3][kStockStones] = 40;
    EXPECT_EQ(stone.GetValue(op), 40);
    stone.AddValue(2, op);
    stone.SubtractValue(12, op);
    EXPECT_EQ(game_.stocks[3][kStockStones], 30);
    op.player = -1;  // no player: no stock
    stone.SetValue(9, op);
    EXPECT_EQ(stone.GetValue(op), 0);
    TriggerMineral mineral;
    TriggerTree tree;
    TriggerEnergy energy;
    // Each resource class must write its own slot. Slot 1 stays 0 for player 1 because no stone
    // trigger wrote there, which would expose a mixed-up stock index.
    op.player = 1;
    mineral.SetValue(1, op);
    tree.SetValue(2, op);
    energy.SetValue(3, op);
    EXPECT_EQ(std::make_tuple(game_.stocks[1][0], game_.stocks[1][1], game_.stocks[1][2], game_.stocks[1][3]),
              std::make_tuple(1, 0, 2, 3));

    // The operand still names player 1 here. State 2 gives the value 1, while player 2's state 1
    // gives 0.
    research.typeIndex = game_.researchType = 4;
    game_.research[1] = 2;
    game_.research[2] = 1;
    EXPECT_EQ(research.GetValue(op), 1);
    op.player = 2;
    EXPECT_EQ(research.GetValue(op), 0);
}

TEST_F(TriggerTest, TimersTick) {
    LAW_OPERAND op;
    Trigger* back = GetFixedTrigger(kTriggerUserTimerBack);
    Trigger* back2 = GetFixedTrigger(kTriggerUserTimer2Back);
    Trigger* system_timer = GetFixedTrigger(kTriggerSystemTimer);
    Trigger* user_timer = GetFixedTrigger(kTriggerUserTimer);
    Mission fresh;  // sets the timers and user values back to 0
    // The first countdown goes 3, 2, 1, 0 and then stays at 0. The second starts below zero and
    // still loses one per tick, from -2 to -7.
    back->SetValue(3, op);
    back2->SetValue(-2, op);
    for (int i = 0; i < 5; ++i) TickTimers();
    EXPECT_EQ(back->GetValue(op), 0);
    EXPECT_EQ(back2->GetValue(op), -7);
    EXPECT_EQ(system_timer->GetValue(op), 5);
    EXPECT_EQ(user_timer->GetValue(op), 5);
    // Gives User5 a value too, so the next Mission has something to reset in the user values as
    // well as in the timers.
    GetFixedTrigger(kTriggerUser1 + 4)->SetValue(8, op);
    Mission next;
    for (int i = kTriggerSystemTimer; i <= kTriggerUser1 + 4; ++i) EXPECT_EQ(GetFixedTrigger(i)->GetValue(op), 0);
}

TEST_F(TriggerTest, TeamAndObjectCounts) {
    const int hall = Add("Hall", 2, 4, 1);
    const int man = Add("Man", 2, 3, 1);
    const int arrow = Add("Arrow", 2, 5, 1);  // neither unit nor building
    game_.objects = {
        {0, hall, false, 4, 10},   // under construction
        {0, hall, false, 10, 10},  // finished (damage does not show here)
        {1, man},
        {0, man, true},  // dying
        {0, arrow},
        {2, man},
    };
    LAW_OPERAND op;
    TriggerObject halls;
    halls.typeIndex = hall;
    // GetValue uses up the player list and leaves its count at 0, so the list has to be set again
    // before every count.
    Players({0});
    EXPECT_EQ(halls.GetValue(op), 1);
    EXPECT_EQ(GetLawSelection().objects[0], 1);
    EXPECT_EQ(GetTriggerPlayerList().count, 0);
    Trigger* team = GetFixedTrigger(kTriggerTeam);
    Players({0});
    // Both of player 0's halls count for "Team", even the unfinished one that the hall trigger
    // skipped. The dying man and the arrow do not.
    EXPECT_EQ(team->GetValue(op), 2);
    EXPECT_EQ(GetTriggerPlayerList().count, 0);

    // A player listed twice: the object trigger counts twice, "Team" once.
    TriggerObject men;
    men.typeIndex = man;
    // Objects are the outer loop and listed players the inner one: object 2 matches player 1 twice
    // before object 5 matches player 2, which gives 2, 2, 5. Looping over players first would give
    // 2, 5, 2.
    Players({1, 2, 1});
    EXPECT_EQ(men.GetValue(op), 3);
    EXPECT_EQ(std::vector<int32_t>(GetLawSelection().objects.begin(), GetLawSelection().objects.begin() + 3),
              (std::vector<int32_t>{2, 2, 5}));
    Players({1, 2, 1});
    EXPECT_EQ(team->GetValue(op), 2);

    // Inside a location: the world and the location test decide.
    MISSION_LOCATION place;
    // The location names its world by text; counting resolves it through FindWorldIndex and stores
    // 1 in worldIndex. Object 5 then fails on its world and object 2 on the inside test, so the
    // first count is 0.
    place.worldName = "Second";
    game_.location = &place;
    for (FAKE_OBJECT& o : game_.objects) o.world = 1;
    game_.objects[5].world = 0;
    game_.objects[2].inside = false;
    Players({1, 2});
    EXPECT_EQ(men.GetValue(op), 0);
    EXPECT_EQ(place.worldIndex, 1);
    game_.objects[2].inside = true;
    Players({1, 2});
    EXPECT_EQ(team->GetValue(op), 1);

    // Every object counted once per listed player fits the selection list.
    game_.location = nullptr;
    // Five men times eight listings of player 3 make 40 entries, and the selection list must have
    // room for them all.
    game_.objects.assign(5, FAKE_OBJECT{3, man});
    const int32_t many[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    SetTriggerPlayerList(many, 8);
    EXPECT_EQ(men.GetValue(op), 40);
    EXPECT_GE(GetLawSelection().objects.size(), 40u);
}

TEST_F(TriggerTest, UserObjectValue) {
    game_.objects = {{0, 0}, {0, 0}};
    game_.objects[1].name = "Tower";
    TriggerObjectUser t;
    t.SetName("Tower");
    t.objectIndex = 1;
    LAW_OPERAND op;
    op.triggerName = "Tower";
    EXPECT_EQ(t.GetValue(op), 1);
    EXPECT_EQ(GetLawSelection().objects[0], 1);
    // The name compared with the object in the slot is the operand's, not the trigger's own, which
    // is still "Tower".
    op.triggerName = "Other";  // the slot now holds another object
    EXPECT_EQ(t.GetValue(op), 0);
    op.triggerName = "Tower";

    MISSION_LOCATION place;
    place.worldName = "Second";
    place.x0 = 5, place.y0 = 5, place.x1 = 20, place.y1 = 20;
    game_.location = &place;
    struct CASE {
        int32_t world;
        bool picture, dying;
        int32_t x0;
        int32_t value;
    };
    // Columns are world, picture, dying, x0 and expected value. The box spans x0 to x0 + 10 and
    // the place 5 to 20, edges included: x0 = 20 still touches, x0 = 21 misses. The fake's inside
    // flag stays true throughout, so the box comparison decides.
    const CASE cases[] = {{1, true, false, 0, 1}, {0, true, false, 0, 0}, {1, false, false, 0, 0},
                          {1, true, false, 21, 0}, {1, true, false, 20, 1}, {1, true, true, 0, 0}};
    for (const CASE& c : cases) {
        FAKE_OBJECT& o = game_.objects[1];
        o.world = c.world;
        o.hasPicture = c.picture;
        o.dying = c.dying;
        o.x0 = c.x0;
        o.x1 = c.x0 + 10;
        EXPECT_EQ(t.GetValue(op), c.value) << c.world << c.picture << c.x0;
    }
    // The pool holds two objects, so the index must be checked against ObjectCount() before the
    // object is fetched.
    t.objectIndex = 7;  // past the pool
    EXPECT_EQ(t.GetValue(op), 0);
}

TEST_F(TriggerTest, UserObjectTriggers) {
    Add("Hall", 2, 4, 1);
    Mission m(&types_);
    const int32_t base = m.triggerCount;
    // The arguments after the name are icon, world, object index and keep-existing. The second
    // call finds the first "Rock" and overwrites it in place, so the table grows by one and holds
    // icon 6 and index 11.
    EXPECT_TRUE(AddUserObjectTrigger(m, "Rock", 5, -1, 10, false));
    EXPECT_TRUE(AddUserObjectTrigger(m, "Rock", 6, -1, 11, false));
    ASSERT_EQ(m.triggerCount, base + 1);
    EXPECT_EQ(m.firstUserTrigger, base);
    auto* rock = dynamic_cast<TriggerObjectUser*>(m.triggers[base]);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(std::tie(rock->icon, rock->objectIndex), std::make_tuple(6, 11));
    EXPECT_EQ(rock->caption.view(), "TUser's objects");
    // Keep-existing leaves it and answers false.
    EXPECT_FALSE(AddUserObjectTrigger(m, "Rock", 7, 2, 12, true));
    EXPECT_EQ(std::tie(rock->icon, rock->objectIndex, rock->worldNumber), std::make_tuple(6, 11, -1));
    // A trigger of another class that bears the name is left alone: the object gets its own.
    for (const char* other : {"Wood", "Hall"}) {
        EXPECT_TRUE(AddUserObjectTrigger(m, other, 1, 1, 1, false)) << other;
    }
    EXPECT_EQ(m.triggerCount, base + 3);
    EXPECT_EQ(GetFixedTrigger(kTriggerWood)->icon, -1);
    EXPECT_EQ(GetFixedTrigger(kTriggerWood)->worldNumber, -1);
    // Two triggers are now called "Hall". The search returns the earlier one, the type trigger,
    // and its typeIndex is unchanged.
    EXPECT_EQ(dynamic_cast<TriggerObject*>(m.triggers[FindTriggerByName(m, "Hall")])->typeIndex, 0);
    EXPECT_NE(dynamic_cast<TriggerObjectUser*>(m.triggers[base + 2]), nullptr);
    // The higher index goes first; deleting closes the gap, so the other order would shift the
    // second target.
    EXPECT_TRUE(DeleteUserObjectTrigger(m, base + 2));
    EXPECT_TRUE(DeleteUserObjectTrigger(m, base + 1));

    EXPECT_TRUE(AddUserObjectTrigger(m, "A", 1, 4, 1, false));
    EXPECT_TRUE(AddUserObjectTrigger(m, "B", 1, 5, 2, false));
    EXPECT_TRUE(AddUserObjectTrigger(m, "C", 1, 4, 3, false));
    // A and C belong to world 4 with B between them. Both must go, and B moves up behind "Rock".
    RemoveWorldObjectTriggers(m, 4);
    EXPECT_EQ(Names(m, base, m.triggerCount), (std::vector<std::string>{"Rock", "B"}));
    EXPECT_FALSE(DeleteUserObjectTrigger(m, 0));  // a fixed trigger
    // The slot just before the user triggers holds the type trigger "Hall", which cannot be
    // deleted this way either.
    EXPECT_FALSE(DeleteUserObjectTrigger(m, base - 1));
    EXPECT_TRUE(DeleteUserObjectTrigger(m, base));
    EXPECT_EQ(Names(m, base, m.triggerCount), (std::vector<std::string>{"B"}));
    RemoveWorldObjectTriggers(m, -1);  // fixed and type triggers carry -1 too; they stay
    EXPECT_EQ(m.triggerCount, base + 1);
}

TEST_F(TriggerTest, ArraysAndTableAreBounded) {
    // 60 of each of the six kinds: 50 triggers each, and the table stops at 300.
    for (int side : {2, 1})
        for (int kind : {4, 3, 1})
            for (int i = 0; i < 60; ++i) Add(std::to_string(side) + "/" + std::to_string(kind) + "/" + std::to_string(i), side, kind, 1);
    Mission m(&types_);
    EXPECT_EQ(m.karvonBuildings.count, 60);
    EXPECT_EQ(m.karvonUnitTriggers.count, 50);
    EXPECT_EQ(m.rovivadiResearchTriggers.count, 50);
    // The table would need 14 + 6 * 50 = 314 entries. The first five arrays end at 264, which
    // leaves 36 places for Rovivadi researches, numbers 0 to 35.
    EXPECT_EQ(m.triggerCount, kTriggerTableCapacity);
    EXPECT_EQ(m.firstUserTrigger, kTriggerTableCapacity);
    EXPECT_EQ(g_lines.size(), 7u);  // six arrays cut, one table cut
    // The last table entries are Rovivadi researches, cut short.
    EXPECT_EQ(std::string(m.triggers[kTriggerTableCapacity - 1]->name.view()), "1/1/35");
    g_lines.clear();
    EXPECT_FALSE(AddUserObjectTrigger(m, "Extra", 1, 1, 1, false));
    EXPECT_EQ(g_lines.size(), 1u);
    kl::ByteWriter out;
    EXPECT_TRUE(m.Write(out, false));
}

TEST_F(TriggerTest, SavedForms) {
    TriggerObjectUser t;
    t.SetName("Gate");
    t.SetCaption("Objects");
    t.icon = 12;
    t.colour = 0x123456;
    t.worldNumber = 3;
    t.locationText = "North";
    t.objectIndex = 44;
    kl::ByteWriter out;
    ASSERT_TRUE(t.Write(out));
    // Strings are stored as a two-byte length and their characters, numbers as four bytes, low
    // byte first. The sprite name "Pic12" follows icon 12 and comes from the game's GetSpriteName.
    const std::vector<uint8_t> expected = {4, 0, 'G', 'a', 't', 'e', 7, 0, 'O', 'b', 'j', 'e', 'c', 't', 's',
                                           12, 0, 0, 0, 5, 0, 'P', 'i', 'c', '1', '2', 0x56, 0x34, 0x12, 0,
                                           3, 0, 0, 0, 5, 0, 'N', 'o', 'r', 't', 'h', 44, 0, 0, 0};
    EXPECT_EQ(out.bytes(), expected);
    // The stored index stays whatever the sprite name says.
    SetTriggerGame(nullptr);
    TriggerObjectUser back;
    kl::ByteReader in(expected.data(), expected.size());
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(std::tie(back.icon, back.colour, back.worldNumber, back.objectIndex), std::make_tuple(12, 0x123456, 3, 44));
    EXPECT_EQ(back.name.view(), "Gate");
    // Every prefix of the 45 bytes must be refused, including those that end exactly between two
    // fields, such as the first 41 without the object index.
    for (size_t cut = 0; cut < expected.size(); ++cut) {
        kl::ByteReader short_in(expected.data(), cut);
        TriggerObjectUser s;
        EXPECT_FALSE(s.Read(short_in));
    }

    struct CASE {
        Trigger* t;
        std::vector<uint8_t> bytes;
    };
    // The system timer saves one more byte than a user value, its shown flag. For the user value,
    // 258 is 0x102 and so becomes 2, 1, 0, 0.
    TriggerSystemTime a;
    a.value = -2;
    a.shown = 1;
    TriggerUser b;
    b.value = 258;
    TriggerTree c;
    c.word = 7;
    TriggerPlayer d;
    d.word = 1;
    d.text = "x";
    TriggerObject e;
    e.typeIndex = 9;
    const CASE cases[] = {{&a, {0xFE, 0xFF, 0xFF, 0xFF, 1}},
                          {&b, {2, 1, 0, 0}},
                          {&c, {7, 0, 0, 0}},
                          {&d, {1, 0, 0, 0, 1, 0, 'x'}},
                          {&e, {9, 0, 0, 0}}};
    for (const CASE& cs : cases) {
        kl::ByteWriter w;
        ASSERT_TRUE(cs.t->Write(w));
        EXPECT_EQ(w.bytes(), cs.bytes);
        kl::ByteReader r(cs.bytes.data(), cs.bytes.size());
        ASSERT_TRUE(cs.t->Read(r));
        kl::ByteWriter again;
        cs.t->Write(again);
        EXPECT_EQ(again.bytes(), cs.bytes);
    }
}

TEST_F(TriggerTest, ExportAndSetup) {
    TriggerObjectUser t;
    t.SetName("Gate");
    t.locationText = "North";
    std::vector<std::string> calls;
    // Records the calls in order, because the name must be set and the attribute added before
    // write sends the tag out.
    TRIGGER_EXPORT sink;
    sink.setName = [&](const String& n) { calls.push_back("name " + std::string(n.view())); };
    sink.addAttribute = [&](const String& n, const String& v) {
        calls.push_back(std::string(n.view()) + "=" + std::string(v.view()));
        return true;
    };
    sink.write = [&] {
        calls.push_back("write");
        return true;
    };
    t.ExportLocation(sink);
    EXPECT_EQ(calls, (std::vector<std::string>{"name Gate", "location=North", "write"}));
    calls.clear();
    // A trigger without a location text exports nothing, so not even the name is set.
    TriggerUser().ExportLocation(sink);
    EXPECT_TRUE(calls.empty());

    // The first function supplies captions and the second icons, with -1 for no sprite. Only
    // "Trigger Stone" gets an icon, so the shared "Wood" trigger keeps the -1 that
    // UserObjectTriggers expects.
    SetupFixedTriggers([](const char* label) { return CMagicString(label); },
                       [](const char* sprite) { return std::string(sprite) == "Trigger Stone" ? 33 : -1; });
    EXPECT_EQ(GetFixedTrigger(kTriggerStones)->icon, 33);
    EXPECT_EQ(GetFixedTrigger(kTriggerTeam)->caption.view(), "TTeam");
    EXPECT_EQ(std::string(GetFixedTriggerInfo(kTriggerWood).iconSprite), "Trigger Tree");
}

}  // namespace
