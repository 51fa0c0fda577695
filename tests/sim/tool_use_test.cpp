/*
 * Drives attack, heal, repair and magic transfer orders across a small made-up world and checks
 * what the start, check and tick functions answer and which object fields they leave behind. The
 * fixture builds that world in its constructor and plugs it into the simulation's global tables,
 * so the tests share those globals and rely on its destructor to restore them. Many tests add
 * objects, start a command with Order and call Tick once per phase; others call a start or check
 * function directly. Tests often change one field and ask again, so the order of statements inside
 * a test matters.
 */
#include "sim/tool_use.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/animation.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/targets.h"
#include "sim/turning.h"
#include "sim/object_geometry.h"

namespace {

// The values index types_.types, so kUseTypeCount has to stay last: the constructor sizes the type
// list with it.
enum UseType : uint16_t { kFighter, kHermit, kWorker, kHall, kWagon, kUseTypeCount };
// No two phases share a number, so an object's animation field tells which phase set it. The tests
// also write 7, which is none of these, and read it back to prove that a call started no
// animation.
enum Animation : int16_t { kStrike = 40, kAim = 41, kWindUp = 42, kRecover = 43, kHermitStrike = 50 };
// Player numbers, used both as object owners and as indexes into PLAYERS. The constructor allies
// kAttacker with kFriend and gives kDefender no ally.
constexpr uint8_t kAttacker = 1, kDefender = 2, kFriend = 3;

// A blow slot whose one record strikes, winds up and recovers with the animations above.
std::unique_ptr<EFFECT_RECORD> MakeTool(int32_t own_type, int16_t strike, bool harms, bool single_use) {
    auto tool = std::make_unique<EFFECT_RECORD>();
    tool->paramE = harms ? 1 : 0;
    tool->paramA = single_use ? 1 : 0;
    EFFECT_ENTRY use;
    use.action = strike;
    // phases[2] is left unset: the strike comes from action, while entries 0, 1 and 3 hold the
    // aim, wind-up and recover animations.
    use.phases[0] = kAim;
    use.phases[1] = kWindUp;
    use.phases[3] = kRecover;
    // A record whose weaponType is the holder's own type begins with a wind-up count of 1, so its
    // first blow lands without a wind-up. Pass the type that will carry the tool, or the phase
    // order the tests expect shifts.
    use.weaponType = own_type;
    use.fixedWeapon = 1;
    tool->firstWeapons = {use, use};  // the second: a record the chain may switch to
    return tool;
}

// Owns the map and the type list that the simulation's globals point to while a test runs. The
// constructor saves the previous map, type list, local player and sprite lookup; the destructor
// puts them back, so a test may change types_ and map_ freely.
class ToolUse : public ::testing::Test {
protected:
    ToolUse() : map_(16, 16) {
        InitCommandInfoTable(nullptr);
        InstallActionTable();
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        saved_map_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        saved_describe_ = GetCellQueryHooks().describe_sprite;
        // Stands in for the real sprite table. The class goes into the bits above the low four:
        // sprite 101 gives (101 - 100) << 4 = 16, which is class 1.
        GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE s;
            s.kind = (sprite - 100) << 4;  // sprites 100-107: landscape classes 0-7
            s.rows = s.columns = 1;
            return s;
        };
        types_.types.resize(kUseTypeCount);
        types_.typeCount = kUseTypeCount;
        for (OBJECT_TYPE& t : types_.types) {
            // Each type starts as a unit with 100 life; the hall is turned into a building further
            // down. base is set apart from Fill because the repair test later varies base alone.
            t.kind = kObjectUnit;
            t.maxLife.Fill(100);
            t.maxLife.base = 100;
        }
        types_.types[kFighter].effects[kToolWeapon] = MakeTool(kFighter, kStrike, true, false);
        types_.types[kHermit].effects[kToolWeapon] = MakeTool(kHermit, kHermitStrike, true, true);
        OBJECT_TYPE& worker = types_.types[kWorker];
        // The worker gets three harmless tools and no kToolWeapon entry. The "no weapon" case of
        // the attack tests depends on that gap.
        worker.effects[kToolRepair] = MakeTool(kWorker, kStrike, false, false);
        worker.effects[kToolHeal] = MakeTool(kWorker, kStrike, false, false);
        worker.effects[kToolMagicTransfer] = MakeTool(kWorker, kStrike, false, false);
        OBJECT_TYPE& hall = types_.types[kHall];
        hall.kind = kObjectBuilding;
        // Three wood is low enough that half of half of it rounds down to 0, which lets the repair
        // test see the price being raised to 1.
        hall.costWood = 3;
        types_.types[kWagon].optB6.Fill(4);  // room for passengers
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        saved_local_ = LOCAL_PLAYER;
        LOCAL_PLAYER = 7;  // no shortage message for the players of these tests
        // Payment has to be switched on and the stocks emptied below, since the repair and ability
        // tests expect a refusal until they hand out wood.
        GAME_CONFIG.freePayment = false;
        for (PLAYER_STATE& p : PLAYERS) {
            ClearPlayerState(p);
            p.allied.fill(0);
            p.wood = p.stone = p.minerals = p.energy = 0;
        }
        // An alliance is stored once per side, so both entries are set. The heal test later clears
        // just one of them.
        PLAYERS[kAttacker].allied[kFriend] = PLAYERS[kFriend].allied[kAttacker] = 1;
        CreateObjectPools(true);
    }
    // The pools go first, while the type list their objects were created from is still installed.
    // The global pointers to map_ and types_ are replaced in this body because the members
    // themselves are destroyed right after it, which would leave those pointers dangling.
    ~ToolUse() override {
        FreeObjectPools();
        for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p), p.allied.fill(0);
        GetObjectCreationHooks().types = saved_types_;
        LOCAL_PLAYER = saved_local_;
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
        GetCellQueryHooks().describe_sprite = saved_describe_;
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        ResetAnimationServices();
        SetWeaponPhaseHook(nullptr);
        LayOutGameHandlers(GAME_HANDLER_SET{});
    }

    // Puts an object straight into the main pool, bypassing the normal placing on the map, so
    // several objects may share a cell. It is its own root and partner, meaning it is neither
    // carried nor part of something larger, and it starts at full life and fully built; tests
    // lower hitPoints to make it wounded.
    GAME_OBJECT* Add(uint16_t type, uint8_t owner, int16_t x, int16_t y) {
        GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types_, x, y, type, owner, 0, false);
        o->cellX = o->pixelX = x;
        o->cellY = o->pixelY = y;
        o->root = o;
        o->partner = o;
        o->hitPoints = o->maxHitPoints = o->builtPoints = 100;
        // The object owns its queue, and Order needs it in place before it issues a command.
        o->queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        return o;
    }
    static QUEUED_COMMAND Aim(int32_t code, GAME_OBJECT* target) {
        QUEUED_COMMAND c = DefaultCommand;
        c.code = code;
        c.target = target;
        // The command carries the target's creationTick next to the pointer, so the two have to
        // come from the same object. A null target keeps the default tick.
        if (target != nullptr) c.targetTick = target->creationTick;
        return c;
    }
    static QUEUED_COMMAND AtCell(int32_t code, int32_t x, int32_t y) {
        QUEUED_COMMAND c = DefaultCommand;
        c.code = code;
        c.x = x;
        c.y = y;
        return c;
    }
    // The order as the driver starts it: on top of the queue, its first action started.
    static void Order(GAME_OBJECT& object, QUEUED_COMMAND command) {
        IssueCommand(kIssueReplace, kOriginPlayer, object, command, kNoAbilityItem);
        StartTopCommand(object);
        object.queueChanged = 0;
    }
    // Runs one call of whatever phase is current, looked up afresh each time because a phase may
    // install the next one. The result -100 marks an object without a tick handler, so a missing
    // handler fails the comparison instead of crashing.
    static int Tick(GAME_OBJECT& object) {
        const ActionHandler tick = CurrentTickHandler(object);
        return tick != nullptr ? tick(&object, &object.command) : -100;
    }
    // Returns the address inside the type's own tool, to be compared with useRecord by pointer.
    // The slot must hold a tool and the index must be 0 or 1, as nothing is checked here.
    const EFFECT_ENTRY* Record(uint16_t type, int slot, int index) const {
        return &types_.types[type].effects[slot]->firstWeapons[static_cast<size_t>(index)];
    }

    MapGrid map_;
    OBJECT_TYPE_LIST types_;

private:
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    int32_t saved_local_ = 0;
    std::function<LANDSCAPE_SPRITE(uint16_t)> saved_describe_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
};

TEST_F(ToolUse, AttackRunsAimWindUpStrikeAndRecoverPhases) {
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kHall, kDefender, 5, 6);
    // Code 4 is the attack order. Order already runs the start function, so the tool slot, the
    // record and the wind-up count are set before the first Tick.
    Order(*fighter, Aim(4, enemy));
    ASSERT_EQ(fighter->commandCode, 4);
    EXPECT_EQ(fighter->targetChecksOn, 1);
    EXPECT_EQ(fighter->checkHandler, -1);
    EXPECT_EQ(fighter->toolSlot, kToolWeapon);
    EXPECT_EQ(fighter->useRecord, Record(kFighter, kToolWeapon, 0));
    EXPECT_EQ(fighter->useWindUp, 1) << "a record of the holder's own type winds up once";
    EXPECT_EQ(SavedTickHandlerIndex(*fighter), 22);

    // Phase 1 aims with a record not used before, phase 2 strikes at once (the wind-up count
    // was set when the attack started), phase 3 has no repeats and goes back to phase 1.
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->animation, kAim);
    EXPECT_EQ(SavedTickHandlerIndex(*fighter), 23);
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->animation, kStrike);
    EXPECT_EQ(fighter->useWindUp, 0);
    EXPECT_EQ(SavedTickHandlerIndex(*fighter), 24);
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(SavedTickHandlerIndex(*fighter), 22);
    EXPECT_EQ(fighter->tickHandler, 4) << "back on the action's own tick handler";

    // The second round: the same record does not aim again; the empty wind-up count plays the
    // wind-up first and stays in phase 2, the next call strikes.
    fighter->animation = 7;
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->animation, 7);
    // Cleared by hand so that the check below proves the wind-up raised it, not an earlier phase.
    ANIMATION_CHANGED = false;
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->animation, kWindUp);
    EXPECT_TRUE(ANIMATION_CHANGED);
    EXPECT_EQ(fighter->useWindUp, 1);
    EXPECT_EQ(SavedTickHandlerIndex(*fighter), 23);
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->animation, kStrike);
    EXPECT_EQ(SavedTickHandlerIndex(*fighter), 24);

    // The phase survives a saved game by its list index.
    GAME_OBJECT* copy = Add(kFighter, kAttacker, 8, 8);
    // Only the command is copied. The handler comes from the saved index, which must lead back to
    // the same phase function.
    copy->command = fighter->command;
    ASSERT_TRUE(RestoreTickHandler(*copy, SavedTickHandlerIndex(*fighter)));
    EXPECT_EQ(CurrentTickHandler(*copy), CurrentTickHandler(*fighter));
}

TEST_F(ToolUse, ASingleUseToolEndsAfterOneStrikeAnotherRepeats) {
    struct Case {
        uint16_t type;
        int16_t strike;
        int after_recover;
    };
    // Both types take the same path through aim and strike, and differ after the recover phase:
    // the hermit's tool was made with single_use and ends the action, the fighter's goes round
    // again.
    for (const Case c : {Case{kHermit, kHermitStrike, kTickDone}, Case{kFighter, kStrike, kTickAgain}}) {
        GAME_OBJECT* unit = Add(c.type, kAttacker, 5, 5);
        GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
        Order(*unit, Aim(4, enemy));
        EXPECT_EQ(Tick(*unit), kTickAgain);  // aim
        EXPECT_EQ(Tick(*unit), kTickAgain);  // strike
        EXPECT_EQ(unit->animation, c.strike);
        EXPECT_EQ(Tick(*unit), c.after_recover) << "type " << c.type;
    }
}

TEST_F(ToolUse, ARecordChangeBeforeTheStrikeRestartsTheAction) {
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    Order(*fighter, Aim(4, enemy));
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    // Forces a mismatch between the record that aimed and the one the strike phase selects. Both
    // records have equal contents, so the first is chosen again and the pointers differ.
    fighter->useRecord = Record(kFighter, kToolWeapon, 1);  // the reach picks the first again
    const int32_t step = fighter->actionStep;
    fighter->animation = 7;
    EXPECT_EQ(Tick(*fighter), kTickDone);
    // Done normally moves the driver one step on. Taking one off beforehand cancels that out: from
    // step n the field becomes n - 1, and the driver's advance returns it to n.
    EXPECT_EQ(fighter->actionStep, step - 1) << "the driver's step forward starts the same action";
    EXPECT_EQ(fighter->animation, 7) << "no strike";
    EXPECT_EQ(fighter->useRecord, Record(kFighter, kToolWeapon, 0));

    // A target inside the minimum range (distance 0) ends the command.
    SetTickHandler(*fighter, TableHandler<&TickUseStrike>);
    enemy->cellX = fighter->cellX;
    enemy->cellY = fighter->cellY;
    EXPECT_EQ(Tick(*fighter), kTickUnpaid);
}

TEST_F(ToolUse, AnAttackThatCannotRunBecomesAMoveThatFights) {
    struct Case {
        const char* what;
        uint16_t attacker;
        bool dead;
    };
    // Two separate reasons lead to the same fallback: the first attacker has a weapon but a dying
    // target, the second has a living target but no weapon. In both the order is rewritten in
    // place, so the queue still holds one entry and keeps its target, with code 5 instead of 4.
    for (const Case c : {Case{"dead target", kFighter, true}, Case{"no weapon", kWorker, false}}) {
        GAME_OBJECT* unit = Add(c.attacker, kAttacker, 5, 5);
        GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
        if (c.dead) enemy->dyingTicks = 200;
        Order(*unit, Aim(4, enemy));
        ASSERT_EQ(unit->queueCount, 1) << c.what;
        EXPECT_EQ(unit->queue[0].code, 5) << c.what;
        EXPECT_EQ(unit->queue[0].target, enemy) << c.what;
        EXPECT_EQ(unit->commandCode, 5) << c.what;
        EXPECT_EQ(unit->command.code, 5) << c.what;
    }
    // A carried target waits for the retarget step instead.
    GAME_OBJECT* unit = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* wagon = Add(kWagon, kDefender, 6, 5);
    GAME_OBJECT* rider = Add(kFighter, kDefender, 6, 5);
    rider->parent = wagon;
    QUEUED_COMMAND attack = Aim(4, rider);
    // Called directly rather than through Order, so the raw answer of the start function can be
    // seen before anything reacts to it.
    EXPECT_EQ(StartAttack(*unit, &attack), kStartCannotRun);
}

TEST_F(ToolUse, ATreeCellIsAttackedUntilItIsGone) {
    map_.Cell(5, 6).object_sprite = 101;  // landscape class 1: target kind 2
    GAME_OBJECT* unit = Add(kFighter, kAttacker, 5, 5);
    Order(*unit, AtCell(4, 5, 6));
    EXPECT_EQ(unit->commandCode, 5) << "a weapon without the landscape mark does not strike trees";

    // The tool belongs to the type, so this change reaches every fighter. A new unit is ordered
    // because the first one has already fallen back to code 5.
    types_.types[kFighter].effects[kToolWeapon]->kindTwoSeen = 1;
    GAME_OBJECT* cutter = Add(kFighter, kAttacker, 5, 5);
    Order(*cutter, AtCell(4, 5, 6));
    ASSERT_EQ(cutter->commandCode, 4);
    EXPECT_EQ(cutter->targetChecksOn, 1);
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Check, cutter->checkHandler), TableHandler<&CheckCellTarget>);
    EXPECT_NE(cutter->useRecord, nullptr);

    struct Case {
        uint8_t flags;
        uint16_t sprite;
        int answer;
    };
    // The first row is the untouched tree and must pass. Each other row changes the flags or the
    // sprite alone, so a failure points to a single condition: walkable, occupied, a word outside
    // the landscape numbers, or no sprite.
    for (const Case c : {Case{0, 101, 0}, Case{kCellWalkable, 101, kCheckRetarget}, Case{kCellOccupied, 101, kCheckRetarget},
                         Case{0, 0x8001, kCheckRetarget}, Case{0, kNoSprite, kCheckRetarget}}) {
        map_.Cell(5, 6).flags = c.flags;
        map_.Cell(5, 6).object_sprite = c.sprite;
        EXPECT_EQ(CheckCellTarget(*cutter, &cutter->command), c.answer) << int(c.flags) << " " << c.sprite;
    }
    // Cell (40, 40) lies outside the 16 by 16 map, so the check has to test the bounds before it
    // reads the cell.
    QUEUED_COMMAND off_map = AtCell(4, 40, 40);
    EXPECT_EQ(CheckCellTarget(*cutter, &off_map), kCheckRetarget);
    // A cell word that is not a landscape object number is no tree to attack.
    map_.Cell(5, 6).flags = 0;
    map_.Cell(5, 6).object_sprite = 101;
    GAME_OBJECT* again = Add(kFighter, kAttacker, 5, 5);
    Order(*again, AtCell(4, 5, 6));
    EXPECT_EQ(again->commandCode, 4);
}

TEST_F(ToolUse, HealStartsOnWoundedAlliesAndStopsWithoutStock) {
    GAME_OBJECT* healer = Add(kWorker, kAttacker, 5, 5);
    GAME_OBJECT* wounded = Add(kFighter, kFriend, 6, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 4, 5);
    GAME_OBJECT* hall = Add(kHall, kFriend, 5, 7);
    // The enemy and the hall are wounded as well, so full life cannot be the reason they are
    // refused.
    wounded->hitPoints = enemy->hitPoints = hall->hitPoints = 50;
    QUEUED_COMMAND heal = Aim(12, enemy);
    EXPECT_EQ(StartHeal(*healer, &heal), kStartCannotRun);
    heal = Aim(12, hall);
    EXPECT_EQ(StartHeal(*healer, &heal), kStartNothingToDo) << "a building is repaired, not healed";
    // Set to a value no tool uses, so the slot found afterwards must have been written by
    // StartHeal.
    healer->toolSlot = -1;
    heal = Aim(12, wounded);
    ASSERT_EQ(StartHeal(*healer, &heal), kStartStarted);
    EXPECT_EQ(healer->toolSlot, kToolHeal);
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Check, healer->checkHandler), TableHandler<&CheckHeal>);

    struct Case {
        uint16_t stock;
        uint16_t hit_points;
        int answer;
    };
    // The stock is read from the invisibility field, and 10 is the least that keeps healing going:
    // 10 passes and 9 does not. The last row has plenty of stock, so there it is the target's full
    // life that ends the heal.
    for (const Case c : {Case{10, 50, 0}, Case{9, 50, kCheckRetarget}, Case{0, 50, kCheckRetarget},
                         Case{100, 100, kCheckRetarget}}) {
        healer->invisibility = c.stock;
        wounded->hitPoints = c.hit_points;
        EXPECT_EQ(CheckHeal(*healer, &heal), c.answer) << c.stock << " " << c.hit_points;
    }
    wounded->hitPoints = 100;
    EXPECT_EQ(StartHeal(*healer, &heal), kStartNothingToDo);
    healer->invisibility = 50;
    wounded->hitPoints = 50;
    // Just the healer's side of the alliance is withdrawn; the friend still counts the healer as
    // an ally. That alone stops the heal, even with stock and a wounded target.
    PLAYERS[kAttacker].allied[kFriend] = 0;
    EXPECT_EQ(CheckHeal(*healer, &heal), kCheckRetarget) << "no longer allied";
}

TEST_F(ToolUse, RepairPricesAStepEvenWithoutAProductionTime) {
    OBJECT_TYPE& hall_type = types_.types[kHall];
    hall_type.productionTime = 0;
    GAME_OBJECT* worker = Add(kWorker, kAttacker, 5, 5);
    GAME_OBJECT* hall = Add(kHall, kFriend, 5, 6);
    hall->hitPoints = 40;
    QUEUED_COMMAND repair = Aim(7, hall);
    ASSERT_EQ(StartRepair(*worker, &repair), kStartStarted);
    EXPECT_EQ(worker->toolSlot, kToolRepair);
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Check, worker->checkHandler), TableHandler<&CheckRepair>);

    // Step 100 / 2 / 1 = 50 hit points of 100: 3 wood / 2 / 2 = 0, raised to 1.
    struct Case {
        uint8_t time;
        int32_t base;
        int32_t wood;
        int answer;
    };
    // One wood pays for the step in each row but the second, where the stock is empty. A
    // production time of 0 counts as 1 in the step, and a base life of 1 or 0 must still yield a
    // price without dividing by zero.
    for (const Case c : {Case{0, 100, 1, 0}, Case{0, 100, 0, kCheckRetarget}, Case{0, 1, 1, 0}, Case{0, 0, 1, 0},
                         Case{7, 100, 1, 0}}) {
        hall_type.productionTime = c.time;
        hall_type.maxLife.base = static_cast<uint16_t>(c.base);
        PLAYERS[kAttacker].wood = c.wood;
        EXPECT_EQ(CheckRepair(*worker, &repair), c.answer) << int(c.time) << " " << c.base << " " << c.wood;
    }
    // Building up is not paid for here; a whole building or a lost ally ends the repair.
    PLAYERS[kAttacker].wood = 0;
    // With 60 of 100 points built, the hall is still going up, so an empty wood stock no longer
    // stops the worker.
    hall->builtPoints = 60;
    EXPECT_EQ(CheckRepair(*worker, &repair), 0);
    hall->hitPoints = 100;
    EXPECT_EQ(CheckRepair(*worker, &repair), kCheckRetarget);
    EXPECT_EQ(StartRepair(*worker, &repair), kStartNothingToDo);
    GAME_OBJECT* unit = Add(kFighter, kFriend, 4, 5);
    // The unit is damaged and allied, so its being no building is what leaves nothing to repair.
    unit->hitPoints = 10;
    QUEUED_COMMAND on_unit = Aim(7, unit);
    EXPECT_EQ(StartRepair(*worker, &on_unit), kStartNothingToDo) << "a unit is healed, not repaired";
    GAME_OBJECT* enemy_hall = Add(kHall, kDefender, 6, 6);
    enemy_hall->hitPoints = 10;
    QUEUED_COMMAND on_enemy = Aim(7, enemy_hall);
    EXPECT_EQ(StartRepair(*worker, &on_enemy), kStartCannotRun);
}

TEST_F(ToolUse, MagicTransferFillsAlliesThatTakeMagic) {
    GAME_OBJECT* worker = Add(kWorker, kAttacker, 5, 5);
    GAME_OBJECT* mage = Add(kFighter, kFriend, 5, 6);
    // Room for 20 magic is given before hasMagic is set, which shows that the flag decides, not
    // the capacity.
    types_.types[kFighter].maxMagic.Fill(20);
    QUEUED_COMMAND give = Aim(6, mage);
    EXPECT_EQ(StartMagicTransfer(*worker, &give), kStartNothingToDo) << "the type takes no magic";
    types_.types[kFighter].hasMagic = 1;
    mage->magic = 5;
    ASSERT_EQ(StartMagicTransfer(*worker, &give), kStartStarted);
    EXPECT_EQ(worker->toolSlot, kToolMagicTransfer);
    EXPECT_EQ(CheckMagicTransfer(*worker, &give), 0);
    // Full at 20 of 20: a transfer under way is told to look for another target, and a new one has
    // nothing to do.
    mage->magic = 20;
    EXPECT_EQ(CheckMagicTransfer(*worker, &give), kCheckRetarget);
    EXPECT_EQ(StartMagicTransfer(*worker, &give), kStartNothingToDo);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 4, 5);
    QUEUED_COMMAND to_enemy = Aim(6, enemy);
    EXPECT_EQ(StartMagicTransfer(*worker, &to_enemy), kStartCannotRun);
}

TEST_F(ToolUse, AHarmfulStrikeShowsTheAttackerToItsTargetsOwner) {
    // Sets up the defender's lists of seen objects, which the strike adds the attacker to and
    // which are read below.
    CreatePlayerRelations(PLAYERS[kDefender], kDefender, 1);
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    Order(*fighter, Aim(4, enemy));
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->shownTo, kDefender);
    EXPECT_EQ(fighter->revealCountdown, kRevealTicks);
    EXPECT_EQ(kRevealTicks, 48);
    EXPECT_EQ(fighter->lastHostile, enemy);
    // A reference, not a copy, so the later check of seen.count reads the list as it stands after
    // the second strike.
    const VISIBLE_LIST& seen = PLAYERS[kDefender].visibleLists[0][kAttacker];
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.items[0], fighter);
    EXPECT_NE(fighter->playerLinks[kDefender], nullptr);

    // A later strike renews the time without entering the list twice.
    fighter->revealCountdown = 3;
    fighter->lastHostile = nullptr;
    fighter->tickHandler = -1;
    // Jumps straight to the strike phase. Together with a wind-up count of 1 this makes the next
    // Tick a blow, with no aim or wind-up call before it.
    SetTickHandler(*fighter, TableHandler<&TickUseStrike>);
    fighter->useWindUp = 1;  // wound up: the next call strikes
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->revealCountdown, kRevealTicks);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(fighter->lastHostile, enemy);

    // A neutral target hides the attacker again; an allied one changes nothing.
    GAME_OBJECT* beast = Add(kFighter, kNeutralOwner, 4, 5);
    // The target is swapped in the running command alone. Going through Order would run the start
    // function again, and this part is about the strike.
    fighter->command = Aim(4, beast);
    SetTickHandler(*fighter, TableHandler<&TickUseStrike>);
    fighter->useWindUp = 1;  // wound up: the next call strikes
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->shownTo, kPlayerCount);
    EXPECT_EQ(fighter->revealCountdown, 0);
    GAME_OBJECT* friend_unit = Add(kFighter, kFriend, 5, 4);
    fighter->command = Aim(4, friend_unit);
    // Cleared so that a strike on an ally which wrongly recorded a hostile target would be
    // noticed.
    fighter->lastHostile = nullptr;
    SetTickHandler(*fighter, TableHandler<&TickUseStrike>);
    fighter->useWindUp = 1;  // wound up: the next call strikes
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->shownTo, kPlayerCount);
    EXPECT_EQ(fighter->lastHostile, nullptr);
}

TEST_F(ToolUse, TheRevealLastsFortyEightTicksAndTheStrikerMarkOne) {
    // The animation always reports that it has stopped, so UpdateObject can run on types that have
    // no animation data.
    GetObjectUpdateHooks().stepAnimation = [](GAME_OBJECT&) { return kAnimationStopped; };
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    Order(*fighter, Aim(4, enemy));
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    ASSERT_EQ(fighter->shownTo, kDefender);
    fighter->tickHandler = -1;  // the chain rests while the object ticks
    // The mark is placed by hand, so one update of the struck object is enough to show that it is
    // removed.
    enemy->hitLinks[1] = fighter;
    UpdateObject(*enemy);
    EXPECT_EQ(enemy->hitLinks[1], nullptr) << "the last striker is marked for one tick";
    // Starting at 1, the loop makes 47 updates for a countdown of 48. The separate update after it
    // is the 48th and ends the reveal.
    for (int tick = 1; tick < kRevealTicks; ++tick) UpdateObject(*fighter);
    EXPECT_EQ(fighter->shownTo, kDefender) << "still shown after 47 ticks";
    UpdateObject(*fighter);
    EXPECT_EQ(fighter->shownTo, kPlayerCount);
    // The fixture's destructor does not reset these hooks, so the test does it itself; otherwise
    // the stopped animation would carry over into later tests.
    ResetObjectUpdateHooks();
}

TEST_F(ToolUse, AnInvisibleAttackerIsShownButNotListed) {
    CreatePlayerRelations(PLAYERS[kDefender], kDefender, 1);
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    fighter->invisibleMode = 1;
    Order(*fighter, Aim(4, enemy));
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->shownTo, kDefender);
    EXPECT_EQ(PLAYERS[kDefender].visibleLists[0][kAttacker].count, 0);
    // Detected where it stands, it is listed.
    fighter->shownTo = kPlayerCount;
    // Detection is stored more coarsely than cells: entry (2, 2) covers the fighter's cell (5, 5).
    map_.Detection(kDefender, 2, 2) = 1;
    SetTickHandler(*fighter, TableHandler<&TickUseStrike>);
    fighter->useWindUp = 1;  // wound up: the next call strikes
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(PLAYERS[kDefender].visibleLists[0][kAttacker].count, 1);
}

TEST_F(ToolUse, TheStrikeChargesTheAbilityItemOnce) {
    OBJECT_TYPE& fighter_type = types_.types[kFighter];
    TYPE_COMMAND item;
    item.commandCode = 4;
    item.param[0] = 5;  // wood
    fighter_type.commands.push_back(item);
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    Order(*fighter, Aim(4, enemy));
    // Order issued the attack without an ability item. The running command and the queue entry are
    // separate copies, so both get item 0, the type's one command.
    fighter->command.abilityItem = 0;
    fighter->queue[0].abilityItem = 0;
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    fighter->animation = 7;
    // The price is checked before the strike is played: the unpaid call leaves the animation at 7.
    EXPECT_EQ(Tick(*fighter), kTickUnpaid) << "no wood";
    EXPECT_EQ(fighter->animation, 7);
    PLAYERS[kAttacker].wood = 8;
    fighter->useWindUp = 1;  // wound up: the next call strikes
    EXPECT_EQ(Tick(*fighter), kTickAgain);
    EXPECT_EQ(fighter->animation, kStrike);
    // 8 - 5 = 3 wood. Both copies then lose the item, so further blows of the same order cost
    // nothing.
    EXPECT_EQ(PLAYERS[kAttacker].wood, 3);
    EXPECT_EQ(fighter->queue[0].abilityItem, kNoAbilityItem);
    EXPECT_EQ(fighter->command.abilityItem, kNoAbilityItem);
}

TEST_F(ToolUse, ToolsAreNotUsedFromInsideACarrier) {
    GAME_OBJECT* wagon = Add(kWagon, kAttacker, 5, 5);
    GAME_OBJECT* rider = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    rider->parent = wagon;
    rider->root = wagon;
    rider->toolSlot = kToolWeapon;
    types_.types[kFighter].effects[kToolWeapon]->paramF = 1;
    // Answers yes for any object, so the refusal below cannot come from this question and must
    // come from the carrier.
    GetTargetServices().partMayAct = [](const GAME_OBJECT&) { return true; };
    const QUEUED_COMMAND attack = Aim(4, enemy);
    EXPECT_FALSE(SelectUseRecord(*rider, attack)) << "the carrier does not let its passengers fight";
    EXPECT_EQ(rider->useRecord, nullptr);
    // The counterpart: same cell, same type and same target, but no carrier, and a record is
    // found.
    GAME_OBJECT* walker = Add(kFighter, kAttacker, 5, 5);
    walker->toolSlot = kToolWeapon;
    EXPECT_TRUE(SelectUseRecord(*walker, attack));
}

TEST_F(ToolUse, TheAnimationMachineAsksTheToolForItsWeapon) {
    InstallToolUse();
    ANIMATION_SERVICES& s = GetAnimationServices();
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    fighter->toolSlot = kToolWeapon;
    // A tool slot alone is not enough; until a record is chosen the answers are no weapon and zero
    // power.
    EXPECT_FALSE(s.hasWeapon(*fighter));
    EXPECT_FALSE(s.weaponPowerFlag(*fighter));
    EXPECT_EQ(s.weaponPower(*fighter), 0);
    types_.types[kFighter].attackPower.Fill(6);
    types_.types[kFighter].attackPower.base = 6;
    fighter->strength = 2;
    fighter->useRecord = Record(kFighter, kToolWeapon, 0);
    types_.types[kFighter].effects[kToolWeapon]->paramC = 1;
    EXPECT_TRUE(s.hasWeapon(*fighter));
    EXPECT_TRUE(s.weaponPowerFlag(*fighter));
    EXPECT_GE(s.weaponPower(*fighter), 2) << "the holder's own strength at least";
    // Both start at -1 so that the zeros below must have been written by the function.
    int32_t best = -1, second = -1;
    ComputeDamagePerSecond(*fighter, best, second);
    EXPECT_EQ(best, 0) << "a record without animation frames has no phase length";
    EXPECT_EQ(second, 0);
}

}  // namespace

// The driver turns a weapon's holder towards its target before the strike frames hit the
// cells in front of it, and so do the tools that touch what they work on; a spell does not.
TEST_F(ToolUse, AWeaponTurnsItsHolderTowardsTheTarget) {
    InstallToolUse();
    COMMAND_DRIVER_HOOKS& driver = GetCommandDriverHooks();
    GAME_OBJECT* fighter = Add(kFighter, kAttacker, 5, 5);
    GAME_OBJECT* enemy = Add(kFighter, kDefender, 6, 5);
    GAME_OBJECT* worker = Add(kWorker, kAttacker, 8, 8);
    fighter->toolSlot = kToolWeapon;
    worker->toolSlot = kToolRepair;
    EXPECT_FALSE(driver.toolTurnsHolder(*fighter)) << "the weapon does not say it turns its holder";
    types_.types[kFighter].effects[kToolWeapon]->paramD = 1;
    EXPECT_TRUE(driver.toolTurnsHolder(*fighter));
    // The worker's repair tool was made without paramD, so touch tools turn their holder whatever
    // that field says.
    EXPECT_TRUE(driver.toolTurnsHolder(*worker)) << "repair";
    for (int slot : {kToolMagicTransfer, kToolHeal, kToolGatherTree, kToolGatherLast, kToolDelivery})
        EXPECT_TRUE(IsTouchTool(slot)) << slot;
    for (int slot : {kToolWeapon, kToolMagicWeapon, kToolResurrection, kToolSpellFirst})
        EXPECT_FALSE(IsTouchTool(slot)) << slot;

    fighter->direction = 1;  // facing away, one row back
    fighter->mirrored = fighter->nextMirrored = 0;
    const QUEUED_COMMAND attack = Aim(4, enemy);
    const int wanted = GetDirectionToObject(*fighter, *enemy);
    ASSERT_EQ(wanted, 5);
    int steps = 0;
    // Facing 1 and facing 5 are opposite each other among eight, so the turn takes four steps in
    // either direction. The limit of 8 keeps a turn that never arrives from looping forever.
    while (TurnFacing(*fighter) != wanted && steps < 8) {
        driver.turnTowardsTarget(*fighter, attack);
        ++steps;
    }
    EXPECT_EQ(steps, 4) << "one step of the eight facings a call";
    driver.turnTowardsTarget(*fighter, attack);
    EXPECT_EQ(TurnFacing(*fighter), wanted) << "a facing reached stays";
}
