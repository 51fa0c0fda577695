/*
 * Checks what a scan does to one map cell: which targets it accepts, and how blows, building,
 * healing, gathering and delivery change objects, stocks and the landscape. A test places objects
 * or landscape by hand, then Scan fills the shared scan state and applies the kind's handler with
 * one common striker. An object struck once carries a mark in hitLinks[1] that blocks further
 * effects until it is cleared, so tests clear it to stand for a new tick. The remaining count
 * falls by one for each target a counting handler takes. Map, pools, players, hooks and handlers
 * are globals that the fixture sets up and puts back.
 */
#include "sim/cell_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/animation.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/player_state.h"
#include "sim/session.h"

namespace {

// The numbers have meaning only through the describe_sprite hook below, which gives each sprite
// its landscape class.
constexpr uint16_t kTreeSprite = 40;
constexpr uint16_t kStoneSprite = 41;
constexpr uint16_t kPlacedSprite = 42;
constexpr uint16_t kClassFourSprite = 43;

// Each value is an index into CellScanHandlers and CellScanCommands, so the numbers must match
// those tables. Kinds without a name here are written as plain numbers in the tests.
enum Kind : int32_t {
    kBlow = 0,
    kMagicBlow = 1,
    kGiveMagic = 2,
    kBuild = 3,
    kHeal = 4,
    kResurrection = 5,
    kGatherTrees = 9,
    kGatherStones = 10,
    kDeliver = 13,
};

// A 16 x 16 map of layer 0, pool 0 with objects placed by hand, players 0 and 1 allied, 2 not.
class CellEffects : public ::testing::Test {
protected:
    // Saves the globals it replaces, then builds the world in order: map and pools first, then
    // players, hooks and handlers, and last the striker and the scan state.
    CellEffects() : map_(16, 16) {
        saved_map_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        saved_local_ = LOCAL_PLAYER;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        LOCAL_PLAYER = 7;
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        CreateObjectPools(true);
        pool_ = GetPool(kPoolMain);
        // Slot 0 counts as used from the start, and Place raises the count as it fills higher
        // slots. Expected results can therefore use 0 for "no object".
        pool_->count = 1;
        for (PLAYER_STATE& p : PLAYERS) {
            p.wood = p.stone = p.minerals = p.energy = 0;
            p.results.fill(0);
            p.allied.fill(0);
        }
        // Alliance is stored per side, so both directions are set.
        PLAYERS[0].allied[1] = PLAYERS[1].allied[0] = 1;
        for (int32_t r = 0; r < 16; ++r)
            for (int32_t c = 0; c < 16; ++c) map_.Cell(r, c).flags = kCellWalkable;
        // Target code 8 accepts class 0x10, code 16 accepts 0x20 and code 64 accepts 0x40. Class
        // 0x70, given to any other sprite, matches none of the codes tried.
        GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE info;
            info.rows = info.columns = 1;
            info.kind = sprite == kTreeSprite    ? 0x10
                        : sprite == kStoneSprite ? 0x20
                        : sprite == kClassFourSprite ? 0x40
                                                     : 0x70;
            return info;
        };
        ResetCellEffectServices();
        // A constant stage keeps gathering from changing sprites unless a test installs its own
        // rule.
        GetCellEffectServices().resourceStage = [](int, int) { return 0; };
        InstallCellEffects();

        unit_type_.kind = kObjectUnit;
        unit_type_.side = 1;
        building_type_.kind = kObjectBuilding;
        // The striker is a member of the fixture, not a pool object, and no cell refers to it, so
        // a scan cannot find it as a target.
        striker_.type = &unit_type_;
        striker_.inUse = 1;
        striker_.owner = 0;
        striker_.cellX = striker_.cellY = 1;
        CellScanState = CELL_SCAN_STATE{};
        CellScanState.remaining = 100;
    }
    // Handlers and hooks may hold lambdas that refer to a finished test's locals, and
    // CellFoundObject may point into a pool, so all are cleared here.
    ~CellEffects() override {
        for (auto& handler : CellScanHandlers) handler = nullptr;
        ResetCellEffectServices();
        ResetCellQueryHooks();
        CellScanState = CELL_SCAN_STATE{};
        CellFoundObject = nullptr;
        FreeObjectPools();
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
        LOCAL_PLAYER = saved_local_;
        for (PLAYER_STATE& p : PLAYERS) p.allied.fill(0);
    }

    // A live pool-0 object at the slot, standing on its footprint cells (ground) or above them.
    GAME_OBJECT& Place(int32_t slot, const OBJECT_TYPE& type, uint8_t owner, int32_t x, int32_t y, int32_t cells = 1,
                       bool air = false) {
        // Sets only the fields listed here. A slot used twice in one test keeps the rest, such as
        // its hit mark and sight, unless the test resets them.
        GAME_OBJECT& o = (*pool_)[slot];
        o.type = &type;
        o.inUse = 1;
        o.owner = owner;
        o.cellX = static_cast<int16_t>(x);
        o.cellY = static_cast<int16_t>(y);
        o.maxHitPoints = o.hitPoints = o.builtPoints = 100;
        // A cell naming a slot at or past the used count is ignored, so the count has to cover
        // this slot.
        if (pool_->count <= slot) pool_->count = slot + 1;
        // The footprint runs along y, and every cell holds the same slot number: three cells from
        // (5, 5) end at (5, 7).
        for (int32_t i = 0; i < cells; ++i) {
            MAP_CELL& cell = map_.Cell(x, y + i);
            if (air) {
                cell.air_object = static_cast<uint16_t>(slot);
            } else {
                cell.flags = kCellOccupied;
                // The same field holds a slot number on an occupied cell and a resource amount on
                // a landscape cell; the flags tell which.
                cell.amount = static_cast<uint16_t>(slot);
            }
        }
        return o;
    }
    void PutLandscape(int32_t x, int32_t y, uint16_t sprite, uint16_t amount) {
        MAP_CELL& cell = map_.Cell(x, y);
        cell.object_sprite = sprite;
        cell.amount = amount;
        // Clearing the flags matters, because a walkable cell is no landscape target whatever its
        // sprite.
        cell.flags = 0;
    }
    // Applies one kind to one cell. The remaining count and the hit marks carry over between
    // calls, so several scans in a row act as one tick.
    void Scan(int32_t kind, int32_t x, int32_t y, int32_t power = 0, int32_t slot_mode = 1) {
        CellScanState.kind = kind;
        CellScanState.power = power;
        CellScanState.slotMode = slot_mode;
        ApplyCellScanAt(x, y, striker_);
    }

    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    int32_t saved_local_ = 0;
    OBJECT_POOL* pool_ = nullptr;
    OBJECT_TYPE unit_type_, building_type_;
    GAME_OBJECT striker_;
};

TEST_F(CellEffects, TargetTestCodes) {
    Place(2, unit_type_, 1, 3, 3);                                // an ally
    Place(3, unit_type_, 2, 3, 4);                                // an enemy
    Place(4, unit_type_, 2, 3, 5).hidden = 1;                     // a corpse
    GAME_OBJECT& carrier = Place(5, unit_type_, 0, 6, 6);
    Place(6, unit_type_, 2, 3, 6).parent = &carrier;              // carried
    // Stored in the cell's air entry, so only pass 1 finds it; pass 0 looks at the ground.
    Place(7, unit_type_, 2, 3, 7, 1, true);                       // an enemy flyer
    Place(8, unit_type_, 2, 3, 8).hitLinks[1] = &striker_;        // struck already this tick
    map_.Cell(3, 9).flags = kCellOccupied;                        // a number beyond the used count
    map_.Cell(3, 9).amount = 900;
    Place(9, unit_type_, 2, 3, 10).inUse = 0;                     // a free slot
    PutLandscape(4, 1, kTreeSprite, 100);
    PutLandscape(4, 2, kStoneSprite, 100);
    PutLandscape(4, 3, kPlacedSprite, 100);
    PutLandscape(4, 4, kClassFourSprite, 100);
    PutLandscape(4, 5, kTreeSprite, 100);
    map_.Cell(4, 5).flags = kCellWalkable;  // a walkable cell is no landscape target

    struct Case {
        int32_t x, y, code, pass;
        bool valid;
        int32_t found;  // slot, 0 none
    };
    // Object codes test alliance, corpse state and layer; landscape codes combine as bits, so 8 |
    // 16 accepts a stone. A landscape code does not accept the flyer, and (-1, 40) lies outside
    // the map and must be refused. A landscape hit is valid but finds no object.
    const std::vector<Case> cases = {
        {3, 3, kTargetAny, 0, true, 2},     {3, 3, kTargetAllied, 0, true, 2},
        {3, 3, kTargetHostile, 0, false, 0}, {3, 4, kTargetHostile, 0, true, 3},
        {3, 4, kTargetAllied, 0, false, 0}, {3, 5, kTargetAny, 0, false, 0},
        {3, 5, kTargetCorpse, 0, true, 4},  {3, 4, kTargetCorpse, 0, false, 0},
        {3, 6, kTargetAny, 0, false, 0},    {3, 7, kTargetHostile, 1, true, 7},
        {3, 7, kTargetHostile, 0, false, 0}, {3, 7, 8, 1, false, 0},
        {3, 8, kTargetAny, 0, false, 0},    {3, 9, kTargetAny, 0, false, 0},
        {3, 10, kTargetAny, 0, false, 0},   {0, 0, kTargetAny, 0, false, 0},
        {-1, 40, kTargetAny, 0, false, 0},  {4, 1, 8, 0, true, 0},
        {4, 1, 16, 0, false, 0},            {4, 2, 16, 0, true, 0},
        {4, 2, 8 | 16, 0, true, 0},         {4, 3, 8 | 16 | 32 | 64, 0, false, 0},
        {4, 4, 64, 0, true, 0},             {4, 5, 8, 0, false, 0},
        {4, 6, 8, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Starts from a wrong pointer, so a refused or landscape target passes only if the test
        // function clears it.
        CellFoundObject = &striker_;
        EXPECT_EQ(CellTargetTest(c.x, c.y, striker_, c.code, c.pass), c.valid)
            << c.x << "," << c.y << " code " << c.code << " pass " << c.pass;
        EXPECT_EQ(CellFoundObject, c.found != 0 ? &(*pool_)[c.found] : nullptr) << c.x << "," << c.y;
    }
}

TEST_F(CellEffects, ThreeCellBuildingIsRepairedOnceATick) {
    building_type_.costWood = 0;
    GAME_OBJECT& hut = Place(2, building_type_, 0, 5, 5, 3);
    hut.hitPoints = 50;
    CellScanState.remaining = 10;
    // All three cells lead to the same hut. The first scan repairs it, 50 + 10 = 60, and marks it;
    // the other two see the mark, so only one target is counted.
    for (int32_t y = 5; y < 8; ++y) Scan(kBuild, 5, y, 10);
    EXPECT_EQ(hut.hitPoints, 60);
    EXPECT_EQ(CellScanState.remaining, 9);
    EXPECT_EQ(hut.hitLinks[1], &striker_);
    hut.hitLinks[1] = nullptr;  // the building's own tick
    for (int32_t y = 5; y < 8; ++y) Scan(kBuild, 5, y, 10);
    EXPECT_EQ(hut.hitPoints, 70);
}

TEST_F(CellEffects, RepairThatCannotBePaidDoesNothing) {
    building_type_.costWood = 50;
    GAME_OBJECT& hut = Place(2, building_type_, 0, 5, 5);
    hut.hitPoints = 50;
    // Player 0 has no wood, so neither the hit points nor the remaining count may move.
    Scan(kBuild, 5, 5, 10);
    EXPECT_EQ(hut.hitPoints, 50);
    EXPECT_EQ(CellScanState.remaining, 100);
    PLAYERS[0].wood = 100;
    // Clears any mark, so the second scan is judged on payment alone.
    hut.hitLinks[1] = nullptr;
    Scan(kBuild, 5, 5, 10);
    EXPECT_EQ(hut.hitPoints, 60);
    EXPECT_LT(PLAYERS[0].wood, 100);
}

TEST_F(CellEffects, PowerlessBuildAmountIsTimeHalvedOverTheSteps) {
    // Half of 200 is 100, and 100 over 4 steps is 25. Integer division turns 7 over 2 steps into
    // 1.
    EXPECT_EQ(PowerlessBuildAmount(200, 4), 25);
    EXPECT_EQ(PowerlessBuildAmount(200, 0), 100);  // no step count divides by one
    EXPECT_EQ(PowerlessBuildAmount(7, 2), 1);
    // Through the handler: a build time (the type's hit points) of 200 with one step.
    building_type_.maxLife.base = 200;
    building_type_.constructionFrames = 0;  // counts as one stage
    GAME_OBJECT& hut = Place(2, building_type_, 0, 5, 5);
    // Lifts the limit of 100 that Place sets; otherwise it would hide the full step of 200 / 2 / 1
    // = 100 on top of the starting 1.
    hut.maxHitPoints = 500;
    hut.builtPoints = hut.hitPoints = 1;
    Scan(kBuild, 5, 5, 0);
    EXPECT_EQ(hut.builtPoints, 101);
    EXPECT_EQ(hut.hitPoints, 101);
}

TEST_F(CellEffects, CompletionAddsSightOnlyForStagedConstructions) {
    struct Case {
        uint8_t stages;
        uint8_t owner;
        bool sight;
    };
    // A building with a single stage adds no sight on completion, and neither does one owned by
    // the neutral side.
    for (const Case& c : {Case{1, 0, false}, Case{3, 0, true}, Case{3, kNeutralOwner, false}}) {
        building_type_.constructionFrames = c.stages;
        striker_.owner = c.owner;  // the neutral side builds its own
        GAME_OBJECT& hut = Place(2, building_type_, c.owner, 5, 5);
        // All cases share slot 2, so the sight and the mark left by the case before must go first.
        hut.sight = OBJECT_SIGHT{};
        hut.hitLinks[1] = nullptr;
        hut.builtPoints = hut.hitPoints = 90;
        // 90 + 20 is cut to the maximum of 100, which completes the building.
        Scan(kBuild, 5, 5, 20);
        EXPECT_EQ(hut.builtPoints, 100) << int{c.stages};
        EXPECT_EQ(hut.hitPoints, 100);
        EXPECT_EQ(hut.sight.applied != 0, c.sight) << int{c.stages} << " owner " << int{c.owner};
        // Takes the sight back through its own record, before the next case overwrites that
        // record.
        RemoveObjectSight(hut);
    }
}

TEST_F(CellEffects, ConstructionStagesStampTheirSpritesInsideTheTable) {
    building_type_.constructionFrames = 3;
    building_type_.firstProductionFrame = 30;  // stages show sprites 30, 29, 28
    std::vector<int32_t> table = {29, 28};     // sprite 30 is missing
    // The lambda reads the table by reference, so later changes to the table change its answer.
    GetCellEffectServices().spriteExists = [&table](int32_t sprite) {
        return std::find(table.begin(), table.end(), sprite) != table.end();
    };
    GAME_OBJECT& hut = Place(2, building_type_, 0, 5, 5);
    hut.builtPoints = hut.hitPoints = 1;
    // Step 50: stage = built / 51.
    Scan(kBuild, 5, 5, 49);  // 50: still stage 0
    EXPECT_EQ(map_.Cell(5, 5).object_sprite, kNoSprite);
    hut.hitLinks[1] = nullptr;
    // 60 / 51 is 1, and 30 - 1 gives sprite 29.
    Scan(kBuild, 5, 5, 10);  // 60: stage 1
    EXPECT_EQ(map_.Cell(5, 5).object_sprite, 29);
    hut.hitLinks[1] = nullptr;
    table = {29};
    Scan(kBuild, 5, 5, 100);  // complete: stage 2, sprite 28 now outside the table
    EXPECT_EQ(hut.builtPoints, 100);
    // A missing sprite leaves the last one standing instead of clearing the cell.
    EXPECT_EQ(map_.Cell(5, 5).object_sprite, 29);
}

TEST_F(CellEffects, HealingPaysHalfTheMissingHitPointsFromTheRootStock) {
    GAME_OBJECT root;
    root.inUse = 1;
    // The healing stock is read from this field of the striker's root, not from the striker
    // itself.
    root.invisibility = 10;
    striker_.root = &root;
    GAME_OBJECT& patient = Place(2, unit_type_, 1, 5, 5);
    patient.hitPoints = 95;
    Scan(kHeal, 5, 5);
    EXPECT_EQ(patient.hitPoints, 100);
    // Five missing hit points cost 3, half of them rounded up, so 10 becomes 7.
    EXPECT_EQ(root.invisibility, 7);
    EXPECT_EQ(CellScanState.remaining, 99);

    root.invisibility = 0;
    patient.hitPoints = 95;
    patient.hitLinks[1] = nullptr;
    Scan(kHeal, 5, 5);
    EXPECT_EQ(patient.hitPoints, 95);
    EXPECT_EQ(CellScanState.remaining, 98);  // an empty stock still counts a target
    // The root is a local that ends with this test, while the striker lives on in the fixture.
    striker_.root = nullptr;
}

TEST_F(CellEffects, GiveMagicCostsTheStrikerTwiceTheAmount) {
    unit_type_.hasMagic = 1;
    unit_type_.maxMagic.Fill(10);
    striker_.magic = 20;
    GAME_OBJECT& mage = Place(2, unit_type_, 0, 5, 5);
    mage.magic = 8;
    // 8 + 3 is cut to 10, but the striker pays for the whole 3: 20 - 6 = 14.
    Scan(kGiveMagic, 5, 5);  // power 0 gives 3, capped at the capacity
    EXPECT_EQ(mage.magic, 10);
    EXPECT_EQ(striker_.magic, 14);
    EXPECT_EQ(CellScanState.remaining, 99);
    // Without the mark, only the full store of magic can be the reason for the refusal.
    mage.hitLinks[1] = nullptr;
    Scan(kGiveMagic, 5, 5);  // full: no target
    EXPECT_EQ(CellScanState.remaining, 99);
}

TEST_F(CellEffects, GathererTakesItsDefaultAndATreeRunsDry) {
    struct Case {
        uint8_t side;
        int32_t power;
        uint16_t left;
        int32_t carried;
        bool removed;
    };
    // With power 0 the side decides: 3 for side 2 and 2 for side 1. A cell with less gives what it
    // has, and one that reaches zero loses its sprite. The load of 300 leaves 700 of 1000.
    const std::vector<Case> cases = {
        {2, 0, 50, 3, false},  // Karvon
        {1, 0, 50, 2, false},
        {2, 0, 2, 2, true},    // only two left
        {1, 300, 1000, 300, false},  // more than a byte holds
    };
    for (const Case& c : cases) {
        unit_type_.side = c.side;
        striker_.carriedAmount = 0;
        // The top bit marks a burning cell and the lower 15 bits hold the amount, so the
        // subtraction must not touch that bit.
        PutLandscape(6, 6, kTreeSprite, static_cast<uint16_t>(c.left | 0x8000));
        Scan(kGatherTrees, 6, 6, c.power);
        EXPECT_EQ(striker_.carriedAmount, c.carried) << int{c.side} << " " << c.power;
        EXPECT_EQ(map_.Cell(6, 6).object_sprite == kNoSprite, c.removed);
        EXPECT_EQ(map_.Cell(6, 6).amount & 0x7FFF, c.left - c.carried);
        EXPECT_EQ(map_.Cell(6, 6).amount & 0x8000, 0x8000);  // the burning bit stays
    }
    // The wrong class is no target.
    PutLandscape(7, 7, kStoneSprite, 50);
    striker_.carriedAmount = 0;
    Scan(kGatherTrees, 7, 7);
    EXPECT_EQ(striker_.carriedAmount, 0);
    // The side is still 1 from the last case, so the default load is 2.
    Scan(kGatherStones, 7, 7);
    EXPECT_EQ(striker_.carriedAmount, 2);
}

TEST_F(CellEffects, NeutralGathererCarriesNothingAndAStageChangeRestampsTheSprite) {
    // The stage changes when the amount falls to 40 or less: 42 - 5 = 37 goes from stage 0 to 1,
    // one step, and the service then supplies the new sprite.
    GetCellEffectServices().resourceStage = [](int amount, int) { return amount > 40 ? 0 : 1; };
    GetCellEffectServices().stageSprite = [](int32_t sprite, int steps) {
        return sprite == kStoneSprite && steps == 1 ? int32_t{kClassFourSprite} : -1;
    };
    striker_.owner = kNeutralOwner;
    PutLandscape(6, 6, kStoneSprite, 42);
    Scan(kGatherStones, 6, 6, 5);
    // The cell loses its 5 all the same; only the neutral gatherer's load stays empty.
    EXPECT_EQ(striker_.carriedAmount, 0);
    EXPECT_EQ(map_.Cell(6, 6).object_sprite, kClassFourSprite);
    EXPECT_EQ(map_.Cell(6, 6).amount, 37);
}

TEST_F(CellEffects, BurningTreeLeavingItsFirstStageLosesItsOldFire) {
    // 402 - 3 = 399 crosses the limit of 400. The stage has to be judged without the burning bit,
    // as 0x8000 | 399 taken whole would still be above 400 and no change would be seen.
    GetCellEffectServices().resourceStage = [](int amount, int) { return amount > 400 ? 0 : 1; };
    GetCellEffectServices().stageSprite = [](int32_t, int) { return int32_t{kTreeSprite}; };
    OBJECT_POOL* fires = GetPool(kPoolProjectiles);
    fires->count = 2;
    GAME_OBJECT& fire = (*fires)[1];
    fire.inUse = 1;
    fire.effectMode = 2;
    fire.cellX = fire.cellY = 6;
    // A second fire on another cell shows that removal goes by position and does not clear the
    // whole pool.
    GAME_OBJECT& other = (*fires)[0];
    other.inUse = 1;
    other.effectMode = 2;
    other.cellX = other.cellY = 7;
    PutLandscape(6, 6, kTreeSprite, 0x8000 | 402);
    Scan(kGatherTrees, 6, 6, 3);
    EXPECT_FALSE(fire.inUse);
    EXPECT_TRUE(other.inUse);
    EXPECT_EQ(map_.Cell(6, 6).amount, 0x8000 | 399);
}

TEST_F(CellEffects, ComputerGathererMarksItsSlotExhausted) {
    std::vector<GAME_OBJECT*> exhausted;
    GetCellEffectServices().isComputerPlayer = [](int player) { return player == 0; };
    GetCellEffectServices().resourceExhausted = [&exhausted](GAME_OBJECT& root) { exhausted.push_back(&root); };
    striker_.aiGroup = 4;
    // One unit is less than the default load of 2, so a single scan empties the tree.
    PutLandscape(6, 6, kTreeSprite, 1);
    Scan(kGatherTrees, 6, 6);
    // The striker rides nothing, so it is handed over as its own root.
    EXPECT_EQ(exhausted, std::vector<GAME_OBJECT*>{&striker_});
}

TEST_F(CellEffects, DeliveryCreditsStockAndTotalAndEmptiesTheCarrier) {
    // This bit makes the building accept the delivery; the plain building further down has the
    // same kind and owner but not the bit, and takes nothing.
    building_type_.specialBits = 1;
    Place(2, building_type_, 0, 8, 8);
    std::vector<int32_t> pending;
    GetCellEffectServices().reducePendingDelivery = [&pending](GAME_OBJECT&, int32_t amount) {
        pending.push_back(amount);
    };
    striker_.carriedKind = 16;
    striker_.carriedAmount = 8;
    PLAYERS[0].wood = 5;
    Scan(kDeliver, 8, 8);
    EXPECT_EQ(PLAYERS[0].wood, 13);
    // The total counts deliveries only, so it is 8, while the stock is 5 + 8 = 13.
    EXPECT_EQ(PLAYERS[0].results[0], 8);
    EXPECT_EQ(striker_.carriedAmount, 0);
    // The service must get the amount that was carried, so it has to be read before the carrier is
    // emptied.
    EXPECT_EQ(pending, std::vector<int32_t>{8});
    EXPECT_EQ(CellScanState.remaining, 99);

    // An ally's store and a building that stores nothing take no delivery.
    Place(3, building_type_, 1, 8, 9);
    OBJECT_TYPE plain;
    plain.kind = kObjectBuilding;
    Place(4, plain, 0, 8, 10);
    striker_.carriedKind = 32;
    striker_.carriedAmount = 6;
    Scan(kDeliver, 8, 9);
    Scan(kDeliver, 8, 10);
    // A refused delivery keeps the load with the carrier, so nothing is lost on the way.
    EXPECT_EQ(striker_.carriedAmount, 6);
    EXPECT_EQ(PLAYERS[0].stone, 0);
}

TEST_F(CellEffects, BlowsAndSpellsGoToTheirServices) {
    std::vector<std::string> calls;
    GetCellEffectServices().resolveHit = [&calls](GAME_OBJECT&, GAME_OBJECT&, bool magic) {
        calls.push_back(magic ? "magic blow" : "blow");
    };
    GetCellEffectServices().spellEffect = [&calls](int kind, int32_t, int32_t, GAME_OBJECT&, int32_t pass) {
        calls.push_back("spell " + std::to_string(kind) + " pass " + std::to_string(pass));
    };
    GAME_OBJECT& enemy = Place(2, unit_type_, 2, 5, 5);
    Scan(kBlow, 5, 5);
    // Clears the mark of the first blow so that the magic blow can land; the plain blow after it
    // meets the new mark.
    enemy.hitLinks[1] = nullptr;
    Scan(kMagicBlow, 5, 5);
    Scan(kBlow, 5, 5);  // struck already: no second blow this tick
    Scan(kResurrection, 5, 5);
    // Slot mode 2 reaches the service as pass 1, just as mode 1 reaches it as pass 0.
    Scan(21, 5, 5, 0, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"blow", "magic blow", "spell 5 pass 0", "spell 21 pass 1"}));
    // Only the two blows that landed count. The spells go to their service without lowering the
    // count.
    EXPECT_EQ(CellScanState.remaining, 98);
}

TEST_F(CellEffects, KindsWithoutAHandlerDoNothing) {
    std::vector<int> spells;
    GetCellEffectServices().spellEffect = [&spells](int kind, int32_t, int32_t, GAME_OBJECT&, int32_t) {
        spells.push_back(kind);
    };
    GAME_OBJECT& ally = Place(2, unit_type_, 0, 5, 5);
    // A damaged unit of the striker's own side would show any healing done by mistake.
    ally.hitPoints = 10;
    for (int kind : {6, 7, 8})
        EXPECT_FALSE(CellScanHandlers[kind]) << kind;
    for (int kind = kCellEffectKinds; kind < kCellScanHandlerCount; ++kind)
        EXPECT_FALSE(CellScanHandlers[kind]) << kind;
    for (int kind : {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
        EXPECT_TRUE(CellScanHandlers[kind]) << kind;
    // Covers gaps inside the table as well as numbers outside it; -1 would read before its start,
    // so the range has to be tested before the lookup.
    for (int kind : {6, 7, 8, 22, 31, 32, 1000, -1}) Scan(kind, 5, 5, 0, 3);
    EXPECT_EQ(CellScanState.remaining, 100);
    EXPECT_EQ(ally.hitPoints, 10);
    EXPECT_TRUE(spells.empty());
}

TEST_F(CellEffects, CommandsFollowTheKinds) {
    // Indexed by kind, with 0 at 6, 7 and 8, the kinds that have no handler. A new kind needs its
    // entry here, since the language fills missing entries with 0.
    const uint8_t expected[kCellEffectKinds] = {4, 4, 6, 7, 12, 46, 0, 0, 0, 8, 8, 8, 8, 14, 42, 43, 44, 45, 47, 48, 49, 50};
    for (int kind = 0; kind < kCellEffectKinds; ++kind) EXPECT_EQ(CellScanCommands[kind], expected[kind]) << kind;
}

}  // namespace
