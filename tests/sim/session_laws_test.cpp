// The laws inside a running session: every action code through the session's services on a
// small session built in code, the triggers reading the live game, names the session does not
// have, and the end of play that law victories and defeats start.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/game_mission.h"
#include "data/law_run.h"
#include "data/law_services.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "map/cell_queries.h"
#include "map/route_planner.h"
#include "map/world_file.h"
#include "sim/command_stream.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/selection.h"
#include "sim/session_law_services.h"
#include "sim/session_messages.h"
#include "sim/session_trigger_game.h"
#include "tests/data/law_fixture.h"
#include "tests/sim/saved_game_scene.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

enum : uint16_t { kUnit, kHouse, kStudy, kLawTypeCount };

// What the laws ask of a computer player, in order.
class LawIntellect : public Intellect {
public:
    LawIntellect(CallLog& log, int player) : log_(log), player_(player) {}
    void SwitchOff() override { Note("off"); }
    void SetForcedTarget(int target) override { Note("target " + std::to_string(target)); }
    void ForbidStores() override { Note("no stores"); }
    void ForbidBarracks() override { Note("no barracks"); }
    void ReleaseGuards() override {}

private:
    void Note(const std::string& what) { log_.push_back("ai " + std::to_string(player_) + " " + what); }
    CallLog& log_;
    int player_;
};

class LawComputers : public ComputerPlayers {
public:
    explicit LawComputers(CallLog& log) : log_(log) {}
    std::unique_ptr<Intellect> Create(int player) override {
        log_.push_back("ai " + std::to_string(player) + " made");
        return std::make_unique<LawIntellect>(log_, player);
    }

private:
    CallLog& log_;
};

// Counts sound as on and remembers what it played.
class LawSounds : public SoundManager {
public:
    bool IsSoundOn() const override { return true; }
    int LoadSample(std::string_view name) override {
        names.emplace_back(name);
        return static_cast<int>(names.size()) - 1;
    }
    int Play(int sample, GAME_OBJECT*) override {
        if (sample >= 0 && sample < static_cast<int>(names.size())) played.push_back(names[static_cast<size_t>(sample)]);
        return 1;
    }
    std::vector<std::string> names, played;
};

using lawtest::Texts;

LAW_OPERAND Trigger(const char* name, int32_t player, const char* location = "Everywhere") {
    return lawtest::TriggerOperand(name, player, location);
}

// A number operand that names a location, as the move and screen actions take it.
LAW_OPERAND Number(int32_t n, const char* location = "Everywhere") {
    LAW_OPERAND o = lawtest::Number(n);
    o.location = location;
    return o;
}

LAW_ACTION Action(int32_t code, LAW_OPERAND a = {}, LAW_OPERAND b = {}, LAW_OPERAND c = {}) {
    LAW_ACTION action;
    action.code = code;
    action.operands[0] = std::move(a);
    action.operands[1] = std::move(b);
    action.operands[2] = std::move(c);
    return action;
}

// A 24 x 32 map "Plains", three Karvon types ("type0" a unit, "type1" a 2 x 2 building, "type2"
// a research), players 0 and 1 allied against player 2, player 3 absent. Player 1 has a house
// in slot 1 and units in slots 2 and 3; player 2 a house in slot 4 and a unit in slot 5; the
// location "Field" covers the cells round (10, 10), "Far" lies off every object.
class SessionLaws : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallWorldMapSeam();
        saved_types_ = std::move(GetGameResources().types);
        GetGameResources().types = std::make_unique<OBJECT_TYPE_LIST>();
        const uint8_t kinds[kLawTypeCount] = {kObjectUnit, kObjectBuilding, kObjectResearch};
        FillTestTypes(*GetGameResources().types, kinds);
        for (OBJECT_TYPE& t : GetGameResources().types->types) {
            t.side = 2;
            t.costWood = 10;  // listed in the race tables, so each type has its trigger
        }
        OBJECT_TYPE_LIST& types = *GetGameResources().types;
        types.types[kHouse].footprintWidth = types.types[kHouse].footprintHeight = 2;
        types.types[kUnit].moveClass = types.types[kHouse].moveClass = 4;  // they stand on the ground
        SetComputerPlayers(&computers_);
        SetSoundManager(&sounds_);
        StartEmptySession(true);
        for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kLawTypeCount);
        mission_ = new GameMission(GetGameResources().types.get());
        CURRENT_MISSION.reset(mission_);
        SetRunningMission(mission_);
        mission_->name = "Test";
        ASSERT_TRUE(AddSceneLayer(*mission_, 0, 24, 32));
        for (int32_t r = 0; r < 24; ++r)
            for (int32_t c = 0; c < 32; ++c) LoadedMaps[0]->Cell(r, c).flags |= kCellWalkable;
        AddLocation("Field", 10, 10, 2);
        AddLocation("Far", 20, 28, 0);
        for (int p = 0; p < kPlayerCount; ++p) {
            PLAYERS[p].state = p <= 2 ? kPlayerPlaying : kPlayerAbsent;
            PLAYERS[p].allied.fill(0);
            PLAYERS[p].allied[p] = 1;
            PLAYERS[p].wood = 100 * (p + 1);
            PLAYERS[p].stone = 50;
            PLAYERS[p].minerals = 30;
        }
        PLAYERS[0].allied[1] = PLAYERS[1].allied[0] = 1;
        PLAYERS[0].jointVictory = 1;
        OBJECT_POOL& pool = *GetPool(kPoolMain);
        Put(1, kHouse, 1, 10, 10);
        Put(2, kUnit, 1, 12, 10);
        Put(3, kUnit, 1, 12, 11);
        Put(4, kHouse, 2, 4, 26);
        Put(5, kUnit, 2, 6, 26);
        pool.count = 6;
        PLAYERS[1].hasBuildings = PLAYERS[2].hasBuildings = 1;
        RebuildDiplomacyLists();
        calls.clear();
    }
    void TearDown() override {
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        FreeSession();
        ClearMapCache();
        GameRoutePlanner.Free();
        SetSoundManager(nullptr);
        SetComputerPlayers(nullptr);
        GetGameResources().types = std::move(saved_types_);
        ResetWorldMapSeam();
        SessionTest::TearDown();
    }

    GAME_OBJECT& Put(int32_t slot, uint16_t type, int owner, int row, int column) {
        GAME_OBJECT& o = PutSceneObject(kPoolMain, slot, type, 1);
        o.owner = static_cast<uint8_t>(owner);
        o.cellX = static_cast<int16_t>(row);
        o.cellY = static_cast<int16_t>(column);
        o.maxHitPoints = o.hitPoints = o.builtPoints = 100;
        o.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        o.queue[0] = DefaultCommand;
        o.queueCount = 1;
        const OBJECT_TYPE& t = *o.type;
        PlaceObject(*LoadedMaps[0], slot, type, row, column, row + t.footprintWidth, column + t.footprintHeight);
        return o;
    }
    static bool Queued(const GAME_OBJECT& o, int32_t code) {
        for (int32_t i = 0; i < o.queueCount; ++i)
            if (o.queue[i].code == code) return true;
        return false;
    }
    GAME_OBJECT& Slot(int32_t slot) { return (*GetPool(kPoolMain))[slot]; }
    void AddLocation(const char* name, int row, int column, int radius) {
        MISSION_LOCATION& l = mission_->locations[mission_->locationCount++];
        InitMissionLocation(l);
        l.name = name;
        l.worldName = "Plains";
        l.x0 = 16 * (row + column - 2 * radius);
        l.x1 = 16 * (row + column + 2 * radius) + 31;
        l.y0 = 8 * (column - row - 2 * radius) - 8;
        l.y1 = 8 * (column - row + 2 * radius) + 7;
    }
    int32_t Value(const char* name, int32_t player, const char* location = "Everywhere") {
        LAW_OPERAND o = Trigger(name, player, location);
        return GetOperandValue(o);
    }
    void Run(LAW_ACTION action) { RunLawAction(action); }
    // The live objects of the first pool owned by the player, by type.
    int Owned(int player, uint16_t type) {
        int n = 0;
        const OBJECT_POOL& pool = *GetPool(kPoolMain);
        for (int32_t slot = 0; slot < pool.count; ++slot) {
            const GAME_OBJECT& o = pool[slot];
            n += o.inUse && o.dyingTicks == 0 && o.deathCountdown == 0 && o.type != nullptr && o.typeIndex == type &&
                 o.owner == player;
        }
        return n;
    }

    GameMission* mission_ = nullptr;
    LAW_OPERAND law_operand_;
    LawComputers computers_{calls};
    LawSounds sounds_;
    std::unique_ptr<OBJECT_TYPE_LIST> saved_types_;
};

TEST_F(SessionLaws, TheSessionPutsInItsTriggerGameAndTakesItOut) {
    EXPECT_NE(dynamic_cast<SessionTriggerGame*>(&GetTriggerGame()), nullptr);
    FreeSession();
    EXPECT_EQ(dynamic_cast<SessionTriggerGame*>(&GetTriggerGame()), nullptr);
    EXPECT_EQ(dynamic_cast<SessionLawServices*>(&GetLawServices()), nullptr);
}

// What the issue found empty: "Team", the stocks and the player sets read the live game.
TEST_F(SessionLaws, TriggersReadTheLiveGame) {
    EXPECT_EQ(Value("Team", 1), 3);
    EXPECT_EQ(Value("Team", 1, "Field"), 3);
    EXPECT_EQ(Value("Team", 2, "Field"), 0);
    EXPECT_EQ(Value("Wood", 0), 100);
    EXPECT_EQ(Value("Wood", kPlayersInGame), 100 + 200 + 300);
    EXPECT_EQ(Value("Wood", kPlayerZeroEnemies), 300);
    EXPECT_EQ(Value("Wood", kPlayerZeroAllies), 100 + 200);
    EXPECT_EQ(Value("Team", kPlayersInGame), 5);
    EXPECT_EQ(Value("type0", 1), 2);
    Slot(2).builtPoints = 50;  // not complete: the type's trigger leaves it out, "Team" not
    EXPECT_EQ(Value("type0", 1), 1);
    EXPECT_EQ(Value("Team", 1), 3);
    EXPECT_EQ(Value("type2", 1), 0);
    PLAYERS[1].research[kStudy] = 2;
    EXPECT_EQ(Value("type2", 1), 1);
    Slot(3).dyingTicks = 200;
    EXPECT_EQ(Value("Team", 1), 2);
    Slot(3).dyingTicks = 0;
    Slot(3).deathCountdown = 5;  // its remains play: dying as well
    EXPECT_EQ(Value("Team", 1), 2);
    // A named object on the map, inside a location by its footprint's tiles.
    Slot(3).deathCountdown = 0;
    Slot(3).name = "Hero";
    ASSERT_TRUE(AddUserObjectTrigger(*mission_, String("Hero"), -1, -1, 3, false));
    EXPECT_EQ(Value("Hero", 0), 1);
    EXPECT_EQ(Value("Hero", 0, "Field"), 1);
    EXPECT_EQ(Value("Hero", 0, "Far"), 0);
    EXPECT_EQ(ErrorLogLines(), 0);
}

// Within a law second the pool is described once; an action's changes are seen by the next
// value all the same.
TEST_F(SessionLaws, ALawSecondSeesWhatItsLawsChange) {
    TriggerGame& game = GetTriggerGame();
    game.BeginLawSecond();
    EXPECT_EQ(Value("type0", 1), 2);
    EXPECT_EQ(Value("type0", 1, "Field"), 2);
    EXPECT_EQ(Value("Team", 1, "Far"), 0);
    Run(Action(kLawCreate, Trigger("type0", 1, "Field"), Number(2)));
    EXPECT_EQ(Value("type0", 1), 4);
    EXPECT_EQ(Value("type0", 1, "Field"), 4);
    Run(Action(kLawDestroy, Trigger("type0", 1), Number(1)));
    EXPECT_EQ(Value("type0", 1), 3);
    EXPECT_EQ(Value("Team", 1), 4);
    game.EndLawSecond();
    EXPECT_EQ(Value("type0", 1), 3);
    // Outside a law second nothing is kept: a change made directly is seen at once.
    Slot(3).builtPoints = 10;
    EXPECT_EQ(Value("type0", 1), 2);
}

// One row per action code, each checked on the session's own state.
TEST_F(SessionLaws, EveryActionChangesTheSession) {
    struct ROW {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    GAME_OBJECT& unit = Slot(2);
    const ROW rows[] = {
        {"10 message", [&] {
             CHAT_TEXT = "typed";
             GameCommandStream().mode = 1;
             Run(Action(kLawMessage, Texts("", "Hi")));
             GameCommandStream().mode = 0;
         },
         [&] {
             EXPECT_EQ(CHAT_TEXT.view(), "typed");
             // The head record and one record a character, in the local player's packet.
             // Carried by the pool's last object, whose owner's packet it fills.
             ASSERT_TRUE(GameCommandStream().packets[2]);
             EXPECT_EQ(GameCommandStream().packets[2]->count, 3u);
         }},
        {"15 counter", [&] { Run(Action(kLawCounterCaption, Texts("", "Left: "))); },
         [&] {
             EXPECT_EQ(LAW_TEXT.view(), "Left: ");
             EXPECT_EQ(LAW_TEXT_SHOWN, 1);
         }},
        {"20 set", [&] { Run(Action(kLawSet, Trigger("Wood", 1), Number(7))); }, [&] { EXPECT_EQ(PLAYERS[1].wood, 7); }},
        {"30 add", [&] { Run(Action(kLawAdd, Trigger("Stones", 1), Number(5))); },
         [&] { EXPECT_EQ(PLAYERS[1].stone, 55); }},
        {"40 subtract", [&] { Run(Action(kLawSubtract, Trigger("Minerals", 2), Number(3))); },
         [&] { EXPECT_EQ(PLAYERS[2].minerals, 27); }},
        {"45 random", [&] { Run(Action(kLawRandom)); },
         [&] {
             const int32_t drawn = Value("User2", 0);
             EXPECT_GE(drawn, 0);
             EXPECT_LE(drawn, 100);
             EXPECT_EQ(RANDOM_DRAW_SUM, static_cast<uint32_t>(drawn));
         }},
        {"47 remainder", [&] { Run(Action(kLawRemainder, Number(-7), Number(3))); },
         [&] { EXPECT_EQ(Value("User3", 0), -1); }},
        {"48 killed enemies",
         [&] {
             PLAYERS[1].results[12] = 4;  // units destroyed
             PLAYERS[1].results[14] = 2;  // buildings destroyed
             Run(Action(kLawKilledEnemies, Trigger("Team", 1)));
         },
         [&] { EXPECT_EQ(Value("User4", 0), 6); }},
        {"50 show timer", [&] { Run(Action(kLawShowTimer, Trigger("User Timer", 0))); },
         [&] {
             EXPECT_TRUE(mission_->triggers[kTriggerUserTimer]->IsShown());
             EXPECT_FALSE(mission_->triggers[kTriggerSystemTimer]->IsShown());
         }},
        {"60 hide timers",
         [&] {
             LAW_TEXT_SHOWN = 1;
             Run(Action(kLawHideTimers));
         },
         [&] {
             EXPECT_FALSE(mission_->triggers[kTriggerUserTimer]->IsShown());
             EXPECT_EQ(LAW_TEXT_SHOWN, 0);
         }},
        {"80 create", [&] { Run(Action(kLawCreate, Trigger("type0", 2, "Field"), Number(2))); },
         [&] {
             EXPECT_EQ(Owned(2, kUnit), 3);
             EXPECT_EQ(Value("type0", 2, "Field"), 2);
             // Counted as made (without a move slot, the statistics take it for a building).
             EXPECT_EQ(PLAYERS[2].results[8] + PLAYERS[2].results[10], 2);
         }},
        {"80 create a research", [&] { Run(Action(kLawCreate, Trigger("type2", 1), Number(1))); },
         [&] {
             EXPECT_EQ(GetPool(kPoolResearch)->count, 1);
             EXPECT_EQ(Value("type2", 1), 1);
         }},
        {"100 attack-move", [&] {
             Run(Action(kLawAttackMove, Trigger("type0", 1), Number(0, "Far"), Number(1)));
             PruneDeferredOrders(mission_->deferredOrders);
         },
         [&] {
             ASSERT_EQ(mission_->deferredOrders.count, 1);
             EXPECT_EQ(mission_->deferredOrders.records[0].object, 2);
             // Given at once by the law tick, at the bottom of the queue.
             EXPECT_EQ(unit.queue[0].code, 5);
             EXPECT_EQ(unit.queue[0].x, 20);
             EXPECT_EQ(unit.queue[0].y, 28);
         }},
        {"105 move", [&] {
             unit.holdsPosition = 1;
             Run(Action(kLawMove, Trigger("type0", 1), Number(0, "Far"), Number(5)));
             PruneDeferredOrders(mission_->deferredOrders);
         },
         [&] {
             EXPECT_EQ(mission_->deferredOrders.count, 3);  // both units of the player
             EXPECT_TRUE(Queued(unit, 2));
             EXPECT_EQ(unit.holdsPosition, 0);  // let go, as by a player's order
         }},
        {"110 pause", [&] { Run(Action(kLawPause, Number(12))); }, [&] { EXPECT_EQ(LAW_PAUSE_FRAMES, 12); }},
        {"120 move screen", [&] { Run(Action(kLawMoveScreen, Number(0, "Far"))); },
         [&] {
             const MISSION_LOCATION& far = mission_->locations[1];
             EXPECT_EQ(VIEW_REQUEST.x, far.x0 + (far.x1 - far.x0) / 2);
             EXPECT_EQ(VIEW_REQUEST.y, far.y0 + (far.y1 - far.y0) / 2);
             EXPECT_EQ(VIEW_LOCKED, 1);
         }},
        {"125 unlock screen", [&] { Run(Action(kLawUnlockScreen)); }, [&] { EXPECT_EQ(VIEW_LOCKED, 0); }},
        {"130 sound", [&] {
             SESSION_MAP_FILE = String("Maps/Test/Test.klc");
             Run(Action(kLawSound, Texts("Horn.wav")));
         },
         [&] { EXPECT_EQ(sounds_.played, std::vector<std::string>{"Maps/Test\\Horn.wav"}); }},
        {"140 select", [&] { Run(Action(kLawSelect, Trigger("Team", 1))); },
         [&] {
             EXPECT_EQ(PlayerSelection(LOCAL_PLAYER).count, 3);  // the house and both units
             EXPECT_TRUE(IsInSelection(PlayerSelection(LOCAL_PLAYER), Slot(1)));
         }},
        {"150 deselect", [&] { Run(Action(kLawDeselect)); },
         [&] { EXPECT_EQ(PlayerSelection(LOCAL_PLAYER).count, 0); }},
        {"152 lock control", [&] { Run(Action(kLawLockControl)); }, [&] { EXPECT_EQ(ORDERS_LOCKED, 1); }},
        {"154 unlock control", [&] { Run(Action(kLawUnlockControl)); }, [&] { EXPECT_EQ(ORDERS_LOCKED, 0); }},
        {"181 computer player on", [&] { Run(Action(kLawIntellectOn, Trigger("Team", 2))); },
         [&] {
             EXPECT_TRUE(PLAYER_AI[2]);
             EXPECT_EQ(Slot(5).aiCommand, -1);
         }},
        {"156 attack", [&] { Run(Action(kLawAttack, Trigger("Team", 2), Trigger("Team", 0))); },
         [&] { EXPECT_EQ(calls.back(), "ai 2 target 0"); }},
        {"190 no stores", [&] { Run(Action(kLawForbidStorehouses, Trigger("Team", 2))); },
         [&] { EXPECT_EQ(calls.back(), "ai 2 no stores"); }},
        {"200 no barracks", [&] { Run(Action(kLawForbidBarracks, Trigger("Team", 2))); },
         [&] { EXPECT_EQ(calls.back(), "ai 2 no barracks"); }},
        {"180 computer player off", [&] { Run(Action(kLawIntellectOff, Trigger("Team", 2))); },
         [&] {
             EXPECT_FALSE(PLAYER_AI[2]);
             EXPECT_EQ(calls.back(), "ai 2 off");
         }},
        {"90 destroy", [&] { Run(Action(kLawDestroy, Trigger("type0", 1), Number(1))); },
         [&] {
             EXPECT_NE(Slot(2).dyingTicks + Slot(2).deathCountdown, 0);
             EXPECT_EQ(Slot(3).dyingTicks, 0);
             EXPECT_EQ(Value("type0", 1), 1);
             EXPECT_EQ(Value("Team", 1), 2);
         }},
        {"210 change team", [&] { Run(Action(kLawChangeTeam, Trigger("Team", 2), Trigger("Team", 1), Number(10))); },
         [&] {
             EXPECT_EQ(Slot(4).owner, 1);
             EXPECT_EQ(Slot(5).owner, 1);
             EXPECT_EQ(PLAYERS[2].hasBuildings, 0);  // the old owner has none left
         }},
        {"220 reveal", [&] { Run(Action(kLawRevealTeam, Trigger("Team", 1))); },
         [&] {
             EXPECT_EQ(PLAYERS[1].viewShown, 1);
             EXPECT_EQ(PLAYERS[1].sharedView[0], 1);
         }},
        {"170 defeat", [&] {
             PLAYERS[1].hasBuildingThisTick = 1;  // as the unit pass found its house
             Run(Action(kLawDefeat, Trigger("Team", 2)));
         },
         [&] { EXPECT_EQ(PLAYERS[2].state, kPlayerOut); }},
        {"160 victory", [&] { Run(Action(kLawVictory, Trigger("Team", 0))); },
         [&] {
             EXPECT_EQ(PLAYERS[0].state, kPlayerWon);
             EXPECT_EQ(PLAYERS[1].state, kPlayerWon);  // the joint victory of its ally
             EXPECT_EQ(PLAYERS[3].state, kPlayerAbsent);
         }},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        RANDOM_DRAW_SUM = 0;
        row.act();
        row.check();
    }
    EXPECT_EQ(ErrorLogLines(), 0) << ReadFile("error.log");
}

// Names the running session has nothing of: the law does nothing and writes one line, however
// often it runs.
TEST_F(SessionLaws, UnknownNamesDoNothingWithOneLine) {
    struct ROW {
        const char* what;
        LAW_ACTION action;
        const char* line;
    };
    const ROW rows[] = {
        {"trigger", Action(kLawSet, Trigger("Gold", 1), Number(5)), "no trigger \"Gold\""},
        {"location", Action(kLawCreate, Trigger("type0", 1, "Nowhere"), Number(3)), "no location \"Nowhere\""},
        {"user location", Action(kLawMove, Trigger("type0", 1), Number(0, "User3"), Number(3)), "no location \"0\""},
        {"player", Action(kLawVictory, Trigger("Team", 14)), "no player 14"},
        {"player of a trigger", Action(kLawDestroy, Trigger("Team", 12), Number(9)), "for no player"},
        {"type", Action(kLawCreate, Trigger("Wood", 1), Number(3)), "is no type"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        const int lines = ErrorLogLines();
        LAW_ACTION action = row.action;
        RunLawAction(action);
        RunLawAction(action);
        EXPECT_EQ(ErrorLogLines(), lines + 1);
        EXPECT_NE(ReadFile("error.log").find(row.line), std::string::npos) << ReadFile("error.log");
    }
    // Nothing changed.
    EXPECT_EQ(PLAYERS[1].wood, 200);
    EXPECT_EQ(Owned(1, kUnit), 2);
    EXPECT_EQ(mission_->deferredOrders.count, 0);
    EXPECT_EQ(PLAYERS[0].state, kPlayerPlaying);
    // A named object whose slot is beyond the pool counts nothing, with one line.
    ASSERT_TRUE(AddUserObjectTrigger(*mission_, String("Lost"), -1, -1, 3000, false));
    const int lines = ErrorLogLines();
    EXPECT_EQ(Value("Lost", 0), 0);
    EXPECT_EQ(Value("Lost", 0), 0);
    EXPECT_EQ(ErrorLogLines(), lines + 1);
}

TEST_F(SessionLaws, OwnersAndPlacesTheSessionRefuses) {
    LawServices& laws = GetLawServices();
    // To an absent player, or one beyond the players: refused with a line.
    laws.ChangeOwner(2, 3);
    laws.ChangeOwner(2, 9);
    EXPECT_EQ(Slot(2).owner, 1);
    EXPECT_EQ(ErrorLogLines(), 2);
    // Off the map, on a building, and a type the database does not have.
    const int32_t made = GetPool(kPoolMain)->count;
    EXPECT_EQ(laws.CreateLawObject(kUnit, -1, 3, 1, 0), -1);
    EXPECT_EQ(laws.CreateLawObject(kUnit, 24, 3, 1, 0), -1);
    EXPECT_EQ(laws.CreateLawObject(kUnit, 10, 10, 1, 0), -1);
    EXPECT_EQ(laws.CreateLawObject(kUnit, 3, 3, 1, 5), -1);  // no such map
    EXPECT_EQ(laws.CreateLawObject(77, 3, 3, 1, 0), -1);
    EXPECT_EQ(GetPool(kPoolMain)->count, made);
    const int32_t slot = laws.CreateLawObject(kUnit, 3, 3, 1, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Slot(slot).owner, 1);
    EXPECT_EQ(Slot(slot).cellX, 3);
}

// A law's victory and defeat end the local player's play the way the simulation step does:
// the end-of-play menu is requested from the view once, and the laws stop.
TEST_F(SessionLaws, AWonOrLostMissionRequestsItsMenuOnce) {
    struct EndView : RecordingView {
        using RecordingView::RecordingView;
        void RequestEndOfPlayMenu(int32_t menu) override { menus.push_back(menu); }
        std::vector<int32_t> menus;
    };
    for (const int32_t code : {kLawVictory, kLawDefeat}) {
        SCOPED_TRACE(code);
        EndView view(calls);
        SetSessionView(&view);
        PLAYERS[0].state = PLAYERS[1].state = PLAYERS[2].state = kPlayerPlaying;
        OPEN_MENU = -1;
        auto law = std::make_unique<LAW_RECORD>();
        InitLaw(*law);
        law->conditionCount = 1;
        law->conditions[0].comparison = 5;
        law->conditions[0].a = Trigger("System Timer", 0);
        law->conditions[0].b = Number(1);
        law->actionCount = 1;
        law->actions[0] = Action(code, Trigger("Team", 0));
        mission_->laws[0] = std::move(law);
        mission_->lawCount = 1;
        GetFixedTrigger(kTriggerSystemTimer)->SetValue(0, law_operand_);
        const VIEW_RECT rect{0, 0, 1024, 768};
        while (GAME_TICK < 60) RunGameFrame(rect);
        EXPECT_EQ(PLAYERS[0].state, code == kLawVictory ? kPlayerWon : kPlayerOut);
        EXPECT_EQ(OPEN_MENU, code == kLawVictory ? 1 : 0);
        EXPECT_EQ(MOUSE_MODE, 4);
        EXPECT_EQ(view.menus, std::vector<int32_t>{OPEN_MENU});
        // The laws stopped with the local player's play: the timer went no further.
        EXPECT_EQ(GetFixedTrigger(kTriggerSystemTimer)->GetValue(law_operand_), 2);
        SetSessionView(&view_);
        ResetStepCounters();
    }
}

// Without a victory action the default rules decide, and the view hears of it the same way.
TEST_F(SessionLaws, TheDefaultRulesRequestTheMenuToo) {
    struct EndView : RecordingView {
        using RecordingView::RecordingView;
        void RequestEndOfPlayMenu(int32_t menu) override { menus.push_back(menu); }
        std::vector<int32_t> menus;
    };
    EndView view(calls);
    SetSessionView(&view);
    NO_VICTORY_ACTION = true;
    PLAYERS[1].state = PLAYERS[2].state = kPlayerOut;
    const VIEW_RECT rect{0, 0, 1024, 768};
    while (GAME_TICK < 10) RunGameFrame(rect);
    EXPECT_EQ(PLAYERS[0].state, kPlayerWon);
    EXPECT_EQ(OPEN_MENU, 1);
    EXPECT_EQ(view.menus, std::vector<int32_t>{1});
    SetSessionView(&view_);
}

}  // namespace
}  // namespace kl::test
