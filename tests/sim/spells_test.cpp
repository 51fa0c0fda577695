/*
 * Checks the spells from weighing one target up to the changes a cast makes in the world. The
 * fixture fills a small type table and points the simulation's global hooks, map slot and pools at
 * its own data; the tests then place objects with Make. From there they call the target weights
 * directly, follow the collect, score and choose chain through the shared SpellCandidates, start
 * casts by command or automatically, or run one cell handler through Cast. Pools, player records,
 * scan state and the spell objects are global, so SetUp has to reset them before a test and
 * TearDown has to unhook what points into the fixture.
 */
#include "sim/spells.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/animation.h"
#include "sim/cell_effects.h"
#include "sim/combat.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_death.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/tool_use.h"
#include "session_fixture.h"

namespace kl::test {
namespace {

// The values index both types_.types and the kinds array in SetUp, so a new type needs its entry
// in the same position there. kTypeCount has to stay last because it sizes that array.
enum : int32_t { kCaster, kSoldier, kFlyer, kSkelet, kKiki, kEffectTake, kTypeCount };
constexpr int32_t kValue = 7;  // what a soldier or flyer is worth

// A spell tool whose one use record reaches 20 cells.
std::unique_ptr<EFFECT_RECORD> SpellTool(int32_t own_type) {
    auto tool = std::make_unique<EFFECT_RECORD>();
    tool->paramA = 1;
    EFFECT_ENTRY use;
    use.action = 40;
    use.weaponType = own_type;
    tool->counts[0] = 1;
    tool->entries[0] = use;
    // The record is copied into entries and into both weapon lists, so code that reads one or
    // another of them finds the same use. Fields of use have to be set before these copies, as
    // later changes would not reach them.
    tool->firstWeapons = {use};
    tool->secondWeapons = {use};
    return tool;
}

TYPE_COMMAND SpellItem(int32_t code) {
    TYPE_COMMAND item;
    // The command code is narrowed to eight bits, so only codes up to 255 survive; the tests pass
    // 43, 45 and 48.
    item.commandCode = static_cast<uint8_t>(code);
    return item;
}

class Spells : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // One kind per type, in the order of the enum; only the last type is an effect.
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectUnit, kObjectUnit, kObjectUnit, kObjectUnit, kObjectEffect};
        FillTestTypes(types_, kinds);
        for (OBJECT_TYPE& t : types_.types)
            if (t.kind == kObjectUnit) t.actionSlots[kSlotMove] = 1;
        OBJECT_TYPE& caster = types_.types[kCaster];
        caster.markB28 = 1;  // casts by itself
        caster.radius.Fill(4);
        // These are effect kinds, not command codes: command 43 looks for its tool under 15, and
        // command 46 under 5. A spell whose kind has no tool here is answered with
        // kSpellOutOfReach.
        for (int kind : {5, 14, 15, 16, 17, 18, 19, 20, 21}) caster.effects[kind] = SpellTool(kCaster);
        types_.types[kSoldier].hasAttack = 1;
        types_.types[kSoldier].costWood = kValue;
        // The move class is what the vacuum test relies on to tell this type from the soldier,
        // which is worth the same but weighs 0 for that spell.
        types_.types[kFlyer].moveClass = 8;
        types_.types[kFlyer].costWood = kValue;
        // Conversion and resurrection pick the type they create by its name, so these strings are
        // part of the behaviour: once "Kiki" is renamed, conversion makes nothing.
        types_.types[kSkelet].name = String("Skelet");
        types_.types[kKiki].name = String("Kiki");
        types_.types[kEffectTake].name = String("EffectTake");
        CreateObjectPools();
        // This takes a copy, while the next line takes a reference to the live hooks. The copy has
        // to come first, or TearDown would restore the fixture's own pointers.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        hooks.gameBuild = true;
        // Placement is allowed everywhere, so a test decides the cells alone and no terrain or
        // neighbour can refuse an object.
        hooks.testPlacement = [](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) {
            return kPlacementAllowed;
        };
        InstallObjectInit();
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        // The global map slot now points at a member of the fixture. The old pointer and count are
        // saved above and put back in TearDown, since the member dies with the test.
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        InitCommandInfoTable(nullptr);
        // The resets run before the two installs below, so the handlers of cell effects and spells
        // are registered over a clean state and not wiped afterwards.
        ResetCommandQueueServices();
        ResetCombatHooks();
        ResetCellEffectServices();
        ResetObjectUpdateHooks();
        ResetSpellServices();
        SetSpellCasterAI(nullptr);
        InstallCellEffects();
        InstallSpells();
        // A fixed seed makes the random draws, such as the timer of automatic casting, the same in
        // every run.
        RANDOM_STATE = 4242;
        RANDOM_DRAW_SUM = 0;
        // The player records outlive a test, so stock and alliances are cleared for all of them
        // before the one alliance is set.
        for (PLAYER_STATE& record : PLAYERS) {
            record.wood = record.stone = record.minerals = record.energy = 0;
            record.allied.fill(0);
        }
        PLAYERS[0].allied[2] = PLAYERS[2].allied[0] = 1;  // 0 and 2 are allies, 1 their enemy
    }
    // Undoes SetUp while the fixture's members still exist. The hooks, the map slot and the cell
    // handlers are global, and a pointer left in them would reach into a destroyed fixture during
    // the next test. The base class comes last because its SetUp ran first.
    void TearDown() override {
        SetSpellCasterAI(nullptr);
        ResetSpellServices();
        ResetCellEffectServices();
        ResetObjectUpdateHooks();
        ResetCombatHooks();
        ResetCommandQueueServices();
        for (CellScanHandler& h : CellScanHandlers) h = nullptr;
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_map_count_;
        SetInitObjectFromType(nullptr);
        GetObjectCreationHooks() = saved_hooks_;
        FreeObjectPools();
        for (PLAYER_STATE& record : PLAYERS) record.allied.fill(0);
        SessionTest::TearDown();
    }
    // Creates an object, makes it its own root and enters it in its map cell. The returned
    // reference points into a pool, so it is dead after FreeObjectPools; tests that rebuild the
    // pools have to make their objects again.
    GAME_OBJECT& Make(int32_t type, int32_t x, int32_t y, int owner) {
        EXPECT_TRUE(CreateObject(x, y, type, owner, 0, nullptr));
        GAME_OBJECT& o = *LastCreatedObject();
        o.root = &o;
        for (size_t p = 0; p < o.playerLinks.size(); ++p) o.playerLinks[p] = &o;  // seen by everybody
        // The cell names the object, as the map's placement leaves it.
        MAP_CELL& cell = map_.Cell(x, y);
        // The occupied flag matters beyond placement: resurrection refuses a corpse whose cell
        // still carries it, so that test has to clear it by hand.
        cell.flags |= kCellOccupied;
        cell.amount = static_cast<uint16_t>(GetPool(kPoolMain)->SlotOf(&o));
        return o;
    }
    // The judging player and the caster are stored in the shared spell object, so JudgeFor has to
    // run before the weight is read. Leaving the caster out passes null and thereby drops one set
    // by an earlier call.
    int32_t Weight(Magic& magic, GAME_OBJECT& target, int judge, GAME_OBJECT* caster = nullptr) {
        magic.JudgeFor(judge, caster);
        return magic.GetTargetWeight(target);
    }
    // Runs the spell effect of the kind on the unit's cell, as a one-target scan.
    void Cast(int kind, GAME_OBJECT& striker, const GAME_OBJECT& at, int32_t power = 0) {
        // The handler receives its kind, power and remaining target count through the global scan
        // state, and only the cell of the unit, not the unit itself. With one target allowed,
        // remaining reads 0 after a hit and still 1 when the handler accepted nobody, which the
        // tests use as the answer.
        CellScanState.kind = kind;
        CellScanState.power = power;
        CellScanState.remaining = 1;
        CellScanHandlers[kind](at.cellX, at.cellY, striker, kCellPassGround);
    }
    int CountOfType(int32_t type) {
        int n = 0;
        OBJECT_POOL& pool = *GetPool(kPoolMain);
        // Slots below count can be free again, so inUse has to be tested before the type. Only the
        // main pool is searched.
        for (int32_t s = 0; s < pool.count; ++s) n += pool[s].inUse && pool[s].typeIndex == type;
        return n;
    }

    // The creation hooks hold a pointer to this table, so a test can change a type after SetUp and
    // the simulation sees it at once.
    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    MapGrid map_{64, 64};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_map_count_ = 0;
};

TEST_F(Spells, SpellObjectsAndCommandDescriptors) {
    struct ROW {
        Magic* magic;
        int32_t id, radius;
        int kind;
    };
    // Command ids run from 42 to 50 and the effect kinds from 14 to 21 with them, except that
    // resurrection, id 46, uses kind 5. The kinds after it are therefore one lower than a plain
    // offset would give: 47 maps to 18, not 19.
    const ROW rows[] = {{&SpellTakeMagic, 42, 10, 14}, {&SpellBerserker, 43, 0, 15}, {&SpellVacuum, 44, 0, 16},
                        {&SpellInvisible, 45, 5, 17},  {&SpellResurect, 46, 5, 5},   {&SpellAutoFight, 47, 10, 18},
                        {&SpellMine, 48, 0, 19},       {&SpellConvert, 49, 0, 20},  {&SpellNight, 50, 0, 21}};
    for (const ROW& r : rows) {
        EXPECT_EQ(r.magic->id, r.id);
        EXPECT_EQ(r.magic->radius, r.radius) << r.id;
        EXPECT_EQ(r.magic->handlerKind, r.kind) << r.id;
        EXPECT_EQ(SpellOfCommand(r.id), r.magic);
        EXPECT_EQ(CommandInfoTable[r.id].spell, r.magic);
        EXPECT_EQ(SpellOfEffectKind(r.kind), r.magic);
        EXPECT_EQ(r.magic->TakesMagicAway(), r.id == 42);
    }
    // Covers both neighbours of the range, 41 and 51, and codes outside any table position, -1 and
    // 300; each has to give null instead of an entry.
    for (int32_t code : {-1, 0, 4, 41, 51, 300}) EXPECT_EQ(SpellOfCommand(code), nullptr) << code;
    for (int32_t code = 0; code < 42; ++code) EXPECT_EQ(CommandInfoTable[code].spell, nullptr) << code;
}

TEST_F(Spells, TakeMagicWeighsMagicAndCamouflageTimesValue) {
    struct CASE {
        uint16_t magic, invisibility;
        uint8_t camouflaged;
        int16_t magic_rate, mask_cost;
        int64_t expected;
    };
    // Magic counts from 6 upward. Invisibility counts as itself plus one when the unit is
    // camouflaged, or when its type can camouflage (cost 0 here, not -1) and the value is above 5.
    // The sum is multiplied by the unit's value: magic 6 and invisibility 6 give (6 + 7) x 7 = 91.
    const CASE cases[] = {
        {5, 0, 0, 1, 0, 0},                  // magic 5 does not count, nothing hidden
        {0, 3, 1, 1, -1, 4 * kValue},        // camouflaged: invisibility + 1
        {20, 0, 0, 1, -1, 20 * kValue},
        {20, 0, 0, 0, -1, 0},                // a type without magic value
        {20, 0, 0, -32768, -1, 0},           // the lowest magic value is read as an int
        {0, 10, 0, 1, 0, 11 * kValue},       // could camouflage: invisibility above 5
        {0, 10, 0, 1, -1, 0},                // cannot camouflage
        {6, 6, 0, 1, 0, (6 + 7) * kValue},
    };
    GAME_OBJECT& target = Make(kSoldier, 10, 10, 1);
    for (const CASE& c : cases) {
        target.magic = c.magic;
        target.invisibility = c.invisibility;
        target.invisibleMode = c.camouflaged;
        // The field is unsigned, so -32768 is stored as 32768. The expected weight of 0 holds only
        // if the spell reads it back as a signed number.
        types_.types[kSoldier].optB5.Fill(static_cast<uint16_t>(c.magic_rate));
        types_.types[kSoldier].maskCost[1] = c.mask_cost;
        EXPECT_EQ(Weight(SpellTakeMagic, target, 0), c.expected) << c.magic << " " << c.invisibility;
    }
}

TEST_F(Spells, WeightsAreHeldToThirtyTwoBitsAndKeepTheirOrder) {
    GAME_OBJECT& target = Make(kSoldier, 10, 10, 1);
    types_.types[kSoldier].costWood = 65535;
    types_.types[kSoldier].optB5.Fill(1);
    target.magic = 65535;
    target.invisibleMode = 1;
    target.invisibility = 65535;
    // 65535 magic plus 65536 for the camouflage, times a value of 65535, is about 8.59 billion.
    // That does not fit 32 bits, so the weight stops at the maximum instead of wrapping to a small
    // or negative one.
    EXPECT_EQ(Weight(SpellTakeMagic, target, 0), std::numeric_limits<int32_t>::max());
    target.magic = 100;
    target.invisibility = 0;
    // The unit is still camouflaged, so invisibility 0 counts as 1 and the factor is 101, not 100.
    EXPECT_EQ(Weight(SpellTakeMagic, target, 0), 101 * 65535);
    EXPECT_EQ(ClampWeight(-5), 0);
    // 2 to the power of 40 cut to 32 bits would be 0, the weight of an unusable target; clamping
    // keeps it the heaviest.
    EXPECT_EQ(ClampWeight(int64_t{1} << 40), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ClampWeight(12345), 12345);
}

TEST_F(Spells, HostileSpellsSkipAlliesAndTargetsAnotherCasterAimsAt) {
    GAME_OBJECT& enemy = Make(kSoldier, 10, 10, 1);
    GAME_OBJECT& ally = Make(kSoldier, 12, 10, 2);
    GAME_OBJECT& me = Make(kCaster, 14, 10, 0);
    GAME_OBJECT& other = Make(kCaster, 16, 10, 0);
    EXPECT_EQ(Weight(SpellBerserker, enemy, 0, &me), kValue);
    EXPECT_EQ(Weight(SpellBerserker, ally, 0, &me), 0);
    // enemySpell names the caster already aiming at the unit. Another caster's mark brings the
    // weight to 0, while the caster's own mark, set below, does not block it from keeping its
    // target.
    enemy.enemySpell = &other;
    EXPECT_EQ(Weight(SpellBerserker, enemy, 0, &me), 0);
    enemy.enemySpell = &me;
    EXPECT_EQ(Weight(SpellBerserker, enemy, 0, &me), kValue);
    // The target test leaves the incoming marks out and puts them back.
    enemy.enemySpell = &other;
    enemy.allySpell = &me;
    EXPECT_TRUE(Magic::CanTargetFor(0, SpellBerserker, enemy));
    EXPECT_EQ(enemy.enemySpell, &other);
    EXPECT_EQ(enemy.allySpell, &me);
    EXPECT_EQ(SpellBerserker.caster, nullptr);
    // CanTarget judges for the local player, CanTargetFor for the player given. The same soldier
    // that player 0 could aim at is refused once its owner is the judge.
    LOCAL_PLAYER = 1;
    EXPECT_FALSE(Magic::CanTarget(SpellBerserker, enemy));  // its own unit
    enemy.hidden = 1;
    EXPECT_FALSE(Magic::CanTargetFor(0, SpellBerserker, enemy));
}

TEST_F(Spells, VacuumInvisibilityAutoFightConvertAndResurrectionWeights) {
    GAME_OBJECT& flyer = Make(kFlyer, 10, 10, 1);
    GAME_OBJECT& soldier = Make(kSoldier, 20, 10, 1);
    GAME_OBJECT& detector = Make(kSoldier, 30, 10, 0);
    EXPECT_EQ(Weight(SpellVacuum, flyer, 0), kValue);
    EXPECT_EQ(Weight(SpellVacuum, soldier, 0), 0);  // not a flyer
    // A loaded flyer leaves the plain value of 7 far behind with 11,000,000. A detector set on it
    // lowers that to 10,000,000, so of two loaded flyers the undetected one is preferred.
    flyer.carriedLoad = 2;
    EXPECT_EQ(Weight(SpellVacuum, flyer, 0), 11000000);
    SetDetector(flyer, &detector);
    EXPECT_EQ(Weight(SpellVacuum, flyer, 0), 10000000);

    // Invisibility goes to allies only: value, x 5 armed, x 100 attacking.
    EXPECT_EQ(Weight(SpellInvisible, soldier, 0), 0);
    // Judge 1 owns the soldier, so it counts as a friend; armed, it weighs 5 x 7 = 35. Judge 0 got
    // 0 above for the same unit.
    EXPECT_EQ(Weight(SpellInvisible, soldier, 1), 5 * kValue);
    // Code 4 with a target is the attack order. It has to sit in the queue with queueCount raised,
    // since the weight looks at what the unit is doing: 500 x 7 = 3500.
    QUEUED_COMMAND attack = DefaultCommand;
    attack.code = 4;
    attack.target = &detector;
    soldier.queue[0] = attack;
    soldier.queueCount = 1;
    EXPECT_EQ(Weight(SpellInvisible, soldier, 1), 500 * kValue);
    soldier.invisibility = 1;
    EXPECT_EQ(Weight(SpellInvisible, soldier, 1), 0);

    // Automatic strike: value x (100 - magic defence) / 100.
    types_.types[kSoldier].optA9.base = 40;
    soldier.invisibility = 0;
    // The multiplication comes first and the division drops the rest: 7 x 60 = 420, and 420 / 100
    // = 4.
    EXPECT_EQ(Weight(SpellAutoFight, soldier, 0), kValue * 60 / 100);
    types_.types[kSoldier].optA9.base = 100;
    EXPECT_EQ(Weight(SpellAutoFight, soldier, 0), 0);

    EXPECT_EQ(Weight(SpellConvert, soldier, 0), 0);
    // A type without an action in this slot cannot be converted; any value but 0 would do for the
    // weight, which is then the plain value.
    types_.types[kSoldier].actionSlots[kSlotEnemyConversion] = 3;
    EXPECT_EQ(Weight(SpellConvert, soldier, 0), kValue);

    // Resurrection wants a corpse whose cell is free; mine and night never have a target.
    EXPECT_EQ(Weight(SpellResurect, soldier, 0), 0);
    // All three conditions have to hold: the unit is hidden, its type has a corpse raising action,
    // and its cell is free. Make marked that cell as occupied by the soldier itself, so the flag
    // is cleared here. The weight is a flat 1, not the soldier's value.
    soldier.hidden = 1;
    types_.types[kSoldier].actionSlots[kSlotCorpseRaising] = 2;
    map_.Cell(soldier.cellX, soldier.cellY).flags &= static_cast<uint8_t>(~kCellOccupied);
    EXPECT_EQ(Weight(SpellResurect, soldier, 0), 1);
    // A dyingTicks value that is already running rules the corpse out again.
    soldier.dyingTicks = 3;
    EXPECT_EQ(Weight(SpellResurect, soldier, 0), 0);
    EXPECT_EQ(Weight(SpellMine, flyer, 0), 0);
    EXPECT_EQ(Weight(SpellNight, flyer, 0), 0);
}

TEST_F(Spells, AreaSpellPicksTheCrowdElseTheHeaviest) {
    struct CASE {
        Magic* magic;
        std::vector<std::pair<int16_t, int32_t>> at_x_weight;  // every candidate on row 5
        int expected;
    };
    // In the first case the units at 30, 35 and 40 all see each other within radius 10, so each
    // has a crowd of three and the first one wins over the lone unit of weight 100. With radius 5,
    // the units at 0 and 10 see only the middle one, while the middle one at 5 sees both.
    const CASE cases[] = {
        {&SpellTakeMagic, {{0, 100}, {30, 1}, {35, 2}, {40, 3}}, 1},   // the first of the three within 10
        {&SpellTakeMagic, {{0, 5}, {20, 9}, {40, 9}, {60, 2}}, 1},      // all apart: heaviest, first on ties
        {&SpellBerserker, {{0, 5}, {1, 9}, {2, 9}}, 1},                 // single target: heaviest
        {&SpellInvisible, {{0, 50}, {5, 1}, {10, 1}}, 1},               // radius 5: the middle sees both
        {&SpellTakeMagic, {}, -1},
    };
    for (const CASE& c : cases) {
        FreeObjectPools();
        CreateObjectPools();
        std::vector<GAME_OBJECT*> made;
        // The scored list is filled by hand, past collecting and scoring, so the weights are
        // exactly those of the table. The count has to be cleared because the list is global and
        // keeps the previous case's entries.
        SpellCandidates.scoredCount = 0;
        for (auto [x, w] : c.at_x_weight) {
            made.push_back(&Make(kSoldier, x, 5, 1));
            SpellCandidates.scored[SpellCandidates.scoredCount++] = {w, made.back()};
        }
        GAME_OBJECT* chosen = ChooseSpellTarget(*c.magic);
        EXPECT_EQ(chosen, c.expected < 0 ? nullptr : made[static_cast<size_t>(c.expected)]) << c.magic->id;
    }
}

TEST_F(Spells, CollectAndScoreKeepPoolOrderAndLimits) {
    GAME_OBJECT& inside = Make(kSoldier, 5, 5, 1);
    Make(kSoldier, 50, 50, 1);  // outside
    GAME_OBJECT& mad = Make(kSoldier, 6, 5, 1);
    mad.madnessTicks = 10;
    GAME_OBJECT& unseen = Make(kSoldier, 7, 5, 1);
    unseen.playerLinks.fill(nullptr);
    GAME_OBJECT& ally = Make(kSoldier, 8, 5, 2);
    // The area is judged for player 0, and the last argument tells whether units that player
    // cannot see are taken too. Without it the list holds inside and the ally; with it the unseen
    // unit joins them. The mad unit is left out both times. Alliance is not tested here, only when
    // scoring.
    CollectSpellCandidates(0, 0, 10, 10, 0, false);
    ASSERT_EQ(SpellCandidates.count, 2);
    EXPECT_EQ(SpellCandidates.objects[0], &inside);
    EXPECT_EQ(SpellCandidates.objects[1], &ally);
    CollectSpellCandidates(0, 0, 10, 10, 0, true);
    EXPECT_EQ(SpellCandidates.count, 3);
    GAME_OBJECT& caster = Make(kCaster, 9, 9, 0);
    // Works on the list of the last collection, so the caster made just before is not in it.
    // Entries of weight 0 are dropped and the rest keep their order, which later decides ties.
    ScoreSpellCandidates(caster, SpellBerserker);
    ASSERT_EQ(SpellCandidates.scoredCount, 2);  // the ally weighs nothing
    EXPECT_EQ(SpellCandidates.scored[0].object, &inside);
    EXPECT_EQ(SpellCandidates.scored[1].object, &unseen);
    // Scoring leaves the caster set in the shared spell object.
    EXPECT_EQ(SpellBerserker.caster, &caster);

    FreeObjectPools();
    CreateObjectPools();
    // Sixty units to a row, ten rows: unit 61 stands at x 1, y 1. All 600 lie inside the area
    // collected next, so the lists stop at their limits and not for want of units.
    for (int i = 0; i < 600; ++i) Make(kSoldier, static_cast<int16_t>(i % 60), static_cast<int16_t>(i / 60), 1);
    CollectSpellCandidates(0, 0, 63, 63, 0, false);
    EXPECT_EQ(SpellCandidates.count, kMaxSpellCandidates);
    GAME_OBJECT& far_caster = Make(kCaster, 63, 63, 0);
    ScoreSpellCandidates(far_caster, SpellBerserker);
    EXPECT_EQ(SpellCandidates.scoredCount, kMaxScoredSpellCandidates);
}

TEST_F(Spells, StartSpellAnswers) {
    GAME_OBJECT& caster = Make(kCaster, 10, 10, 0);
    GAME_OBJECT& enemy = Make(kSoldier, 12, 10, 1);
    GAME_OBJECT& ally = Make(kSoldier, 12, 12, 2);
    std::vector<int32_t> casts;
    // The callback holds a reference to a local vector, so it may only be called while this test
    // body runs; TearDown resets the services.
    GetSpellServices().onCast = [&](GAME_OBJECT&, int32_t spell, GAME_OBJECT*, int32_t, int32_t) {
        casts.push_back(spell);
    };
    auto at_cell = [](int32_t code) {
        QUEUED_COMMAND c = DefaultCommand;
        c.code = code;
        c.x = 11;
        c.y = 11;
        return c;
    };
    auto at = [](int32_t code, GAME_OBJECT& target) {
        QUEUED_COMMAND c = DefaultCommand;
        c.code = code;
        c.target = &target;
        // The creation tick of the target goes along with the pointer, so the command names this
        // very object and not merely its pool slot.
        c.targetTick = target.creationTick;
        return c;
    };
    // A cell cast of a single-target spell is refused; so is a target the spell does not accept.
    for (int32_t code : {43, 44, 48, 49, 50}) {
        QUEUED_COMMAND c = at_cell(code);
        EXPECT_EQ(StartSpell(caster, &c), kSpellInvalidTarget) << code;
    }
    QUEUED_COMMAND on_ally = at(43, ally);
    EXPECT_EQ(StartSpell(caster, &on_ally), kSpellInvalidTarget);
    EXPECT_TRUE(casts.empty());
    QUEUED_COMMAND on_enemy = at(43, enemy);
    EXPECT_EQ(StartSpell(caster, &on_enemy), kSpellStarted);
    // The tool slot holds the effect kind of the spell, 15, not its command code 43.
    EXPECT_EQ(caster.toolSlot, 15);
    EXPECT_EQ(caster.targetChecksOn, 1);
    QUEUED_COMMAND area = at_cell(42);
    EXPECT_EQ(StartSpell(caster, &area), kSpellStarted);
    // Only the two casts that started were reported; the refused ones before them left the list
    // empty.
    EXPECT_EQ(casts, (std::vector<int32_t>{43, 42}));
    // Without the tool of the spell the caster cannot reach.
    types_.types[kCaster].effects[15].reset();
    // The command is the one that started above, so the missing tool alone turns the answer
    // around.
    EXPECT_EQ(StartSpell(caster, &on_enemy), kSpellOutOfReach);
}

TEST_F(Spells, StruckCasterBelowSeventyPercentCastsEveryTick) {
    GAME_OBJECT& caster = Make(kCaster, 10, 10, 0);
    types_.types[kCaster].commands = {SpellItem(43)};
    GAME_OBJECT& striker = Make(kSoldier, 40, 40, 1);  // beyond the caster's area
    caster.maxHitPoints = 100;
    caster.hitPoints = 60;
    for (int tick = 0; tick < 3; ++tick) {
        // The hit link is what makes the caster count as struck. The striker stands too far off to
        // be a target, so every round ends without a cast and the caster keeps command 3.
        caster.hitLinks[1] = &striker;
        AutoCastSpells(caster);
        EXPECT_EQ(caster.autoSpellState, 0) << tick;  // limit 0: tries again next tick
        EXPECT_EQ(caster.GetCurrentCommand().code, 3) << tick;
    }
    GAME_OBJECT& near = Make(kSoldier, 12, 10, 1);
    caster.hitLinks[1] = &striker;
    AutoCastSpells(caster);
    EXPECT_EQ(caster.GetCurrentCommand().code, 43);
    EXPECT_EQ(caster.GetCurrentCommand().target, &near);
    // The automatic cast also marks its target with the caster, which keeps other casters off it,
    // as the weight test above shows.
    EXPECT_EQ(near.enemySpell, &caster);

    // Above 70 %: the limit is 72, a timer above it is drawn again and counted down.
    GAME_OBJECT& calm = Make(kCaster, 30, 30, 0);
    calm.maxHitPoints = 100;
    // 70 of 100 hit points is no longer below the limit, so the longer interval applies. The new
    // timer is random, hence only its upper bound is checked.
    calm.hitPoints = 70;
    calm.autoSpellState = 5000;
    calm.hitLinks[1] = &striker;
    AutoCastSpells(calm);
    EXPECT_LE(calm.autoSpellState, 72);
    // Not struck and not a computer player's: the timer runs, nothing is cast.
    GAME_OBJECT& idle = Make(kCaster, 50, 50, 0);
    Make(kSoldier, 51, 50, 1);
    // No computer player interface is set in this test, so the struck caster is the only one that
    // casts by itself; this one stays on command 3 though an enemy stands next to it.
    for (int tick = 0; tick < 4; ++tick) AutoCastSpells(idle);
    EXPECT_EQ(idle.GetCurrentCommand().code, 3);
}

TEST_F(Spells, OnlyTheFirstSevenCastableItemsCount) {
    struct CASE {
        int mines;  // items of a spell that never finds a target, before the madness item
        bool casts;
    };
    // With six mines the madness spell is the seventh item and is still tried; with seven it is
    // the eighth and is never looked at. The striker stands one cell away, so a target is there in
    // both cases.
    for (const CASE c : {CASE{6, true}, CASE{7, false}}) {
        FreeObjectPools();
        CreateObjectPools();
        types_.types[kCaster].commands.assign(static_cast<size_t>(c.mines), SpellItem(48));
        types_.types[kCaster].commands.push_back(SpellItem(43));
        GAME_OBJECT& caster = Make(kCaster, 10, 10, 0);
        GAME_OBJECT& striker = Make(kSoldier, 11, 10, 1);
        caster.hitPoints = 10;
        caster.hitLinks[1] = &striker;
        AutoCastSpells(caster);
        EXPECT_EQ(caster.GetCurrentCommand().code == 43, c.casts) << c.mines;
    }
}

TEST_F(Spells, InvisibilityIsChosenOnlyWhenAllowed) {
    types_.types[kCaster].commands = {SpellItem(45)};
    GAME_OBJECT& caster = Make(kCaster, 10, 10, 0);
    GAME_OBJECT& friend_unit = Make(kSoldier, 11, 10, 0);
    (void)friend_unit;
    // A computer player's caster without a group or command: casting is on, invisibility is not.
    struct FAKE_AI : SpellCasterAI {
        bool IsComputerPlayer(int player) const override { return player == 0; }
        // The area is filled in either way and the return value tells whether the group is
        // alarmed, so one flag switches between the two halves of the test.
        bool AlarmedGroupArea(const GAME_OBJECT&, SPELL_AREA& area) const override {
            area = {0, 0, 20, 20};
            return alarmed;
        }
        SPELL_AI_COMMAND FindUnitCommand(const GAME_OBJECT&) const override { return {}; }
        bool alarmed = false;
    } ai;
    SetSpellCasterAI(&ai);
    AutoCastSpells(caster);
    EXPECT_EQ(caster.GetCurrentCommand().code, 3);
    ai.alarmed = true;
    // The first call may have left a timer running, which would hold back the second attempt for
    // another reason than the one tested.
    caster.autoSpellState = 0;
    AutoCastSpells(caster);
    EXPECT_EQ(caster.GetCurrentCommand().code, 45);
}

TEST_F(Spells, EffectsOfTheSpells) {
    GAME_OBJECT& caster = Make(kCaster, 10, 10, 0);
    // Without a magic value in the type, the first spell would weigh the soldier 0 and its handler
    // would pass it by.
    types_.types[kSoldier].optB5.Fill(1);

    GAME_OBJECT& drained = Make(kSoldier, 12, 10, 1);
    drained.magic = 40;
    drained.invisibility = 9;
    drained.invisibleMode = 1;
    Cast(14, caster, drained);
    // Magic falls to 5, the highest amount that no longer counts for the weight, and the
    // camouflage is taken off, so a drained unit is not worth a second cast.
    EXPECT_EQ(drained.magic, 5);
    EXPECT_EQ(drained.invisibility, 0);
    EXPECT_EQ(drained.invisibleMode, 0);
    EXPECT_EQ(drained.lastHostile, &caster);
    EXPECT_EQ(drained.hitLinks[1], &caster);
    EXPECT_EQ(CellScanState.remaining, 0);

    GAME_OBJECT& mad = Make(kSoldier, 14, 10, 1);
    Cast(15, caster, mad);
    EXPECT_EQ(mad.madnessTicks, 720);
    EXPECT_EQ(mad.GetCurrentCommand().code, 3);

    GAME_OBJECT& flyer = Make(kFlyer, 16, 10, 1);
    Cast(16, caster, flyer);
    EXPECT_EQ(flyer.falling, 1);
    // The flyer is counted as killed as soon as it starts to fall.
    EXPECT_EQ(KillCount(caster), 1);

    GAME_OBJECT& friend_unit = Make(kSoldier, 18, 10, 2);
    Cast(17, caster, friend_unit);
    EXPECT_EQ(friend_unit.invisibility, 100);
    EXPECT_NE(friend_unit.invisibleMode, 0);

    GAME_OBJECT& tough = Make(kSoldier, 20, 10, 1);
    tough.hitPoints = tough.maxHitPoints = 120;
    Cast(18, caster, tough, 25);
    // The blow is 30 although the scan carries a power of 25, and that 25 has to be back
    // afterwards for the next cells of a scan.
    EXPECT_EQ(tough.hitPoints, 90);  // a magic blow of 30
    EXPECT_EQ(CellScanState.power, 25);

    // Mine and night weigh every unit 0: their target test finds nobody.
    for (int kind : {19, 21}) {
        // The units land at x 41 and 43, clear of the cells used by the earlier casts.
        GAME_OBJECT& unit = Make(kSoldier, static_cast<int16_t>(22 + kind), 10, 1);
        Cast(kind, caster, unit);
        EXPECT_EQ(CellScanState.remaining, 1) << kind;
        EXPECT_EQ(unit.hitLinks[1], nullptr) << kind;
        EXPECT_EQ(unit.lastHostile, nullptr) << kind;
    }
}

TEST_F(Spells, ConversionAndResurrectionMakeTheirObjects) {
    GAME_OBJECT& caster = Make(kCaster, 10, 10, 0);
    GAME_OBJECT& victim = Make(kSoldier, 12, 10, 1);
    types_.types[kSoldier].actionSlots[kSlotEnemyConversion] = 3;
    types_.types[kSoldier].actionSlots[kSlotDeath] = 4;
    types_.types[kSoldier].actionSlots[kSlotCorpseRaising] = 5;
    // A soldier's death leaves a flyer as its remains; a converted one leaves nothing.
    auto set = std::make_unique<ACTION_SET>();
    // The animation goes into entry 4 of the action set, the number the death slot was given
    // above, so it runs when a soldier dies.
    ACTION_ANIMATION spawn;
    spawn.animationKind = 3;
    spawn.kindValue = kFlyer;
    (*set)[4].animations.push_back(spawn);
    types_.types[kSoldier].actionSets[0] = std::move(set);
    GAME_OBJECT& plain = Make(kSoldier, 40, 40, 1);
    // Killing an ordinary soldier first proves that the remains really appear. Without it, the
    // unchanged flyer count after the conversion would prove nothing.
    KillGameObject(plain);
    ASSERT_EQ(CountOfType(kFlyer), 1);
    Cast(20, caster, victim);
    EXPECT_EQ(CountOfType(kFlyer), 1);
    EXPECT_EQ(CountOfType(kKiki), 1);
    EXPECT_EQ(LastCreatedObject()->owner, 0);
    EXPECT_EQ(KillCount(caster), 1);
    // The conversion suppresses the remains by changing the type's slots for the moment of death.
    // The type is shared by all soldiers, so a slot not put back would change every later death
    // and resurrection.
    EXPECT_EQ(types_.types[kSoldier].actionSlots[kSlotDeath], 4);  // restored after the death
    EXPECT_EQ(types_.types[kSoldier].actionSlots[kSlotCorpseRaising], 5);

    GAME_OBJECT& corpse = Make(kSoldier, 20, 20, 1);
    corpse.hidden = 1;
    Cast(5, caster, corpse);
    // The corpse gets 200 ticks to vanish, and the skeleton is a new object of the caster's
    // player.
    EXPECT_EQ(corpse.dyingTicks, 200);
    EXPECT_EQ(CountOfType(kSkelet), 1);
    EXPECT_EQ(LastCreatedObject()->owner, 0);

    // Without the types nothing is made.
    types_.types[kKiki].name = String("Other");
    GAME_OBJECT& second = Make(kSoldier, 30, 10, 1);
    Cast(20, caster, second);
    EXPECT_EQ(CountOfType(kKiki), 1);
    // A conversion that cannot create its new unit also leaves the old one alive.
    EXPECT_TRUE(second.inUse);
}

}  // namespace
}  // namespace kl::test
