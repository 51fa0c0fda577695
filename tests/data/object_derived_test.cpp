/*
 * Checks values worked out from object types after loading: move timing, per-player copies, bar
 * geometry, facings, weapon reach and power, build sites and the saved player state. A DerivedTest
 * fills its own type list, puts lambdas over test locals into the global simulation hooks, calls
 * the function under test and compares the numbers. Where player copies must come from the bases,
 * ResetObjectTypePlayerValues runs before single copies are changed, since it overwrites them.
 * BuildPositionTest works the same way with a second set of global hooks. The state tests write a
 * session list to bytes and read them into another list of the same kinds.
 */
#include "data/object_derived.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "data/ellipse_cache.h"
#include "data/object_type_reader.h"
#include "data/que_writer.h"
#include "engine/base/file_io.h"
#include "tests/harness/test_folder.h"

namespace {

// Stand-ins for the simulation's sight masks: only their addresses matter here.
struct FAKE_MASKS {
    char masks[64];
    // The low six bits of the radius pick the address, so the index stays inside the array and
    // radii 64 apart share a mask.
    const SIGHT_MASK* For(int radius) { return reinterpret_cast<const SIGHT_MASK*>(&masks[radius & 63]); }
};

// With fixed at 1 the entry is the object's own weapon, and the type index adds neither reach nor
// power. With 0 the type index names the type that is fired or cast.
EFFECT_ENTRY Weapon(int type, int fixed) {
    EFFECT_ENTRY e;
    e.weaponType = type;
    e.fixedWeapon = static_cast<uint8_t>(fixed);
    return e;
}

class DerivedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are global, so the reset makes each test start from the defaults whatever ran
        // before it.
        kl::ResetSimulationHooks();
        list_.types.reserve(kRoom);  // the tests hold references to the types they add
    }
    // Hooks set in a test body capture its locals by reference, and those are gone by now. The
    // reset drops such lambdas before a later call could reach them.
    void TearDown() override { kl::ResetSimulationHooks(); }

    static constexpr size_t kRoom = 16;
    OBJECT_TYPE& Add(int kind, int side = 1) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a reference. A seventeenth type fails here, as it may outgrow the reserved room
        // and move the earlier ones.
        EXPECT_LT(list_.types.size(), kRoom);
        list_.types.emplace_back();
        // The list keeps its length twice, in the vector and in typeCount, and both must agree
        // after an addition.
        list_.typeCount = static_cast<int32_t>(list_.types.size());
        OBJECT_TYPE& t = list_.types.back();
        t.kind = static_cast<uint8_t>(kind);
        t.side = static_cast<uint8_t>(side);
        return t;
    }
    // A move animation in action set 2 whose entries have these sequence counts.
    static void GiveMove(OBJECT_TYPE& t, std::vector<uint16_t> sequence_counts, int action = 3) {
        // A set that is already there is kept, so its other actions survive, and new entries are
        // appended to those the action has.
        if (!t.actionSets[2]) t.actionSets[2] = std::make_unique<ACTION_SET>();
        for (uint16_t n : sequence_counts) (*t.actionSets[2])[action].animations.emplace_back().sequenceCount = n;
        // The slot links the move role to the action index. It is set for an empty count list too,
        // which gives the case of a move action without entries.
        t.actionSlots[kSlotMove] = static_cast<int16_t>(action);
    }
    static void GiveRecord(OBJECT_TYPE& t, int record, int entries = 1) {
        t.effects[record] = std::make_unique<EFFECT_RECORD>();
        // Just the first count is set here; the entries keep their defaults.
        t.effects[record]->counts[0] = entries;
    }

    OBJECT_TYPE_LIST list_;
};

struct TimingCase {
    std::vector<uint16_t> sequences;  // entries of the move animation
    // Picks the animation entry: with two entries, tick 3 gives 3 % 2 = 1, the entry of 8
    // sequences.
    uint32_t tick;
    // A percentage: 200 halves the steps of 100.
    uint16_t speed;
    uint8_t steps[kMoveDirections];
};

TEST_F(DerivedTest, MoveTimingFollowsTheAnimationAndTheSpeed) {
    // The expected steps fit sequences x factor x 100 / speed, with factors 0.75, 0.6 and 1 for
    // directions 0, 1 and 2, while 3 and 4 mirror 1 and 0. For 8 sequences at speed 100, 8 x 0.6 =
    // 4.8 gives 5; at speed 200, 2.4 gives 2. The result is held between 1 and 255.
    const TimingCase cases[] = {
        {{8}, 0, 100, {6, 5, 8, 5, 6}},
        {{8}, 0, 200, {3, 2, 4, 2, 3}},
        {{4, 8}, 3, 100, {6, 5, 8, 5, 6}},  // the entry of the tick modulo the entries
        {{8}, 0, 0, {1, 1, 1, 1, 1}},        // no speed: one step, never a division by zero
        {{}, 0, 100, {1, 1, 1, 1, 1}},       // no entries
        {{1}, 0, 100, {1, 1, 1, 1, 1}},      // 0.6 rounds up to one step
        {{200}, 0, 10, {255, 255, 255, 255, 255}},  // held at the byte's end
    };
    // The travel of one whole move in each direction, from +16 in y round through negative x to
    // -16 in y. Steps times step size must give these offsets again.
    const float cell[kMoveDirections][2] = {{0, 16}, {-16, 8}, {-32, 0}, {-16, -8}, {0, -16}};
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.speed);
        OBJECT_TYPE t;
        GiveMove(t, c.sequences);
        t.optC6.Fill(c.speed);
        // The lambda refers to the current case and is replaced on the next pass; TearDown removes
        // the last one.
        kl::GetSimulationHooks().gameTick = [&] { return c.tick; };
        ComputeMoveTiming(t, 5);
        ASSERT_TRUE(t.moveTiming);
        for (int d = 0; d < kMoveDirections; ++d) {
            EXPECT_EQ(t.moveTiming->steps[5][d], c.steps[d]) << d;
            // Compared without tolerance, so the code must arrive at the same float quotient, such
            // as 16 / 6 for six steps.
            EXPECT_EQ(t.moveTiming->stepX[5][d], cell[d][0] / static_cast<float>(c.steps[d])) << d;
            EXPECT_EQ(t.moveTiming->stepY[5][d], cell[d][1] / static_cast<float>(c.steps[d])) << d;
        }
        EXPECT_EQ(t.moveTiming->steps[4][0], 0) << "other players untouched";
    }
}

// Kind 2 gets a timing block without any move animation. Its step is the speed as a percentage of
// 32 by 16, so 50 gives 16 and 8, with the same positive values for all directions.
TEST_F(DerivedTest, ProjectilesTakeOneStepOfTheirSpeed) {
    const struct {
        uint16_t speed;
        double x, y;
    } cases[] = {{100, 32, 16}, {50, 16, 8}, {0, 0, 0}};
    for (const auto& c : cases) {
        OBJECT_TYPE& t = Add(2);
        // Setting the base is enough, because the reset copies it to the players before it fills
        // the timing.
        t.optC6.base = c.speed;
        ResetObjectTypePlayerValues(t);
        ASSERT_TRUE(t.moveTiming);
        for (int p = 0; p < kPlayerCopies; ++p) {
            for (int d = 0; d < kMoveDirections; ++d) {
                EXPECT_EQ(t.moveTiming->steps[p][d], 1);
                EXPECT_EQ(t.moveTiming->stepX[p][d], c.x);
                EXPECT_EQ(t.moveTiming->stepY[p][d], c.y);
            }
        }
    }
}

TEST_F(DerivedTest, ResetCopiesBaseValuesAndClearsBonuses) {
    FAKE_MASKS masks;
    // One element per hook call, in the argument order width, radius, height.
    std::vector<std::array<int, 3>> asked;
    kl::GetSimulationHooks().getSightMask = [&](int w, int r, int h) {
        asked.push_back({w, r, h});
        return masks.For(r);
    };
    OBJECT_TYPE& unit = Add(3);
    unit.radius.base = 5;
    unit.footprintWidth = 2;
    unit.footprintHeight = 3;
    unit.maxLife.base = 300;
    // For a unit the player copies of protection and attack power are bonuses that start at 0. For
    // the projectile below, the protection copies start from the base instead.
    unit.protection.base = 7;
    unit.attackPower.base = 9;
    unit.optC27.base = 4;
    unit.attackPower.player[2] = 3;  // research of an earlier session
    unit.forbidden[1] = 1;
    // A cost left over from before; -1 after the reset means that it has not been looked up yet.
    unit.maskCost[0] = 40;
    OBJECT_TYPE& shot = Add(2);
    shot.protection.base = 6;
    OBJECT_TYPE& effect = Add(5);
    // The same radius as the unit, so a null sight mask shows that the kind decides and not the
    // radius.
    effect.radius.base = 5;

    for (OBJECT_TYPE& t : list_.types) ResetObjectTypePlayerValues(t);
    EXPECT_EQ(asked, (std::vector<std::array<int, 3>>{{2, 5, 3}}));  // once, units and buildings only
    for (int p = 0; p < kPlayerCopies; ++p) {
        EXPECT_EQ(unit.radius.player[p], 5);
        EXPECT_EQ(unit.sightMasks[p], masks.For(5));
        EXPECT_EQ(unit.maxLife.player[p], 300);
        EXPECT_EQ(unit.attackPower.player[p], 0);
        EXPECT_EQ(unit.protection.player[p], 0);
        EXPECT_EQ(unit.optC27.player[p], 4);
        EXPECT_EQ(unit.maskCost[p], -1);
        EXPECT_EQ(unit.forbidden[p], 0);
        EXPECT_EQ(shot.protection.player[p], 6);
        EXPECT_EQ(effect.sightMasks[p], nullptr);
    }
    // Clearing the bonuses must leave the base alone, since GetAttackPower adds the two together.
    EXPECT_EQ(unit.attackPower.base, 9);
    EXPECT_FALSE(unit.moveTiming) << "no move animation, no block";
    EXPECT_FALSE(effect.moveTiming);

    // A player's research raises that player's copy only; the neutral owner reads the base.
    unit.radius.player[3] = 8;
    EXPECT_EQ(unit.radius.At(3), 8);
    EXPECT_EQ(unit.radius.At(8), 5);
    EXPECT_EQ(unit.radius.base, 5);
}

TEST_F(DerivedTest, StatusBarsFromTheSelectionEllipse) {
    // The lookups below are given no cache of their own, so the global one has to be filled before
    // them.
    CreateEllipseCache(kl::GlobalEllipseCache());
    OBJECT_TYPE t;
    t.ellipseIndex = GetEllipseIndex(20, 40);
    ComputeStatusBarGeometry(t);
    EXPECT_EQ(t.barSegments, 9);
    EXPECT_EQ(t.barOffsetX, -17);
    EXPECT_EQ(t.barOffsetY, 24);

    // The reader sets them for a type with an ellipse, and leaves them for one without.
    kl::TestFolder folder("derived");
    kl::QueWriter w;
    QUE_TYPE_RECORD with, without;
    with.name = "with";
    with.kind = 3;
    // Option 43 with value 40 must lead the reader to the same bars as the ellipse looked up
    // directly above.
    with.Set(43, 40);
    without.name = "without";
    without.kind = 3;
    w.AddType(with);
    w.AddType(without);
    const std::string path = folder.Path() + "t.que";
    const std::vector<uint8_t> file = w.Bytes();
    ASSERT_TRUE(kl::WriteFileReplacing(path, file.data(), file.size()));
    OBJECT_TYPE_LIST list;
    // The list needs its two places before the file is loaded into it.
    AllocateObjectTypes(list, 2);
    ASSERT_TRUE(LoadQueFile(list, path.c_str(), QUE_LOAD_OPTIONS()));
    EXPECT_EQ(list.types[0].barSegments, 9);
    EXPECT_EQ(list.types[0].barOffsetX, -17);
    EXPECT_EQ(list.types[0].barOffsetY, 24);
    EXPECT_EQ(list.types[1].barSegments, 0);
}

TEST_F(DerivedTest, FacingIndexOfTheFlightPictures) {
    OBJECT_TYPE t;
    // Nine pictures cover the half turn from straight up, 0, to straight down, 8, in steps of 22.5
    // degrees. Left is 90 / 22.5 = 4 and up-left is 2. Bit 0x80 marks the right-hand side, so
    // down-right is 6 with the bit, 0x86. Straight down carries the bit too, and no displacement
    // at all gives the down-right value.
    t.flightCount = 9;
    const struct {
        int dx, dy;
        uint8_t facing;
    } cases[] = {{0, -5, 0}, {-5, 0, 4}, {5, 0, 0x84}, {0, 5, 0x88}, {0, 0, 0x86}, {-5, -5, 2}, {5, 5, 0x86}};
    // The start is away from the origin, so the result can depend only on the difference of the
    // two points.
    for (const auto& c : cases) EXPECT_EQ(GetFacingIndex(t, 100, 200, 100 + c.dx, 200 + c.dy), c.facing) << c.dx << "," << c.dy;
    // Without pictures the index is 0 for all offsets, with no mirror bit and no division by the
    // count.
    t.flightCount = 0;
    for (const auto& c : cases) EXPECT_EQ(GetFacingIndex(t, 0, 0, c.dx, c.dy), 0);
    // A single picture leaves no interval between pictures to divide by, and even straight down
    // gives plain 0.
    t.flightCount = 1;
    EXPECT_EQ(GetFacingIndex(t, 0, 0, 0, 5), 0);
}

TEST_F(DerivedTest, WeaponRadiusAndAttackPower) {
    OBJECT_TYPE& archer = Add(3);
    OBJECT_TYPE& arrow = Add(2);
    OBJECT_TYPE& tower = Add(4);
    OBJECT_TYPE& spell = Add(5);
    for (OBJECT_TYPE* t : {&archer, &arrow, &tower, &spell}) {
        // All copies start at 1, so the player values set after the reset stand out in the sums.
        t->radius.base = 1;
        ResetObjectTypePlayerValues(*t);
    }
    archer.radius.player[2] = 4;
    arrow.radius.player[2] = 3;
    tower.radius.player[6] = 9;
    // Large enough that adding it by mistake would show at once: 54 instead of 4.
    spell.radius.player[2] = 50;
    archer.attackPower.player[2] = 2;
    // Set after the reset. Unlike the radius, the power adds base and player copy: 10 + 5 for
    // player 2.
    arrow.attackPower.base = 10;
    arrow.attackPower.player[2] = 5;

    const kl::ObjectRef tower_object{.type = 2, .player = 6};
    const kl::ObjectRef own{.type = 0, .player = 2, .attackPower = 7};
    // The carrier belongs to player 6 and the carried object to player 2. The carrier's radius is
    // read for player 6, giving 9, but the arrow's for player 2, giving 3, so the reach is 12. The
    // attack power ignores the carrier.
    const kl::ObjectRef carried{.type = 0, .player = 2, .attackPower = 7, .carrier = &tower_object};
    const kl::ObjectRef neutral{.type = 0, .player = 8, .attackPower = 7};
    // The indexes follow the order of the Add calls: 1 is the arrow and 3 the spell. The fixed
    // weapon reaches 1 whatever the radius of its owner or carrier.
    const EFFECT_ENTRY fixed = Weapon(0, 1), shoots = Weapon(1, 0), casts = Weapon(3, 0);
    const struct {
        const kl::ObjectRef* object;
        const EFFECT_ENTRY* weapon;
        int radius, power;
    } cases[] = {
        {&own, &fixed, 1, 7 + 2},
        {&own, &shoots, 4 + 3, 7 + 2 + 10 + 5},
        {&own, &casts, 4, 7 + 2},                  // a weapon type that is no projectile adds no reach
        {&carried, &shoots, 9 + 3, 7 + 2 + 10 + 5},  // the carrier's reach for its owner
        {&carried, &fixed, 1, 7 + 2},
        {&neutral, &shoots, 1 + 1, 7 + 10},        // base values, no bonuses
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetWeaponRadius(list_, *c.object, *c.weapon), c.radius);
        EXPECT_EQ(GetAttackPower(list_, *c.object, *c.weapon), c.power);
    }
    EFFECT_RECORD record;
    // A record without weapons has a reach of 0.
    EXPECT_EQ(GetMaxWeaponRadius(list_, record, own), 0);
    EXPECT_EQ(GetMaxSecondWeaponRadius(list_, record, own), 0);
    record.firstWeapons = {fixed, shoots, casts};
    record.secondWeapons = {fixed};
    // The largest of 1, 7 and 4. The two weapon lists are measured apart, so the second gives 1.
    EXPECT_EQ(GetMaxWeaponRadius(list_, record, own), 7);
    EXPECT_EQ(GetMaxSecondWeaponRadius(list_, record, own), 1);
}

TEST_F(DerivedTest, LinkMaskBits) {
    const struct {
        int record;  // effect record index, or -1 for an action slot
        // Read just when record is -1; the record rows put 0 here.
        int slot;
        uint32_t mask;
    } cases[] = {{9, 0, 0x001}, {10, 0, 0x002}, {11, 0, 0x004}, {12, 0, 0x008},
                 {0, 0, 0x030}, {3, 0, 0x040},  {-1, kSlotLanding, 0x100}, {-1, kSlotMove, 0x200}};
    for (const auto& c : cases) {
        // A new type for each row, so the mask holds the bits of one feature alone. Record 0 sets
        // two bits at once, 0x030.
        OBJECT_TYPE t;
        if (c.record >= 0) GiveRecord(t, c.record); else t.actionSlots[c.slot] = 1;
        EXPECT_EQ(GetTypeLinkMask(t), c.mask) << c.record << " " << c.slot;
        if (c.record >= 0) {
            t.effects[c.record]->counts[0] = 0;
            EXPECT_EQ(GetTypeLinkMask(t), 0u) << "a record without entries";
        }
    }
}

TEST_F(DerivedTest, PassiveTypesPriorityAndSpecialBuildings) {
    OBJECT_TYPE resource, idle, spawning, main_building, unit;
    resource.kind = 0;
    idle.kind = 3;
    idle.active = 0;
    spawning.kind = 3;
    spawning.active = 0;
    // A spawn animation keeps an inactive unit from being passive, as it still turns into
    // something.
    spawning.hasSpawnAnimation = 1;
    main_building.kind = 4;
    main_building.active = 0;
    // Role bit 1 does the same for an inactive building.
    main_building.sideRoles = 1;
    unit.kind = 3;
    EXPECT_TRUE(IsPassiveObjectType(resource, false));
    EXPECT_TRUE(IsPassiveObjectType(idle, false));
    EXPECT_FALSE(IsPassiveObjectType(spawning, false));
    EXPECT_FALSE(IsPassiveObjectType(main_building, false));
    EXPECT_FALSE(IsPassiveObjectType(unit, false));
    EXPECT_FALSE(IsPassiveObjectType(resource, true)) << "never in the editor";

    EXPECT_EQ(GetAiPriority(unit), 2);
    EXPECT_EQ(GetAiPriority(idle), 0);
    // A priority set on the type replaces the default of 2 for an active unit.
    unit.aiPriority = 7;
    EXPECT_EQ(GetAiPriority(unit), 7);

    OBJECT_TYPE special;
    special.kind = 4;
    // The flag bit and optC13 describe the type and the hook answers for the player. With optC13
    // at 2 the answer is no, even for player 3.
    special.flags3 = 1u << 13;
    special.optC13 = 1;
    kl::GetSimulationHooks().playerHasSpecialBuildings = [](int player) { return player == 3; };
    EXPECT_TRUE(IsPlayerSpecialBuilding(special, 3));
    EXPECT_FALSE(IsPlayerSpecialBuilding(special, 2));
    special.optC13 = 2;
    EXPECT_FALSE(IsPlayerSpecialBuilding(special, 3));
}

TEST_F(DerivedTest, CamouflageCostIsCachedPerPlayer) {
    OBJECT_TYPE& plain = Add(3);
    OBJECT_TYPE& masked = Add(3);
    OBJECT_TYPE& inactive = Add(3);
    TYPE_COMMAND camouflage;
    camouflage.commandCode = 26;
    // The cost that ends up in maskCost once the ability is researched.
    camouflage.param[5] = 40;
    // The command stands second, so the search must look past the first entry.
    masked.commands = {TYPE_COMMAND(), camouflage};
    inactive.commands = {camouflage};
    inactive.active = 0;
    for (OBJECT_TYPE& t : list_.types) ResetObjectTypePlayerValues(t);

    bool researched = false;
    // The flag is captured by reference, so changing it below changes the answer without a new
    // hook. Type 1 is the place of masked in the list.
    kl::GetSimulationHooks().isAbilityResearched = [&](int player, int type, int code) {
        return researched && player == 1 && type == 1 && code == 26;
    };
    RefreshTypeCommandCache(list_, 1);
    // The cache has three states: -2 when the type has no usable camouflage command, which
    // includes inactive types, -1 when it is unknown or not researched, and otherwise the cost.
    EXPECT_EQ(plain.maskCost[1], -2);
    EXPECT_EQ(masked.maskCost[1], -1);
    EXPECT_EQ(inactive.maskCost[1], -2);
    researched = true;
    // The earlier -1 is not final; a refresh after the research replaces it with 40.
    RefreshTypeCommandCache(list_, 1);
    EXPECT_EQ(masked.maskCost[1], 40);
    EXPECT_EQ(masked.maskCost[0], -1) << "other players wait for their own turn";
    RefreshTypeCommandCache(list_, 9);  // no such player: nothing
}

// No build-site hooks are set here, so the refusals come from the defaults.
TEST_F(DerivedTest, FindBuildPositionRefusesEveryCandidateForNow) {
    int32_t row = -5, column = -6;
    // Without candidates the outputs keep what the caller put in.
    EXPECT_FALSE(FindBuildPosition(0, 0, 0, nullptr, 0, nullptr, 0, row, column, nullptr));
    EXPECT_EQ(row, -5);
    EXPECT_EQ(column, -6);
    const int32_t candidates[][2] = {{1, 2}, {3, 4}};
    // A refusal still leaves the last candidate tried in row and column, so the return value alone
    // tells whether a site was found.
    EXPECT_FALSE(FindBuildPosition(0, 0, 0, candidates, 2, nullptr, 0, row, column, nullptr));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 4);
}

// The fallback record as the computer player keeps it; FindBuildPosition only passes it on.
struct FALLBACK {
    // The value 7 marks an untouched record: the cases below expect either -1 for a cleared plan
    // or the last candidate.
    int32_t type = 7, row = 7, column = 7;
};

// Fakes for the map and the simulation: type 0 is placed; type 1 is the outpost it may need,
// type 2 another building. Sites are refused or have a busy ring by candidate row.
class BuildPositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBuildSiteHooks();
        types_[1].aiSubclass = 0;
        BUILD_SITE_HOOKS& h = GetBuildSiteHooks();
        // Indexes outside the three types, such as a link of -1, get null.
        h.typeOf = [this](int t) -> const OBJECT_TYPE* { return t >= 0 && t < 3 ? &types_[t] : nullptr; };
        // The search accepts 13 and refuses 12.
        h.testPlacement = [this](int, int, int, int32_t row, int32_t) { return row == refused_row_ ? 12 : 13; };
        h.ringClear = [this](int, int, int32_t row, int32_t, int radius, bool strict) {
            // Recorded before the answer, so busy rings are listed as well.
            rings_.push_back({radius, strict ? 1 : 0});
            return row != busy_ring_row_;
        };
        // Buildings carry their distance to every candidate in their life field.
        h.distanceTo = [](int, int32_t, int32_t, const kl::ObjectRef& b) { return b.life; };
        h.setFallback = [](BUILD_PLAN& plan, int type, int32_t row, int32_t column) {
            FALLBACK& f = reinterpret_cast<FALLBACK&>(plan);
            f = FALLBACK{type, row, column};
        };
    }
    void TearDown() override { ResetBuildSiteHooks(); }
    static BUILD_PLAN* Plan(FALLBACK& f) { return reinterpret_cast<BUILD_PLAN*>(&f); }

    OBJECT_TYPE types_[3];
    // No candidate has row -1, so by default nothing is refused and no ring is busy.
    int32_t refused_row_ = -1, busy_ring_row_ = -1;
    std::vector<std::pair<int, int>> rings_;
};

TEST_F(BuildPositionTest, CandidatesAreTriedForSiteSpacingNeighbourAndRing) {
    // Each column is its row divided by 10, which lets a case give just the row.
    const int32_t candidates[][2] = {{10, 1}, {20, 2}, {30, 3}};
    struct Case {
        const char* what;
        int spacing, link, link_range, own_class, other_class, other_spacing;
        int32_t refused, busy_ring;
        std::vector<kl::ObjectRef> buildings;  // type and distance (life)
        bool with_plan, found;
        int32_t row;                 // row out
        FALLBACK plan;               // the plan after the call
        std::pair<int, int> ring;    // the last ring asked (radius, strict)
    };
    // The third value is the life field, read by the hook as the distance. With a link range of 5,
    // distance 4 is inside and 6 outside.
    const kl::ObjectRef near_outpost{1, 0, 4}, far_outpost{1, 0, 6}, other_at_2{2, 0, 2}, other_at_10{2, 0, 10};
    // The rows show the order of the checks: a site, spacing or neighbour refusal comes before any
    // ring is asked for. The ring has radius 2, or the type's own spacing with the strict flag.
    // Out of the outpost's range the ring is asked only when there is a plan to fill, and the plan
    // then holds the last candidate, 30 and 3.
    const Case cases[] = {
        {"refused site, then the next", 0, -1, -1, -1, -1, 0, 10, -1, {}, false, true, 20, {}, {2, 0}},
        {"too close for its spacing", 3, -1, -1, -1, -1, 0, -1, -1, {other_at_2}, false, false, 30, {}, {0, 0}},
        {"too close for the other's spacing", 0, -1, -1, -1, -1, 5, -1, -1, {other_at_2}, false, false, 30, {},
         {0, 0}},
        {"two class-2 buildings within 16", 0, -1, -1, 2, 2, 0, -1, -1, {other_at_10}, false, false, 30, {}, {0, 0}},
        {"spacing kept: strict ring of its size", 4, -1, -1, 2, 1, 0, -1, -1, {other_at_10}, false, true, 10, {},
         {4, 1}},
        {"busy ring, then the next", 0, -1, -1, -1, -1, 0, -1, 10, {}, false, true, 20, {}, {2, 0}},
        {"outpost in range clears the plan", 0, 1, 5, -1, -1, 0, -1, -1, {near_outpost}, true, true, 10,
         {-1, -1, -1}, {2, 0}},
        {"outpost out of range: the plan keeps the last", 0, 1, 5, -1, -1, 0, -1, -1, {far_outpost}, true, false,
         30, {0, 30, 3}, {2, 0}},
        {"outpost out of range, no plan", 0, 1, 5, -1, -1, 0, -1, -1, {far_outpost}, false, false, 30, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew so that no field of the previous case remains.
        types_[0] = OBJECT_TYPE{};
        types_[0].aiSubclass = c.spacing;
        types_[0].linkC8Type = int16_t(c.link);
        types_[0].optC9 = int16_t(c.link_range);
        types_[0].aiClass = c.own_class;
        types_[2].aiClass = c.other_class;
        types_[2].aiSubclass = c.other_spacing;
        refused_row_ = c.refused;
        busy_ring_row_ = c.busy_ring;
        rings_.clear();
        FALLBACK plan;
        int32_t row = -1, column = -1;
        EXPECT_EQ(FindBuildPosition(0, 0, 0, candidates, 3, c.buildings.data(), int(c.buildings.size()), row, column,
                                    c.with_plan ? Plan(plan) : nullptr),
                  c.found);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.row / 10);
        if (c.with_plan) {
            EXPECT_EQ(plan.type, c.plan.type);
            EXPECT_EQ(plan.row, c.plan.row);
            EXPECT_EQ(plan.column, c.plan.column);
        } else {
            EXPECT_EQ(plan.type, 7);  // untouched
        }
        // Radius 0 stands for a case in which no ring may be asked for at all.
        if (c.ring.first == 0) {
            EXPECT_TRUE(rings_.empty());
        } else {
            // ASSERT, because back() on an empty vector is undefined.
            ASSERT_FALSE(rings_.empty());
            EXPECT_EQ(rings_.back(), c.ring);
        }
    }
}

// Three types as a session leaves them: a walking unit, a building, a projectile.
void MakeSessionTypes(OBJECT_TYPE_LIST& list) {
    // Resizing alone would keep types that are already there, with their old values.
    list.types.clear();
    list.types.resize(3);
    list.typeCount = 3;
    OBJECT_TYPE& unit = list.types[0];
    unit.kind = 3;
    unit.actionSets[2] = std::make_unique<ACTION_SET>();
    (*unit.actionSets[2])[3].animations.emplace_back().sequenceCount = 8;
    unit.actionSlots[kSlotMove] = 3;
    list.types[1].kind = 4;
    list.types[2].kind = 2;
    // Comes last, as it builds the timing from the kind and the move animation set above. The
    // building ends without a block.
    for (OBJECT_TYPE& t : list.types) ResetObjectTypePlayerValues(t);
}

std::vector<uint8_t> StatesOf(const OBJECT_TYPE_LIST& list) {
    kl::ByteWriter out;
    WriteObjectTypeStates(out, list);
    return out.bytes();
}

TEST_F(DerivedTest, TypeStatesRoundTrip) {
    FAKE_MASKS masks;
    kl::GetSimulationHooks().getSightMask = [&](int, int r, int) { return masks.For(r); };
    OBJECT_TYPE_LIST saved;
    MakeSessionTypes(saved);
    OBJECT_TYPE& unit = saved.types[0];
    unit.active = 0;
    unit.radius.player[4] = 7;
    unit.optC6.player[4] = 200;
    // The speed was changed after the reset, so the timing of player 4 has to be worked out again:
    // 8 sequences at 200 give 4 steps in direction 2.
    ComputeMoveTiming(unit, 4);
    unit.maskCost[4] = 33;
    unit.attackRemainder[4] = 49;
    saved.types[1].forbidden[0] = 1;
    // Two different bytes, so a lost or swapped byte shows.
    saved.types[1].optC27.player[7] = 0x1234;
    saved.types[2].optC6.player[1] = 50;
    SetDefaultMoveTiming(saved.types[2], 1);
    const std::vector<uint8_t> bytes = StatesOf(saved);
    // A type takes 2 bytes and 25 per player, plus 85 per player when it has a timing block. That
    // is 882 for the unit and the projectile each and 202 for the building, 1966 in all.
    EXPECT_EQ(bytes.size(), size_t(2 + 8 * (25 + 85)) * 2 + 2 + 8 * 25);

    OBJECT_TYPE_LIST fresh;
    MakeSessionTypes(fresh);
    fresh.types[1].moveTiming = std::make_unique<MOVE_TIMING>();  // the saved building has none
    kl::ByteReader in(bytes);
    ASSERT_TRUE(ReadObjectTypeStates(in, fresh));
    EXPECT_TRUE(in.AtEnd());
    // Writing the loaded list again compares all saved fields at once.
    EXPECT_EQ(StatesOf(fresh), bytes);
    EXPECT_FALSE(fresh.types[1].moveTiming);
    EXPECT_EQ(fresh.types[0].moveTiming->steps[4][2], 4);
    // The saved list still held the mask of radius 0 for this player, because its radius changed
    // after the reset. The mask of radius 7 was therefore asked for again during loading.
    EXPECT_EQ(fresh.types[0].sightMasks[4], masks.For(7));
    EXPECT_EQ(fresh.types[0].sightMasks[3], masks.For(0));
    EXPECT_EQ(fresh.types[2].sightMasks[4], nullptr);
}

TEST_F(DerivedTest, TruncatedOrMalformedTypeStatesAreRefused) {
    OBJECT_TYPE_LIST saved;
    MakeSessionTypes(saved);
    // Marks the last record, which every cut below leaves incomplete.
    saved.types[2].radius.player[0] = 3;
    const std::vector<uint8_t> bytes = StatesOf(saved);
    // Steps of 7 make cuts at many places within a record, and one, at 882, exactly between the
    // first two.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        OBJECT_TYPE_LIST fresh;
        MakeSessionTypes(fresh);
        // An exact copy of the cut bytes, so that the sanitizer sees any read past them.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        kl::ByteReader in(part.data(), part.size());
        EXPECT_FALSE(ReadObjectTypeStates(in, fresh)) << cut;
        // Looks at the last record alone; complete records before the cut may already have been
        // applied.
        EXPECT_EQ(fresh.types[2].radius.player[0], 0) << "the cut record changes nothing";
    }
    std::vector<uint8_t> bad = bytes;
    bad[1] = 2;  // a block byte that is neither 0 nor 1
    OBJECT_TYPE_LIST fresh;
    MakeSessionTypes(fresh);
    kl::ByteReader in(bad);
    EXPECT_FALSE(ReadObjectTypeStates(in, fresh));
}

TEST(ScratchObjectType, ResetGivesTheDefaults) {
    // Each call gives the same shared object, so these changes last until the reset.
    kl::ScratchObjectType().footprintWidth = 4;
    kl::ScratchObjectType().moveTiming = std::make_unique<MOVE_TIMING>();
    kl::ResetScratchObjectType();
    EXPECT_EQ(kl::ScratchObjectType().footprintWidth, 1);
    EXPECT_FALSE(kl::ScratchObjectType().moveTiming);
    EXPECT_EQ(kl::ScratchObjectType().optC6.base, 100);
}

}  // namespace
