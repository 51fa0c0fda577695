/*
 * Lets tests run laws against a mission without the real game. LawFixture registers a FakeGame and
 * a FakeServices as the global game and services and makes a GameMission the running one; a test
 * then adds objects, locations and laws and reads back what was recorded. Both fakes work on the
 * same objects vector, so an owner changed through the services is seen by the triggers too. SetUp
 * must run before the helpers that touch the mission, and TearDown unhooks the globals again.
 */
#pragma once
// A running mission with fake services for the law and mission tests: the fakes record what
// the laws ask for and answer from plain tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/game_mission.h"
#include "data/law_run.h"
#include "data/law_services.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"

namespace lawtest {

// Collect is handed over as a plain function with no object behind it, so the lines it receives go
// to a global; SetUp empties it for each test.
inline std::vector<std::string> g_lines;
inline void Collect(const char* line) { g_lines.emplace_back(line); }

// The defaults describe a living unit of player 0 that stands outside every location, so a test
// sets just the fields it cares about.
struct FAKE_UNIT {
    int32_t owner = 0;
    int32_t type = 0;
    bool alive = true;  // false: a free slot
    bool dying = false;
    bool inside = false;  // inside every location
    bool unit = true;
    int32_t command = 3;
};

class FakeGame : public RunningMissionTriggerGame {
public:
    // The position in this vector is the object number. A free slot is marked with alive = false
    // and not erased, which would shift the numbers after it.
    std::vector<FAKE_UNIT> objects;
    const OBJECT_TYPE_LIST* types = nullptr;
    int32_t stocks[8][4] = {};

    // Player and stock index the table directly, so callers must pass a player from 0 to 7 and a
    // stock from 0 to 3.
    int32_t GetStock(int player, TriggerStock stock) const override { return stocks[player][stock]; }
    void SetStock(int player, TriggerStock stock, int32_t value) override { stocks[player][stock] = value; }
    int32_t ObjectCount() const override { return static_cast<int32_t>(objects.size()); }
    // A free slot returns false and leaves out untouched. A dying object is still reported, with
    // its flag set, so the caller has to decide whether it counts. Hit points are always 10 of 10
    // and the world is always 0.
    bool GetObject(int32_t index, TRIGGER_OBJECT& out) const override {
        const FAKE_UNIT& o = objects[static_cast<size_t>(index)];
        if (!o.alive) return false;
        out.owner = o.owner;
        out.type = o.type;
        out.dying = o.dying;
        out.fullHitPoints = out.maxHitPoints = 10;
        out.world = 0;
        return true;
    }
    // Null when no list is set or the number lies outside 0 to typeCount - 1.
    const OBJECT_TYPE* GetType(int32_t type) const override {
        return types && type >= 0 && type < types->typeCount ? &types->types[static_cast<size_t>(type)] : nullptr;
    }
    // The location's rectangle is not looked at: the object's flag answers for whichever location
    // is asked about.
    bool IsInsideLocation(int32_t object, const MISSION_LOCATION&) const override {
        return objects[static_cast<size_t>(object)].inside;
    }
};

// Keeps its own copy of the command, so a test can read it after the caller's command is gone.
struct ISSUED {
    int32_t object;
    QUEUED_COMMAND command;
    int32_t mode;
};

class FakeServices : public LawServices {
public:
    // Keeps a reference, so the game must outlive the services.
    explicit FakeServices(FakeGame& game) : game_(game) {}

    std::vector<int32_t> sets[3];  // 8, 9, 10
    // Mutable because the const GetPlayerSet counts its calls here; a test can check how often the
    // sets are asked for.
    mutable int setCalls = 0;
    int32_t states[8] = {};
    bool joint[8] = {};
    // Read as ally[p][q] and not mirrored: a mutual alliance needs both entries set.
    bool ally[8][8] = {};
    int32_t killed[8] = {};
    bool intellect[8] = {};
    bool liveBuilding[8] = {};
    bool buildingFlag[8] = {};
    // The answer StartIntellectAttack returns. The attempt is logged either way.
    bool freeAttackSlot = true;
    std::vector<std::string> log;  // what changed, in order
    // Stays at -100 until SetPauseFrames is called, so a call with 0 can be told from no call.
    int32_t pause = -100;
    std::vector<ISSUED> issued;

    // With no rows GetMapSize returns false and no ring cell counts as on the map, so tests about
    // placing objects set both sizes first.
    int32_t rows = 0, columns = 0;
    std::vector<LAW_CELL> freeCells;  // where CreateLawObject makes something
    std::vector<LAW_CELL> created;
    mutable std::vector<int32_t> ringsAsked;
    LAW_CELL picked{0, 0};
    mutable std::vector<std::pair<int32_t, int32_t>> pickPoints;
    String mapPath;

    String chat{"typed"};
    std::vector<std::string> sent;
    String caption;
    bool counterLine = false;
    uint8_t controlLock = 0;
    std::vector<uint8_t> lockSeen;  // the control lock while a message was sent
    bool screenLock = false;
    int shown = 0;
    int32_t scrollX = 0, scrollY = 0;
    std::vector<int32_t> selection;

    bool soundOn = false;
    std::vector<std::string> loaded;
    std::vector<int32_t> played;

    // The set number must be 8, 9 or 10, as it is turned into an index by taking off 8. A longer
    // list is cut at kLawPlayers, the size of the caller's array.
    int32_t GetPlayerSet(int32_t set, int32_t players[kLawPlayers]) const override {
        ++setCalls;
        const std::vector<int32_t>& s = sets[set - 8];
        const int32_t n = std::min<int32_t>(static_cast<int32_t>(s.size()), kLawPlayers);
        std::copy(s.begin(), s.begin() + n, players);
        return n;
    }
    int32_t GetPlayerState(int p) const override { return states[p]; }
    // Setting player 2 to state 1 adds the log line "state 2=1".
    void SetPlayerState(int p, int32_t s) override {
        states[p] = s;
        log.push_back("state " + std::to_string(p) + "=" + std::to_string(s));
    }
    bool HasJointVictory(int p) const override { return joint[p]; }
    bool CountsAsAlly(int p, int q) const override { return ally[p][q]; }
    int32_t GetKilledEnemies(int p) const override { return killed[p]; }
    void StopPlayerObjects(int p) override { log.push_back("stop " + std::to_string(p)); }
    void CheckTeamDefeat() override { log.push_back("team defeat"); }
    void RevealMap(int p) override { log.push_back("reveal " + std::to_string(p)); }
    void SetVisionSharing(int p, int q, uint8_t v) override {
        log.push_back("share " + std::to_string(p) + ">" + std::to_string(q) + "=" + std::to_string(v));
    }
    bool HasBuildingFlag(int p) const override { return buildingFlag[p]; }
    void ClearBuildingFlag(int p) override {
        buildingFlag[p] = false;
        log.push_back("no buildings " + std::to_string(p));
    }
    bool OwnsLiveBuilding(int p, bool) const override { return liveBuilding[p]; }
    void SetPauseFrames(int32_t frames) override { pause = frames; }

    int32_t GetObjectOwner(int32_t o) const override { return game_.objects[static_cast<size_t>(o)].owner; }
    bool IsUnit(int32_t o) const override { return game_.objects[static_cast<size_t>(o)].unit; }
    int32_t GetCommandCode(int32_t o) const override { return game_.objects[static_cast<size_t>(o)].command; }
    void IssueCommand(int32_t o, const QUEUED_COMMAND& c, int32_t mode) override { issued.push_back({o, c, mode}); }
    // Just logs the call: the object stays alive and is still returned by FakeGame::GetObject.
    void KillObject(int32_t o) override { log.push_back("kill " + std::to_string(o)); }
    // Writes to the shared object, so GetObjectOwner and FakeGame::GetObject both give the new
    // owner from here on.
    void ChangeOwner(int32_t o, int p) override {
        game_.objects[static_cast<size_t>(o)].owner = p;
        log.push_back("owner " + std::to_string(o) + "=" + std::to_string(p));
    }
    void ReleaseIntellectAssignments(int p) override { log.push_back("release " + std::to_string(p)); }
    // Succeeds if the cell is listed in freeCells, whatever the type, player or map. The cell
    // stays listed, so a second object can be made there. The result counts from 1 and is not an
    // index into the game's objects; -1 means nothing was made.
    int32_t CreateLawObject(int32_t type, int32_t row, int32_t column, int p, int32_t map) override {
        (void)type, (void)p, (void)map;
        for (const LAW_CELL& c : freeCells) {
            if (c.row != row || c.column != column) continue;
            created.push_back(c);
            return static_cast<int32_t>(created.size());
        }
        return -1;
    }

    int32_t GetCurrentMap() const override { return 0; }
    bool GetMapSize(int32_t, int32_t& r, int32_t& c) const override {
        r = rows;
        c = columns;
        return rows > 0;
    }
    LAW_CELL PickCell(int32_t, int32_t x, int32_t y) const override {
        pickPoints.emplace_back(x, y);
        return picked;
    }
    // The ring's cells on the map, row by row.
    void CollectRingCells(int32_t, LAW_CELL centre, int32_t ring, std::vector<LAW_CELL>& out) const override {
        // Noted even if no cell of the ring lies on the map, so a test sees how far the search
        // went.
        ringsAsked.push_back(ring);
        out.clear();
        for (int32_t r = centre.row - ring; r <= centre.row + ring; ++r)
            for (int32_t c = centre.column - ring; c <= centre.column + ring; ++c) {
                // Skips the inside of the square: a cell belongs to the ring when its larger row
                // or column distance equals ring. Ring 0 is the centre alone; ring 1 around 0,0 on
                // a 2 by 2 map gives 0,1 then 1,0 then 1,1.
                if (std::max(std::abs(r - centre.row), std::abs(c - centre.column)) != ring) continue;
                if (r >= 0 && c >= 0 && r < rows && c < columns) out.push_back({r, c});
            }
    }
    String GetCurrentMapPath() const override { return mapPath; }

    String GetChatInput() const override { return chat; }
    void SetChatInput(const String& t) override { chat = t; }
    // Adds one entry to each vector, so sent[i] and lockSeen[i] belong to the same message.
    void SendChatText() override {
        sent.emplace_back(chat.view());
        lockSeen.push_back(controlLock);
    }
    void SetCounterCaption(const String& t) override { caption = t; }
    void SetCounterLine(bool on) override { counterLine = on; }
    uint8_t GetControlLock() const override { return controlLock; }
    void SetControlLock(uint8_t l) override { controlLock = l; }
    void SetScreenLock(bool l) override { screenLock = l; }
    void ShowCurrentMap() override { ++shown; }
    void SetScrollTarget(int32_t x, int32_t y) override {
        scrollX = x;
        scrollY = y;
    }
    void ClearSelection() override { selection.clear(); }
    // Adding an object twice lists it twice, while RemoveFromSelection takes out every copy.
    void AddToSelection(int32_t o) override { selection.push_back(o); }
    void RemoveFromSelection(int32_t o) override { std::erase(selection, o); }
    bool IsSelected(int32_t o) const override {
        return std::find(selection.begin(), selection.end(), o) != selection.end();
    }

    bool IsSoundOn() const override { return soundOn; }
    // A name containing "missing" fails with -1 but is listed in loaded too and uses up a number:
    // the first good name gives 41, or 42 if a missing one came before it.
    int32_t LoadSample(const String& name) override {
        loaded.emplace_back(name.view());
        return name.view().find("missing") == std::string_view::npos ? 40 + static_cast<int32_t>(loaded.size()) : -1;
    }
    void PlaySample(int32_t s) override { played.push_back(s); }

    bool HasIntellect(int p) const override { return intellect[p]; }
    // Clears the same flag as DeleteIntellect; the log line is what tells the two apart.
    void SwitchOffIntellect(int p) override {
        intellect[p] = false;
        log.push_back("ai off " + std::to_string(p));
    }
    void DeleteIntellect(int p) override {
        intellect[p] = false;
        log.push_back("ai deleted " + std::to_string(p));
    }
    void CreateIntellect(int p) override {
        intellect[p] = true;
        log.push_back("ai made " + std::to_string(p));
    }
    void SetAttackOrder(int a, int t) override {
        log.push_back("attack " + std::to_string(a) + ">" + std::to_string(t));
    }
    void ForbidStorehouses(int p) override { log.push_back("no stores " + std::to_string(p)); }
    void ForbidBarracks(int p) override { log.push_back("no barracks " + std::to_string(p)); }
    // Player 1 sending objects 7 and 9 to row 3, column 4 is logged as "ai attack 1 at 3,4: 7 9".
    bool StartIntellectAttack(int p, LAW_CELL target, const std::vector<int32_t>& objects) override {
        std::string line = "ai attack " + std::to_string(p) + " at " + std::to_string(target.row) + "," +
                           std::to_string(target.column) + ":";
        for (int32_t o : objects) line += " " + std::to_string(o);
        log.push_back(line);
        return freeAttackSlot;
    }

private:
    FakeGame& game_;
};

// Operand makers.
inline LAW_OPERAND Number(int32_t value) {
    LAW_OPERAND o;
    o.kind = kOperandNumber;
    o.number = value;
    return o;
}
inline LAW_OPERAND TriggerOperand(const char* name, int32_t player = -1, const char* location = "Everywhere") {
    LAW_OPERAND o;
    o.kind = kOperandTrigger;
    o.triggerName = name;
    o.player = player;
    o.location = location;
    return o;
}
// Leaves kind at its default; only the three texts are filled.
inline LAW_OPERAND Texts(const char* t1, const char* t2 = "", const char* t3 = "") {
    LAW_OPERAND o;
    o.texts[0] = t1;
    o.texts[1] = t2;
    o.texts[2] = t3;
    return o;
}

// Helpers that add something append to the mission or the game and return an index or a reference,
// so a test builds its scene in the order it wants the numbers to run.
class LawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
        GAME_CONFIG = GAME_CONFIG_VALUES();
        // Gives each label back as its own caption, so expected texts can be written without a
        // text table.
        SetTriggerCaptionLookup([](const char* label) { return CMagicString(label); });
        // Growing the list could move its elements and break pointers from GetType; with this
        // room, up to 16 types can be added without a move.
        types_.types.reserve(16);
        // The types come before the mission, which is built from this list. The worker gets number
        // 0 and the hall number 1.
        worker_ = AddType("KWorker", 2, 3);
        hall_ = AddType("KHall", 2, 4);
        game_.types = &types_;
        SetTriggerGame(&game_);
        SetLawServices(&services_);
        mission_ = std::make_unique<GameMission>(&types_);
        SetRunningMission(mission_.get());
        mission_->worlds[0] = std::make_unique<GameWorld>(mission_.get());
        // The name AddLocation writes into worldName, so that its locations refer to this world.
        mission_->worlds[0]->name = "Main";
        for (int i = kTriggerSystemTimer; i <= kTriggerUserTimer2Back; ++i) GetFixedTrigger(i)->SetShown(false);
        // A fixed start makes the random draws repeatable; DrawsFrom with the same state tells a
        // test which ones to expect.
        RANDOM_STATE = 12345;
        RANDOM_DRAW_SUM = 0;
    }
    void TearDown() override {
        // The mission is destroyed while the game and services are still registered. After that
        // the globals are cleared, because they would otherwise point at members that end with
        // this fixture.
        mission_.reset();
        SetRunningMission(nullptr);
        SetLawServices(nullptr);
        SetTriggerGame(nullptr);
        SetTriggerCaptionLookup(nullptr);
        // SetUp sets no player list; this drops one that a test may have set itself.
        SetTriggerPlayerList(nullptr, 0);
        kl::SetErrorLineSink(nullptr);
    }

    int AddType(const char* name, int side, int kind) {
        OBJECT_TYPE& t = types_.types.emplace_back();
        // Kept equal to the vector's size, since GetType checks numbers against typeCount.
        types_.typeCount = static_cast<int32_t>(types_.types.size());
        t.name = String(name);
        t.side = static_cast<uint8_t>(side);
        t.kind = static_cast<uint8_t>(kind);
        t.costWood = 1;
        t.active = 1;
        return types_.typeCount - 1;
    }
    int32_t AddObject(int32_t owner, int32_t type, bool inside = false) {
        FAKE_UNIT u;
        u.owner = owner;
        u.type = type;
        u.inside = inside;
        game_.objects.push_back(u);
        return static_cast<int32_t>(game_.objects.size()) - 1;
    }
    int32_t AddLocation(const char* name, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = 10, int32_t y1 = 10) {
        MISSION_LOCATION& l = mission_->locations[mission_->locationCount];
        l.name = name;
        l.worldName = "Main";
        l.x0 = x0, l.y0 = y0, l.x1 = x1, l.y1 = y1;
        // Returns the index the location was stored at, and only then raises the count.
        return mission_->locationCount++;
    }
    LAW_RECORD& AddLaw(int32_t mode) {
        auto law = std::make_unique<LAW_RECORD>();
        law->mode = mode;
        // Taken before the move, which hands over the pointer and not the record, so the reference
        // stays good while the mission holds the law.
        LAW_RECORD& ref = *law;
        mission_->laws[mission_->lawCount++] = std::move(law);
        return ref;
    }
    static void AddCondition(LAW_RECORD& law, int32_t comparison, const LAW_OPERAND& a, const LAW_OPERAND& b) {
        LAW_CONDITION& c = law.conditions[law.conditionCount++];
        c.comparison = comparison;
        c.a = a;
        c.b = b;
    }
    // Returns the stored action so that a test can go on to set fields the parameters don't cover.
    static LAW_ACTION& AddAction(LAW_RECORD& law, int32_t code, const LAW_OPERAND& op1 = LAW_OPERAND(),
                                 const LAW_OPERAND& op2 = LAW_OPERAND(), const LAW_OPERAND& op3 = LAW_OPERAND()) {
        LAW_ACTION& a = law.actions[law.actionCount++];
        a.code = code;
        a.operands[0] = op1;
        a.operands[1] = op2;
        a.operands[2] = op3;
        return a;
    }
    // For an action that is run by itself: it is returned by value and belongs to no law.
    static LAW_ACTION MakeAction(int32_t code, const LAW_OPERAND& op1 = LAW_OPERAND(),
                                 const LAW_OPERAND& op2 = LAW_OPERAND(), const LAW_OPERAND& op3 = LAW_OPERAND()) {
        LAW_ACTION a;
        a.code = code;
        a.operands[0] = op1;
        a.operands[1] = op2;
        a.operands[2] = op3;
        return a;
    }
    // k counts from 1, so User(1) reads kTriggerUser1 itself. The empty operand is there because
    // GetValue asks for one.
    static int32_t User(int k) {
        LAW_OPERAND none;
        return GetFixedTrigger(kTriggerUser1 + k - 1)->GetValue(none);
    }
    static void SetUser(int k, int32_t value) {
        LAW_OPERAND none;
        GetFixedTrigger(kTriggerUser1 + k - 1)->SetValue(value, none);
    }
    // The draws RandomInt gives from a state, with their sum.
    static std::vector<int> DrawsFrom(uint32_t state, std::initializer_list<int> highs) {
        const uint32_t saved = RANDOM_STATE;
        RANDOM_STATE = state;
        std::vector<int> out;
        for (int high : highs) out.push_back(RandomInt(high, 0));
        // Puts the state back, so working out the expected draws doesn't shift those of the code
        // under test.
        RANDOM_STATE = saved;
        return out;
    }

    // The order matters: members are destroyed from last to first, so the mission goes before the
    // type list it was built on, and the services before the game they refer to.
    OBJECT_TYPE_LIST types_;
    int worker_ = 0, hall_ = 0;
    FakeGame game_;
    FakeServices services_{game_};
    std::unique_ptr<GameMission> mission_;
};

}  // namespace lawtest
