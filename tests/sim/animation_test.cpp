/*
 * Tests the stepping of object animations by building scripts as 16-bit words, playing them on
 * hand-made objects and checking what changed. Add appends a script to the shared word pool, Start
 * binds a type and animation id to an object, and StepAnimation or a sibling advances it by one
 * tick. Results are read from the object, its map cells, the global state word, the trace and the
 * scan handlers. The fixture replaces process-wide state such as the map list, pools, hooks, tick
 * and random state, so SetUp and TearDown must stay matched.
 */
#include "sim/animation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/error_log.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/map_grid.h"
#include "sim/footprint_scans.h"
#include "sim/game_step.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"

namespace {

// These values index types_.types and the kinds table in SetUp, so a new type needs a place before
// kTypeCount and an entry in that table at the same position.
enum : int { kUnit, kFlyer, kProjectile, kEnemy, kFire, kTypeCount };
constexpr uint16_t kStand = 1, kOther = 2, kMove = 3, kCarryStone = 4;
// Neither slot is 0, because an empty air slot of a cell reads 0 and an object in slot 0 could not
// be told from no object.
constexpr int kLauncherSlot = 1, kFlyerSlot = 2;

// A 32 x 32 map, pools, and a handful of types whose animations are built word by word.
class Animation : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running side by side from reading or
    // deleting each other's log.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("kl_animation_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SetErrorLogFolder((folder_.string() + "/").c_str());
        // The old map entry and count are kept before they are overwritten, so TearDown can hand
        // them back to whatever runs next in this process.
        saved_map_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        types_.types.resize(kTypeCount);
        types_.typeCount = kTypeCount;
        // Entry i is the kind of type i, in the order of the enum above.
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectUnit, kObjectProjectile, kObjectUnit, kObjectEffect};
        for (int i = 0; i < kTypeCount; ++i) {
            OBJECT_TYPE& t = types_.types[size_t(i)];
            t.kind = kinds[i];
            t.moveClass = 4;
            t.maxLife.Fill(100);
            t.actionSets[0] = std::make_unique<ACTION_SET>();
        }
        // Place reads move class 8 as a flyer and writes the air slot of the cell; the class 4 set
        // in the loop goes to the ground fields.
        types_.types[kFlyer].moveClass = 8;
        types_.types[kUnit].actionSlots[kSlotMove] = kMove;
        types_.types[kFlyer].actionSlots[kSlotMove] = kMove;
        CreateObjectPools();
        // This takes a copy; the reference on the next line edits the live hooks, so the copy has
        // to come first.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        // Gives the same answer for every spot and leaves the coordinates as they came, so terrain
        // and occupied cells have no influence on this answer.
        hooks.testPlacement = [](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) { return 10; };
        SetInitObjectFromType([](GAME_OBJECT& o) { o.hitPoints = o.builtPoints = o.maxHitPoints; });
        TypeParts().assign(kTypeCount, TYPE_PARTS{});
        // Nobody's sight is looked at here.
        GetObjectSightHooks().noSightOwners = [](const OBJECT_TYPE&) -> uint8_t { return 0xFF; };
        ResetAnimationServices();
        ResetAnimationTrace();
        for (auto& handler : CellScanHandlers) handler = nullptr;
        // A fixed tick and random state make each test repeatable, whatever ran before it.
        GAME_TICK = 0;
        RANDOM_STATE = 12345;
    }
    // Handlers and services are cleared first because tests install lambdas that capture their own
    // locals by reference, and those locals are gone by now.
    void TearDown() override {
        for (auto& handler : CellScanHandlers) handler = nullptr;
        ResetAnimationServices();
        SetInitObjectFromType(nullptr);
        // The live hooks point at types_, a member of this fixture that is about to be destroyed,
        // so they must be put back here. The map entry below is restored for the same reason.
        GetObjectCreationHooks() = saved_hooks_;
        GetObjectSightHooks() = OBJECT_SIGHT_HOOKS{};
        TypeParts().clear();
        FreeObjectPools();
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
        GAME_TICK = 0;
        // The log is turned away from the folder before the folder is deleted.
        SetErrorLogFolder("");
        std::filesystem::remove_all(folder_);
    }

    // One animation of one variant: frame words, frame count, end mode, loop or follow-up, next id.
    ACTION_ANIMATION& Add(int type, uint16_t id, std::vector<int16_t> words, uint16_t frames, uint8_t end_mode = 0,
                          uint16_t loop = 0, uint8_t next = kNoNext) {
        // The script is found by its start in the shared pool, so PoolCount has to be read before
        // the words are appended. The frames argument counts frames, not words: two sprite frames
        // take four words. Tests that clear the animations leave the old words in the pool, and
        // the next script simply starts behind them.
        ACTION_ANIMATION& v = (*types_.types[size_t(type)].actionSets[0])[id].animations.emplace_back();
        v.sequences = types_.PoolCount();
        v.sequenceCount = frames;
        v.animationKind = end_mode;
        v.kindValue = loop;
        v.next = next;
        types_.picturePool.insert(types_.picturePool.end(), words.begin(), words.end());
        return v;
    }
    // The type must be set before SetAnimation runs. The id is the one asked for; the sequence
    // chosen for it can belong to another id, as the carrying test shows.
    void Start(GAME_OBJECT& o, int type, uint16_t id) {
        o.type = &types_.types[size_t(type)];
        o.typeIndex = uint16_t(type);
        o.animation = id;
        SetAnimation(o);
    }
    // A live object of pool 0 standing on its cells.
    GAME_OBJECT& Place(int slot, int type, int x, int y, uint8_t owner) {
        // Fills a pool slot directly instead of going through object creation, and marks one cell
        // only. Fields not set here keep what the slot held before, which matters when a test
        // places the same slot twice.
        OBJECT_POOL& pool = *GetPool(0);
        GAME_OBJECT& o = pool[slot];
        o.inUse = 1;
        o.type = &types_.types[size_t(type)];
        o.typeIndex = uint16_t(type);
        o.owner = owner;
        o.cellX = int16_t(x);
        o.cellY = int16_t(y);
        // The count is one past the highest slot placed: slot 5 gives 6, and placing slot 3
        // afterwards leaves it at 6.
        pool.count = std::max(pool.count, slot + 1);
        MAP_CELL& cell = map_.Cell(x, y);
        if (o.type->moveClass == 8) {
            cell.air_object = uint16_t(slot);
        } else {
            cell.flags |= kCellOccupied;
            cell.amount = uint16_t(slot);
        }
        return o;
    }
    // A log that was never written gives an empty string, since a failed open puts nothing into
    // the stream.
    std::string ErrorLog() const {
        std::ifstream in(folder_ / "error.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path folder_;
    MapGrid map_{32, 32, MAP_VIEW_SETUP{}};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
};

// Frame word that is followed by one more word, the sprite number.
constexpr int16_t kSprite = 0x0080;

// The last word of a script leads to its end mode, and the loop argument means something different
// per mode: a number of plays for mode 1, an animation id for modes 2 and 3. The state word equals
// the mode, except that mode 2 leaves 5.
TEST_F(Animation, EndModesDecideTheAnswerAndTheStateWord) {
    struct CASE {
        uint8_t mode;
        uint16_t loop;
        int answer;
        int state;
        bool keeps;  // the animation is still there
    };
    const CASE cases[] = {
        {0, 0, kAnimationStopped, 0, false},     {1, 0, kAnimationRunning, 1, true},
        {1, 1, kAnimationStopped, 1, false},     {1, 3, kAnimationRunning, 1, true},
        {2, kOther, kAnimationRunning, 5, true}, {3, 9, kAnimationStopped, 3, true},
        {4, 0, kAnimationRunning, 4, true},      {7, 0, kAnimationRunning, 7, true},
    };
    // Mode 2 moves on to this animation at once, so it has to exist before the cases run.
    Add(kUnit, kOther, {kSprite, 5}, 1);
    for (const CASE& c : cases) {
        // Names the case in a failure message: mode 1 with loop 3 shows as 103.
        SCOPED_TRACE(int(c.mode) * 100 + c.loop);
        (*types_.types[kUnit].actionSets[0])[kStand].animations.clear();
        Add(kUnit, kStand, {kSprite, 7}, 1, c.mode, c.loop);
        GAME_OBJECT o;
        Start(o, kUnit, kStand);
        EXPECT_EQ(StepAnimation(o), c.answer);
        EXPECT_EQ(ANIMATION_STATE, c.state);
        EXPECT_EQ(o.animSequence != nullptr, c.keeps);
        EXPECT_EQ(o.sprite, 7);
        if (c.mode == 2) {
            EXPECT_EQ(o.animation, kOther);
        }
        // Mode 3 stops but keeps its sequence, and the id 9 waits as a follow-up instead of being
        // started.
        if (c.mode == 3) {
            EXPECT_EQ(PendingFollowUp(o), 9);
        }
        if (c.mode == 4) {
            EXPECT_EQ(o.dyingTicks, 200);
        }
        // Three plays in all: the step above was the first, the second still runs, the third stops
        // and sets the repeat counter back to 0 for the next use.
        if (c.mode == 1 && c.loop == 3) {
            EXPECT_EQ(StepAnimation(o), kAnimationRunning);
            EXPECT_EQ(StepAnimation(o), kAnimationStopped);
            EXPECT_EQ(o.repeatsDone, 0);
        }
    }
}

// The wait is the chosen bound plus one: 3 to 3 gives 4, and 2 to 6 gives 3 to 7. A high bound
// below the low one counts as the low one, so 5 to 2 gives 6. 65535 plus one would wrap to 0 in 16
// bits, hence the cap at 65535.
TEST_F(Animation, WaitsDrawOnlyBetweenDifferentBounds) {
    struct CASE {
        uint16_t low, high;
        int min_wait, max_wait;
        bool draws;
    };
    const CASE cases[] = {
        {3, 3, 4, 4, false},
        {5, 2, 6, 6, false},
        {2, 6, 3, 7, true},
        {65535, 65535, 65535, 65535, false},  // taken wide, held to the counter
        {65534, 65535, 65535, 65535, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + "-" + std::to_string(c.high));
        (*types_.types[kUnit].actionSets[0])[kStand].animations.clear();
        // The cast stores 65535 as -1 in the signed pool; the expected waits hold only if the
        // bounds are read back as unsigned.
        Add(kUnit, kStand, {0x0001, int16_t(c.low), int16_t(c.high)}, 1);
        GAME_OBJECT o;
        Start(o, kUnit, kStand);
        const uint32_t state = RANDOM_STATE, sum = RANDOM_DRAW_SUM;
        EXPECT_EQ(StepAnimation(o), kAnimationRunning);
        EXPECT_GE(o.frameWait, c.min_wait);
        EXPECT_LE(o.frameWait, c.max_wait);
        EXPECT_EQ(RANDOM_STATE != state, c.draws);
        // A draw adds the resulting wait to the sum. The case that can reach the cap is left out,
        // because there the counter may hold less than was drawn.
        if (c.draws && c.max_wait < 65535) {
            EXPECT_EQ(RANDOM_DRAW_SUM - sum, uint32_t(o.frameWait));
        }
        if (!c.draws) {
            EXPECT_EQ(RANDOM_DRAW_SUM, sum);
        }
    }
}

// The variant keeps a pointer to the pattern, so the array is static and outlives it. Even with a
// closed pattern the first step plays a frame; after that the script stays where it is while the
// object is still redrawn each tick.
TEST_F(Animation, ClosedPatternSlotKeepsTheSpriteDrawn) {
    static const uint8_t pattern[100] = {};  // no tick advances; only the first frame plays at once
    ACTION_ANIMATION& v = Add(kUnit, kStand, {kSprite, 11, kSprite, 12}, 2);
    v.ratePattern = pattern;
    int redraws = 0;
    GetAnimationServices().redraw = [&](GAME_OBJECT&) { ++redraws; };
    GAME_OBJECT o;
    Start(o, kUnit, kStand);
    EXPECT_EQ(StepAnimation(o), kAnimationRunning);
    EXPECT_EQ(o.sprite, 11);
    const int position = o.scriptPosition;
    // Drops the redraws of the first step, so the 5 below counts just the held ticks.
    redraws = 0;
    for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(StepAnimation(o), kAnimationRunning);
    EXPECT_EQ(o.sprite, 11);
    EXPECT_EQ(o.scriptPosition, position);
    EXPECT_EQ(redraws, 5);
}

// The frame count promises three frames and the strike count 40 entries, but the pool ends after
// two words. The step has to notice this and end the animation rather than read on.
TEST_F(Animation, ScriptPastItsWordsStopsAtTheEnd) {
    // A strike count of 40 entries where the store ends after the count.
    Add(kUnit, kStand, {0x0008, 40}, 3);
    GAME_OBJECT o;
    Start(o, kUnit, kStand);
    EXPECT_EQ(StepAnimation(o), kAnimationStopped);
    EXPECT_EQ(o.animSequence, nullptr);
}

// Each animation names the other as its next, so following the ids without a limit would never
// return. One step must give up, stop, and write a single log line that names the object.
TEST_F(Animation, ChainOfNextIdsIsBounded) {
    Add(kUnit, kStand, {kSprite, 1}, 1, 0, 0, uint8_t(kOther));
    Add(kUnit, kOther, {kSprite, 2}, 1, 0, 0, uint8_t(kStand));
    GAME_OBJECT o;
    o.name = String("looper");
    Start(o, kUnit, kStand);
    AnimationChainArmed(o) = 1;
    EXPECT_EQ(StepAnimation(o), kAnimationStopped);
    EXPECT_EQ(ANIMATION_STATE, 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("looper"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

// Carried kind 32 leads to the stone idle slot and from there to animation 4. The object's own id
// stays at the base, so a later SetAnimation can choose again when the load changes.
TEST_F(Animation, CarryingVariantAndFacingFallback) {
    OBJECT_TYPE& t = types_.types[kUnit];
    t.gathersResources = 1;
    t.actionSlots[kSlotIdle] = kStand;
    t.actionSlots[kSlotResourceIdle + 1] = kCarryStone;  // stone
    Add(kUnit, kStand, {kSprite, 1}, 1);
    Add(kUnit, kCarryStone, {kSprite, 2}, 1);
    GAME_OBJECT o;
    o.direction = 3;  // no table of its own: facing 0 answers
    o.carriedKind = 32;
    o.carriedAmount = 5;
    Start(o, kUnit, kStand);
    EXPECT_EQ(o.animSequence, &(*t.actionSets[0])[kCarryStone]);
    EXPECT_EQ(o.animation, kStand);
    o.carriedKind = 16;  // wood: the type has no variant, the base stays
    SetAnimation(o);
    EXPECT_EQ(o.animSequence, &(*t.actionSets[0])[kStand]);
    // Cleared first, so the check below proves that losing the animation also reports a change.
    ANIMATION_CHANGED = false;
    o.animation = 0xFFFF;
    SetAnimation(o);
    EXPECT_EQ(o.animSequence, nullptr);
    EXPECT_TRUE(ANIMATION_CHANGED);
}

// A unit of pool 0 one step into a move: 4 step frames, switch at 2.
TEST_F(Animation, CellSwitchAtHalfTheStepFrames) {
    // The script has one frame and end mode 0, which alone would stop after one step. During a
    // move the remaining step frames decide instead: steps 1 to 3 run and step 4 stops. The cell
    // changes on step 2, when the reservation turns into occupation and the old cell is released.
    Add(kUnit, kMove, {kSprite, 3}, 1);
    GAME_OBJECT& o = Place(kLauncherSlot, kUnit, 5, 5, 0);
    Start(o, kUnit, kMove);
    o.moveFramesLeft = 4;
    o.moveSwitchFrame = 2;
    o.reservedCellX = 6;
    o.reservedCellY = 5;
    map_.Cell(6, 5).flags |= kCellReserved;
    ResetAnimationTrace(&o);
    EXPECT_EQ(StepAnimation(o), kAnimationRunning);
    EXPECT_EQ(o.cellX, 5);
    EXPECT_EQ(StepAnimation(o), kAnimationRunning);
    EXPECT_EQ(o.cellX, 6);
    EXPECT_EQ(o.reservedCellX, kNoCell);
    EXPECT_FALSE(map_.Cell(5, 5).flags & kCellOccupied);
    EXPECT_TRUE(map_.Cell(6, 5).flags & kCellOccupied);
    EXPECT_FALSE(map_.Cell(6, 5).flags & kCellReserved);
    EXPECT_EQ(map_.Cell(6, 5).amount, kLauncherSlot);
    EXPECT_EQ(GetAnimationTrace().cellSwitches, 1);
    EXPECT_EQ(FormatAnimationTrace(o), "anim 3 variant 0 frame 0 wait 0 sprite 3 strikes 0 launches 0 switches 1");
    EXPECT_EQ(StepAnimation(o), kAnimationRunning);
    EXPECT_EQ(StepAnimation(o), kAnimationStopped);  // the step's frames are used up
    EXPECT_EQ(o.moveFramesDone, 4);
}

TEST_F(Animation, MoveStepFaults) {
    Add(kUnit, kMove, {kSprite, 3}, 1);
    struct CASE {
        int32_t frames;
        uint16_t reserved;
        int cell_after;
    };
    // No frames: one frame and the switch; no reserved cell: no switch.
    const CASE cases[] = {{0, 6, 6}, {2, kNoCell, 5}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.frames);
        // The round before left the object's marks on one of these cells, and they would let a
        // missing switch pass unnoticed.
        map_.Cell(5, 5) = MAP_CELL{};
        map_.Cell(6, 5) = MAP_CELL{};
        GAME_OBJECT& o = Place(kLauncherSlot, kUnit, 5, 5, 0);
        Start(o, kUnit, kMove);
        o.moveFramesLeft = c.frames;
        o.moveSwitchFrame = uint8_t(c.frames / 2);
        o.reservedCellX = o.reservedCellY = c.reserved;
        if (c.reserved != kNoCell) o.reservedCellY = 5;
        // The limit of four steps keeps a move that does not end from hanging the test.
        for (int i = 0; i < 4 && o.animSequence != nullptr; ++i) StepAnimation(o);
        EXPECT_EQ(o.cellX, c.cell_after);
        EXPECT_EQ(map_.Cell(c.cell_after, 5).amount, kLauncherSlot);
        EXPECT_TRUE(map_.Cell(c.cell_after, 5).flags & kCellOccupied);
    }
}

// With the switch at frame 1 a single step moves the flyer. The ground fields of both cells must
// come through unchanged, including object 7 below the flight.
TEST_F(Animation, FlyerStepChangesOnlyAirSlots) {
    Add(kFlyer, kMove, {kSprite, 3}, 1);
    GAME_OBJECT& o = Place(kFlyerSlot, kFlyer, 5, 5, 0);
    map_.Cell(6, 5).flags = kCellOccupied;
    map_.Cell(6, 5).amount = 7;  // a ground object under the flight
    Start(o, kFlyer, kMove);
    o.moveFramesLeft = 2;
    o.moveSwitchFrame = 1;
    o.reservedCellX = 6;
    o.reservedCellY = 5;
    StepAnimation(o);
    EXPECT_EQ(o.cellX, 6);
    EXPECT_EQ(map_.Cell(5, 5).air_object, 0);
    EXPECT_EQ(map_.Cell(6, 5).air_object, kFlyerSlot);
    EXPECT_EQ(map_.Cell(6, 5).amount, 7);
    EXPECT_EQ(map_.Cell(6, 5).flags, kCellOccupied);
    EXPECT_EQ(map_.Cell(5, 5).flags, 0);
}

// Facing 2 mirrored is 8 - 2 = 6, so the mirrored round must strike the border cells of side 6.
// The vectors are compared in order, so the cells must also come in the order ListBorderCells
// gives.
TEST_F(Animation, MirroredStrikeUsesTheMirroredSide) {
    // One strike entry: kind 3, the object's power, every target.
    Add(kUnit, kStand, {0x0008, 1, 3, 0, 0}, 1);
    std::vector<BORDER_CELL> struck;
    // Recording one pass keeps a cell from being listed twice if the handler is called for another
    // pass as well.
    CellScanHandlers[3] = [&](int32_t x, int32_t y, GAME_OBJECT&, int32_t pass) {
        if (pass == kCellPassGround) struck.push_back({x, y});
    };
    for (const uint8_t mirrored : {0, 1}) {
        SCOPED_TRACE(int(mirrored));
        struck.clear();
        GAME_OBJECT o;
        o.cellX = o.cellY = 10;
        o.direction = 2;
        o.nextMirrored = mirrored;
        Start(o, kUnit, kStand);
        StepAnimation(o);
        BORDER_CELL expected[kMaxBorderCells];
        const int n = ListBorderCells(mirrored ? 6 : 2, 10, 10, 1, 1, expected);
        EXPECT_EQ(struck, std::vector<BORDER_CELL>(expected, expected + n));
    }
}

TEST_F(Animation, RingWithMaximumOneStopsAfterTheFirstTarget) {
    // Power 10, step -1, kind 4, one target, radius 4.
    Add(kUnit, kStand, {0x0400, 10, -1, 4, 1, 4}, 1);
    int calls = 0;
    CellScanHandlers[4] = [&](int32_t, int32_t, GAME_OBJECT&, int32_t) {
        ++calls;
        // The handler itself counts its target. With a maximum of one this brings remaining to 0
        // and ends the scan, though radius 4 has more cells to offer.
        --CellScanState.remaining;
    };
    GAME_OBJECT o;
    o.cellX = o.cellY = 10;
    Start(o, kUnit, kStand);
    StepAnimation(o);
    EXPECT_EQ(calls, 1);
    // The script's power of 10 times a million, with the sign turned.
    EXPECT_EQ(CellScanState.power, -10000000);
}

// The corpses stand at x 11 and 13, one and three cells from the caster at x 10, so only the one
// in slot 3 is near enough.
TEST_F(Animation, ResurrectionRingShowsNearCorpsesToItsHandler) {
    // Power 5, no step, kind 5, every target, radius 2: rings 0 and 1, corpses within 1 cell.
    Add(kUnit, kStand, {0x0400, 5, 0, 5, 0, 2}, 1);
    types_.types[kEnemy].actionSlots[kSlotCorpseRaising] = 6;
    for (const int slot : {3, 4}) {
        GAME_OBJECT& corpse = Place(slot, kEnemy, slot == 3 ? 11 : 13, 10, 1);
        corpse.hidden = 1;
        corpse.dyingTicks = 100;
        map_.Cell(corpse.cellX, corpse.cellY) = MAP_CELL{};  // a corpse leaves its cell
    }
    std::vector<std::pair<int, int>> seen;
    // The handler finds its corpse through the cell, so the ring has to write the slot number
    // there before the call. The cell must be read during the call, since the mark is gone once
    // the step returns.
    CellScanHandlers[5] = [&](int32_t x, int32_t y, GAME_OBJECT&, int32_t pass) {
        const MAP_CELL& c = map_.Cell(x, y);
        if (pass == kCellPassGround && (c.flags & kCellOccupied)) seen.push_back({x, c.amount});
    };
    GAME_OBJECT o;
    o.cellX = o.cellY = 10;
    Start(o, kUnit, kStand);
    StepAnimation(o);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{11, 3}}));
    EXPECT_FALSE(map_.Cell(11, 10).flags & kCellOccupied);  // the mark went again
}

// A launcher with three no-repeat automatic entries and two enemies in range.
TEST_F(Animation, NoRepeatLaunchesNeverPickTwiceAndThenDeactivate) {
    // Word 3 is the projectile type and word 4 the flags. The 4 in front comes back as flightX and
    // the 6 at the end as the low bits of command.y. Three such entries after the launch word and
    // its count make 29 words.
    const int16_t entry[9] = {0, 4, 0, kProjectile, kLaunchNoRepeat, 0, 0, 1, 6};
    std::vector<int16_t> words = {0x0020, 3};
    for (int i = 0; i < 3; ++i) words.insert(words.end(), entry, entry + 9);
    Add(kUnit, kStand, words, 1);
    GAME_OBJECT& launcher = Place(kLauncherSlot, kUnit, 10, 10, 0);
    launcher.mirrored = launcher.nextMirrored = 1;
    GAME_OBJECT& a = Place(3, kEnemy, 12, 10, 1);
    GAME_OBJECT& b = Place(4, kEnemy, 10, 14, 1);
    Place(5, kEnemy, 25, 25, 1);  // out of range
    Start(launcher, kUnit, kStand);
    std::vector<GAME_OBJECT*> made;
    GetAnimationServices().redraw = [](GAME_OBJECT&) {};
    StepAnimation(launcher);
    OBJECT_POOL& projectiles = *GetPool(1);
    for (int slot = 0; slot < projectiles.count; ++slot) made.push_back(&projectiles[slot]);
    ASSERT_EQ(made.size(), 3u);
    std::set<GAME_OBJECT*> targets;
    // Which enemy is picked first depends on the random draw, so the targets are gathered in a
    // set: two launches filling it with both enemies proves that none was picked twice.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(made[size_t(i)]->inUse);
        EXPECT_EQ(made[size_t(i)]->flightX, -4);  // mirrored: dx negated
        EXPECT_EQ(made[size_t(i)]->command.y, 6 | 0x8000);
        targets.insert(made[size_t(i)]->command.target);
    }
    EXPECT_EQ(targets, (std::set<GAME_OBJECT*>{&a, &b}));
    EXPECT_FALSE(made[2]->inUse);
    // The third launch found no enemy left and its projectile was switched off, yet it still
    // counts and keeps its slot in the pool.
    EXPECT_EQ(GetAnimationTrace().launches, 3);
}

// The projectile is made first and switched off when no target turns up. Nothing may be drawn for
// an empty list, since an extra draw would shift the random results that follow.
TEST_F(Animation, AutomaticLaunchWithoutCandidatesDeactivatesWithoutDrawing) {
    const int16_t entry[9] = {0, 0, 0, kProjectile, 0, 0, 0, 1, 3};  // repeats allowed
    std::vector<int16_t> words = {0x0020, 1};
    words.insert(words.end(), entry, entry + 9);
    Add(kUnit, kStand, words, 1);
    GAME_OBJECT& launcher = Place(kLauncherSlot, kUnit, 10, 10, 0);
    Place(3, kEnemy, 20, 20, 1);  // out of range
    Start(launcher, kUnit, kStand);
    const uint32_t state = RANDOM_STATE, sum = RANDOM_DRAW_SUM;
    StepAnimation(launcher);
    OBJECT_POOL& projectiles = *GetPool(1);
    ASSERT_EQ(projectiles.count, 1);
    EXPECT_FALSE(projectiles[0].inUse);
    EXPECT_EQ(projectiles[0].command.target, nullptr);
    EXPECT_EQ(RANDOM_STATE, state);
    EXPECT_EQ(RANDOM_DRAW_SUM, sum);
}

// The top bit of the amount marks the burning tree and the lower 15 bits hold what is left of it,
// here 3.
TEST_F(Animation, TreeFireBurnsDownEveryFourthTickAndGoesOut) {
    MAP_CELL& cell = map_.Cell(3, 3);
    cell.amount = 0x8000 | 3;
    // The check for more than 0 protects the burning bit: lowering 0x8000 by one would give
    // 0x7FFF. Lowering remaining tells the scan that a target was hit.
    CellScanHandlers[9] = [&](int32_t x, int32_t y, GAME_OBJECT&, int32_t pass) {
        if (pass != kCellPassGround) return;
        MAP_CELL& c = map_.Cell(x, y);
        if ((c.amount & 0x7FFF) > 0) --c.amount;
        --CellScanState.remaining;
    };
    GetAnimationServices().fireTick = [] { return GAME_TICK % 4 == 0; };
    types_.types[kFire].destructionFireAction = 20;
    // Both stage sizes must burn down alike; with size 0 the fire also has to end up on the type's
    // destruction action, 20.
    for (const double stage_size : {1.0, 0.0}) {
        SCOPED_TRACE(stage_size);
        cell.amount = 0x8000 | 3;
        GAME_OBJECT fire;
        fire.inUse = 1;
        fire.type = &types_.types[kFire];
        fire.cellX = fire.cellY = 3;
        fire.flightDX = stage_size;
        std::vector<int> amounts;
        // The global tick is the loop variable because the fireTick service reads it. Burning on
        // ticks 0, 4 and 8 gives 2, 1 and 0, and the fire goes out on tick 8, so nine amounts are
        // recorded.
        for (GAME_TICK = 0; GAME_TICK < 16 && fire.inUse; ++GAME_TICK) {
            TickCellFire(fire);
            amounts.push_back(cell.amount & 0x7FFF);
        }
        EXPECT_EQ(amounts, (std::vector<int>{2, 2, 2, 2, 1, 1, 1, 1, 0}));
        EXPECT_FALSE(fire.inUse);
        EXPECT_EQ(cell.amount, 0);  // the burning bit went with the fire
        EXPECT_EQ(fire.effectValue, 1);
        if (stage_size == 0.0) {
            EXPECT_EQ(fire.animation, 20);
        }
    }
}

// The goal is 0 without camouflage, 5 when camouflaged and unseen, and 2 when camouflaged but
// seen. Starting at 1, the first tick goes to 2 or 0 and the eighth takes the next step.
TEST_F(Animation, TransparencyStepsTowardItsGoal) {
    struct CASE {
        uint8_t camouflaged;
        bool seen;
        int goal;
    };
    const CASE cases[] = {{0, false, 0}, {1, false, 5}, {1, true, 2}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.goal);
        // A single player who sees the object, here number 3, is enough to lower the goal to 2.
        GetAnimationServices().seenBySharedView = [&](int p, const GAME_OBJECT&) { return c.seen && p == 3; };
        GAME_OBJECT o;
        o.type = &types_.types[kUnit];
        o.invisibleMode = c.camouflaged;
        o.transparency = 1;
        std::vector<int> levels;
        for (int tick = 0; tick < 15; ++tick) {
            StepTransparency(o, true);
            levels.push_back(o.transparency);
        }
        // One step, then six ticks of countdown before the next.
        const int first = c.goal > 1 ? 2 : 0;
        EXPECT_EQ(levels[0], first);
        EXPECT_EQ(levels[6], first);
        // The level does not pass its goal: goal 5 goes on to 3, goal 2 stays at 2 and goal 0
        // stays at 0.
        EXPECT_EQ(levels[7], std::min(first + 1, c.goal));
    }
}

}  // namespace
