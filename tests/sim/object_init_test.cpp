/*
 * Checks how a pool slot becomes a game object of a given type, how it turns into another type in
 * place, and how height, idle timers, facing, route and screen anchor are derived. The fixture
 * owns a small type table and sets the globals that the initialisation reads. Fresh takes a slot
 * uninitialised and then calls InitObjectFromType itself; Recreate repeats that call on the same
 * slot with the previous type in the context. A second fixture adds a map with fog for visibility,
 * attack alerts, effects on targets and the release of AI commands.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/handler_tables.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "map/unit_route.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"

namespace {

// The values index types_.types and the fixture's kinds and life arrays, so a new entry needs a
// value at the same position in both. kTypeCount sizes them and has to stay last.
enum TestType : uint16_t {
    kUnit100,
    kUnit300,
    kUnitNoLife,
    kStagedBuilding,
    kOneStageBuilding,
    kProjectileType,
    kEffectType,
    kWideUnit,
    kWalker,
    kTypeCount
};

// Put into the creation slot of each test type, so a test can tell an animation set by the
// placement from the 9 it wrote itself or from a plain 0.
constexpr int16_t kInitialAnimation = 4;

class ObjectInit : public ::testing::Test {
protected:
    // The globals set here are shared by the whole process, so values left by another test are
    // overwritten before the pools are created.
    ObjectInit() {
        types_.types.resize(kTypeCount);
        types_.typeCount = kTypeCount;
        const uint8_t kinds[kTypeCount] = {kObjectUnit,       kObjectUnit,    kObjectUnit,   kObjectBuilding,
                                           kObjectBuilding,   kObjectProjectile, kObjectEffect, kObjectUnit,
                                           kObjectUnit};
        const uint16_t life[kTypeCount] = {100, 300, 0, 400, 400, 1, 1, 100, 100};
        for (int i = 0; i < kTypeCount; ++i) {
            OBJECT_TYPE& t = types_.types[i];
            t.kind = kinds[i];
            t.maxLife.base = life[i];
            // The per-player values equal the base, so the owner a test picks does not change the
            // capacity. Recreate reads the owner's value, while the check of builtPoints reads the
            // base.
            t.maxLife.Fill(life[i]);
            t.actionSlots[kSlotCreation] = kInitialAnimation;
        }
        // Three frames against one decide the starting points: the staged building begins at 1,
        // the other at its full 400.
        types_.types[kStagedBuilding].constructionFrames = 3;
        types_.types[kOneStageBuilding].constructionFrames = 1;
        types_.types[kWideUnit].footprintWidth = types_.types[kWideUnit].footprintHeight = 4;
        // Class 4 gives the walker a route with buffers; the route test later switches the type to
        // 8, which gives one without.
        types_.types[kWalker].moveClass = 4;
        types_.types[kWalker].actionSlots[kSlotMove] = 2;
        for (PLAYER_STATE& p : PLAYERS) p.viewShown = 0;
        RANDOM_STATE = 12345;
        RANDOM_DRAW_SUM = 0;
        // -1 leaves the facing to the random draw; a value from 0 up is taken as it is.
        CREATION_FACING = -1;
        // No actions: a fresh object's first command stays as it was issued.
        LayOutGameHandlers(GAME_HANDLER_SET{});
        CreateObjectPools(true);
    }
    // The pools are freed while types_ is still alive, since objects point into it and members are
    // destroyed after this body. The globals outlive the test, so pointers left in them would
    // reach the next one.
    ~ObjectInit() override {
        FreeObjectPools();
        SetTypeInitTraits(nullptr);
        SetInitObjectFromType(nullptr);
        GetObjectCreationHooks().types = nullptr;
        FORCED_SLOT_INDEX = -1;
        REINIT_PREVIOUS_TYPE = nullptr;
        GetVisibilityServices() = VISIBILITY_SERVICES{};
        SetAiCommandProvider(nullptr);
        CREATION_FACING = -1;
        CREATION_MIRRORED = 0;
        for (MapGrid*& m : LoadedMaps) m = nullptr;
        LoadedMapCount = 0;
    }

    // A new object in pool 0, as AddObjectToPool leaves it before the initialisation.
    GAME_OBJECT& Fresh(uint16_t type, int x = 4, int y = 4, uint8_t owner = 0) {
        // The last argument, false, leaves the initialisation out, so the explicit call below is
        // the one under test. With true, AddObjectToPool runs the installed initialisation itself.
        GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types_, x, y, type, owner, 0, false);
        EXPECT_NE(o, nullptr);
        InitObjectFromType(*o, types_, x, y, type, owner, 0, OBJECT_INIT_CONTEXT{});
        return *o;
    }
    // The object re-created in its slot as another type.
    void Recreate(GAME_OBJECT& o, uint16_t type) {
        OBJECT_INIT_CONTEXT context;
        context.reinitialise = true;
        // Taken before the call because InitObjectFromType replaces o.type, and the share of hit
        // points and magic to carry over is measured against the old type.
        context.previousType = o.type;
        // The pool is not involved in this path, so the new maximum for the owner is put in place
        // by hand.
        o.maxHitPoints = types_.types[type].maxLife.At(o.owner);
        InitObjectFromType(o, types_, o.cellX, o.cellY, type, o.owner, o.layer, context);
    }

    OBJECT_TYPE_LIST types_;
};

TEST_F(ObjectInit, ReinitialisationCarriesHitPointsInProportion) {
    struct Case {
        uint16_t from, to, hit_points, expected;
    };
    // The carried value is the old points times the new capacity over the old one: 50 * 300 / 100
    // = 150. An old capacity of 0 must give 0 and not a division by zero, and a change to the same
    // type must alter nothing.
    const Case cases[] = {
        {kUnit100, kUnit300, 50, 150},
        {kUnitNoLife, kUnit300, 0, 0},
        {kUnit300, kUnit100, 100, 33},  // 33.33 truncated
        {kUnit100, kUnit100, 100, 100},
    };
    for (const Case& c : cases) {
        GAME_OBJECT& o = Fresh(c.from);
        o.hitPoints = c.hit_points;
        Recreate(o, c.to);
        EXPECT_EQ(o.hitPoints, c.expected) << c.from << " -> " << c.to;
        // builtPoints is not scaled: it ends at the new type's full life even where the hit points
        // come to 33 of 100.
        EXPECT_EQ(o.builtPoints, types_.types[c.to].maxLife.base);
        EXPECT_EQ(o.type, &types_.types[c.to]);
    }
}

TEST_F(ObjectInit, ReinitialisationCarriesMagicByTheOwnersCapacity) {
    // Player 1 alone gets these capacities, so reading another player's entry would show. 10 of 40
    // is a quarter, and a quarter of 100 is 25.
    types_.types[kUnit100].maxMagic.player[1] = 40;
    types_.types[kUnit300].maxMagic.player[1] = 100;
    GAME_OBJECT& o = Fresh(kUnit100, 4, 4, 1);
    o.magic = 10;
    Recreate(o, kUnit300);
    EXPECT_EQ(o.magic, 25);
    GAME_OBJECT& none = Fresh(kUnit300, 6, 6, 1);  // a capacity of 0 gives 0
    none.magic = 7;
    // Passing through a type without magic loses the 7 points. The next step then starts from a
    // capacity of 0, so they do not come back although kUnit100 can hold 40.
    Recreate(none, kUnitNoLife);
    Recreate(none, kUnit100);
    EXPECT_EQ(none.magic, 0);
}

TEST_F(ObjectInit, ThePoolRecreatesAnObjectInItsSlotThroughTheInstalledInitialisation) {
    GetObjectCreationHooks().types = &types_;
    InstallObjectInit();
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    GAME_OBJECT* o = AddObjectToPool(pool, types_, 3, 3, kUnit100, 1, 0, true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->hitPoints, 100);
    EXPECT_EQ(o->root, o);
    o->hitPoints = 50;
    // Both globals must be set before the next call. The forced index makes the pool hand out the
    // occupied slot again, and the previous type turns the creation into a re-creation, so 50 of
    // 100 becomes 150 of 300.
    FORCED_SLOT_INDEX = pool.SlotOf(o);
    REINIT_PREVIOUS_TYPE = o->type;
    GAME_OBJECT* again = AddObjectToPool(pool, types_, 3, 3, kUnit300, 1, 0, true);
    EXPECT_EQ(again, o);
    EXPECT_EQ(o->hitPoints, 150);
    EXPECT_EQ(o->typeIndex, kUnit300);
}

TEST_F(ObjectInit, BuildingsStartAtOnePointUnlessTheyHaveOneStage) {
    struct Case {
        uint16_t type;
        uint16_t expected;
    };
    // On a fresh object builtPoints starts level with the hit points, so the staged building has 1
    // of 400. On re-creation it goes straight to the full life instead.
    for (const Case& c : {Case{kStagedBuilding, 1}, Case{kOneStageBuilding, 400}, Case{kUnit100, 100}}) {
        const GAME_OBJECT& o = Fresh(c.type);
        EXPECT_EQ(o.hitPoints, c.expected) << c.type;
        EXPECT_EQ(o.builtPoints, c.expected) << c.type;
    }
}

TEST_F(ObjectInit, ARecreatedBuildingKeepsItsQueueAUnitDoesNot) {
    GAME_OBJECT& building = Fresh(kOneStageBuilding);
    ASSERT_NE(building.queue, nullptr);
    // The codes 10 to 12 are marks: entry 2 still reading 12 shows that the contents survived, not
    // just the count.
    for (int i = 0; i < 3; ++i) building.queue[i].code = 10 + i;
    building.queueCount = 3;
    building.animation = 9;
    Recreate(building, kStagedBuilding);
    EXPECT_EQ(building.queueCount, 3);
    EXPECT_EQ(building.queue[2].code, 12);
    EXPECT_EQ(building.animation, 0) << "no first animation from the placement";

    GAME_OBJECT& unit = Fresh(kUnit100);
    for (int i = 0; i < 3; ++i) unit.queue[i].code = 10 + i;
    unit.queueCount = 3;
    unit.animation = 9;
    Recreate(unit, kUnit300);
    // A unit's three entries give way to a single command, as on a new object, and the animation
    // going from 9 to the creation slot's 4 shows that the placement ran.
    EXPECT_EQ(unit.queueCount, 1);
    EXPECT_EQ(unit.queue[0].code, 3) << "a new first command";
    EXPECT_EQ(unit.animation, kInitialAnimation);
}

TEST_F(ObjectInit, AFreshObjectKeepsNothingOfTheSlotsLastOccupant) {
    GAME_OBJECT& o = Fresh(kUnit100);
    // Leaves marks of several kinds in the slot, among them a pointer to an object. Slots are
    // reused, so anything that survived would tie the newcomer to the previous occupant's orders
    // or enemies.
    o.rallyX = 5;
    o.scriptPosition = 10;
    o.attacker = &o;
    o.flightX = 3;
    o.hitPoints = 3;
    o.aiBase = 2;
    InitObjectFromType(o, types_, 4, 4, kUnit300, 0, 0, OBJECT_INIT_CONTEXT{});
    // The empty value differs by field: 0xFFFF for the rally point and the AI base, -1 for the
    // script position, 0 for the flight. Zeroing the memory would not be enough.
    EXPECT_EQ(o.rallyX, 0xFFFF);
    EXPECT_EQ(o.scriptPosition, -1);
    EXPECT_EQ(o.attacker, nullptr);
    EXPECT_EQ(o.flightX, 0);
    EXPECT_EQ(o.hitPoints, o.maxHitPoints);
    EXPECT_EQ(o.aiBase, 0xFFFF);
}

TEST_F(ObjectInit, FreshObjectsOwnTheirLinksAndAQueue) {
    GAME_OBJECT& o = Fresh(kUnit100, 7, 9, 2);
    EXPECT_EQ(o.root, &o);
    EXPECT_EQ(o.parent, nullptr);
    EXPECT_EQ(o.linkSlot, &EmptySlotEntry);
    EXPECT_NE(o.playerLinks[2], nullptr);
    EXPECT_EQ(o.playerLinks[1], nullptr);
    // One past the last player index stands for nobody. The first command then aims at the
    // object's own cell, (7, 9).
    EXPECT_EQ(o.shownTo, kPlayerCount);
    EXPECT_EQ(o.GetCurrentCommand().x, 7);
    EXPECT_EQ(o.GetCurrentCommand().y, 9);
    const GAME_OBJECT& missile = Fresh(kProjectileType);
    EXPECT_EQ(missile.queue, nullptr);
}

TEST_F(ObjectInit, ACarriedObjectTakesItsLinkAndItsCarriersHeight) {
    SetTypeInitTraits([](const OBJECT_TYPE& type) {
        TYPE_INIT_TRAITS traits;
        // Mode 2 takes the height from the carrier. The building gets mode 0, and its height of 12
        // is set by hand below.
        traits.heightMode = type.kind == kObjectUnit ? 2 : 0;
        return traits;
    });
    GAME_OBJECT& carrier = Fresh(kOneStageBuilding);
    carrier.height = 12;
    carrier.creationTick = 77;
    // Two distinct addresses and nothing more: the initialisation must hand them on unchanged, and
    // the test compares the pointers.
    static const char slot[1] = {}, record[1] = {};
    OBJECT_INIT_CONTEXT context;
    context.parent = &carrier;
    context.linkSlot = slot;
    context.linkRecord = record;
    GAME_OBJECT& passenger = *AddObjectToPool(*GetPool(kPoolMain), types_, 4, 4, kUnit100, 0, 0, false);
    InitObjectFromType(passenger, types_, 4, 4, kUnit100, 0, 0, context);
    EXPECT_EQ(passenger.parent, &carrier);
    // The carrier's creation tick is kept beside the pointer, so a later check can tell whether
    // the slot still holds the same carrier.
    EXPECT_EQ(passenger.parentTick, 77);
    EXPECT_EQ(passenger.linkSlot, slot);
    EXPECT_EQ(passenger.linkRecord, record);
    EXPECT_EQ(passenger.root, &passenger);
    EXPECT_EQ(passenger.height, 12);
    EXPECT_EQ(passenger.cruiseHeight, 12);
    EXPECT_EQ(Fresh(kUnit100).height, 0) << "attached without a carrier";
}

TEST_F(ObjectInit, ProjectilesAndEffectsHaveNoHeightWhateverTheMode) {
    SetTypeInitTraits([](const OBJECT_TYPE& type) {
        TYPE_INIT_TRAITS traits;
        traits.heightMode = 1;
        traits.referenceCruiseHeight = 50;
        traits.heightOffset = 10;
        traits.initialAnimation = type.actionSlots[kSlotCreation];
        return traits;
    });
    // Mode 1 adds the offset to the cruise height, 50 + 10 = 60, and settles at 50. The projectile
    // and the effect receive the same traits, yet their kind keeps them at 0.
    EXPECT_EQ(Fresh(kUnit100).height, 60);
    EXPECT_EQ(Fresh(kUnit100).settledHeight, 50);
    EXPECT_EQ(Fresh(kProjectileType).height, 0);
    EXPECT_EQ(Fresh(kEffectType).height, 0);
}

TEST_F(ObjectInit, IdleTimersDrawWithinTheirRangesIntoTheSum) {
    SetTypeInitTraits([](const OBJECT_TYPE&) {
        TYPE_INIT_TRAITS traits;
        traits.idleSpread = 5;
        traits.idleDelayLow = 10;
        traits.idleDelayHigh = 20;
        return traits;
    });
    GAME_OBJECT& o = *AddObjectToPool(*GetPool(kPoolMain), types_, 1, 1, kUnit100, 0, 0, false);
    for (int i = 0; i < 20; ++i) {
        const uint32_t before = RANDOM_DRAW_SUM;
        RandomizeIdleTimers(o);
        // The cast restores the sign: read as an unsigned 16-bit number, an offset of -5 would be
        // 65531.
        const int offset = static_cast<int16_t>(o.idleHeightOffset);
        EXPECT_GE(offset, -5);
        EXPECT_LE(offset, 5);
        EXPECT_GE(o.idleCountdown, 10);
        EXPECT_LE(o.idleCountdown, 20);
        // Both drawn values enter the sum, the offset with its sign: -5 with a countdown of 10
        // adds 5.
        EXPECT_EQ(RANDOM_DRAW_SUM - before, static_cast<uint32_t>(offset + o.idleCountdown));
    }
}

TEST_F(ObjectInit, AForcedFacingIsTakenWithoutADraw) {
    GAME_OBJECT& o = *AddObjectToPool(*GetPool(kPoolMain), types_, 1, 1, kUnit100, 0, 0, false);
    // The placement writes a first command into the queue, and the object was added without the
    // initialisation that would allocate one.
    o.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
    CREATION_FACING = 3;
    CREATION_MIRRORED = 1;
    // A draw would move this state, so finding it equal afterwards proves that a forced facing
    // leaves later random results as they were.
    const uint32_t state = RANDOM_STATE;
    EXPECT_EQ(PlaceObjectAtCell(o, 8, 2), kInitialAnimation);
    EXPECT_EQ(RANDOM_STATE, state);
    EXPECT_EQ(o.direction, 3);
    EXPECT_EQ(o.mirrored, 1);
    EXPECT_EQ(o.pixelX, 8);
    EXPECT_EQ(o.cellY, 2);
    EXPECT_EQ(o.queueCount, 1);
}

TEST_F(ObjectInit, RandomFacingsFoldIntoFiveWithTheMirror) {
    for (int i = 0; i < 40; ++i) {
        const GAME_OBJECT& o = Fresh(kUnit100);
        // Eight facings are stored as five directions: 0 to 4 stay, while 5, 6 and 7 become 8 - 5
        // = 3, 2 and 1 with the mirror set. A mirrored 0 therefore cannot occur.
        EXPECT_GE(o.direction, 0);
        EXPECT_LE(o.direction, 4);
        if (o.mirrored) {
            EXPECT_GE(o.direction, 1) << "5 to 7 fold to 3 to 1";
        }
        EXPECT_EQ(o.nextMirrored, o.mirrored);
    }
}

TEST_F(ObjectInit, RoutesFollowTheMovementClass) {
    GAME_OBJECT& walker = Fresh(kWalker);
    ASSERT_NE(walker.route, nullptr);
    EXPECT_TRUE(walker.route->HasBuffers());
    // The type changes under the living object, so EnsureObjectRoute has to notice that the route
    // at hand does not suit class 8 and replace it. The second call finds a fitting route and must
    // keep the same pointer.
    types_.types[kWalker].moveClass = 8;
    EnsureObjectRoute(walker);
    ASSERT_NE(walker.route, nullptr);
    EXPECT_FALSE(walker.route->HasBuffers());
    const UnitRoute* kept = walker.route;
    EnsureObjectRoute(walker);
    EXPECT_EQ(walker.route, kept);
}

TEST_F(ObjectInit, ResetBlanksTheScratchObject) {
    GAME_OBJECT scratch;
    scratch.hitPoints = 9;
    scratch.aiCommand = 5;
    ResetObjectState(scratch);
    // Blank does not mean zero throughout: the owner becomes 100, the command code 200 and the AI
    // command -1, while root points back to the object itself.
    EXPECT_EQ(scratch.hitPoints, 0);
    EXPECT_EQ(scratch.owner, 100);
    EXPECT_EQ(scratch.typeIndex, kNoTypeIndex);
    EXPECT_EQ(scratch.aiCommand, -1);
    EXPECT_EQ(scratch.commandCode, 200);
    EXPECT_EQ(scratch.root, &scratch);
    EXPECT_EQ(scratch.queue, nullptr);
    EXPECT_EQ(scratch.trajectoryFlags, 0);
}

TEST_F(ObjectInit, NoSpriteKeepsTheAnchorOffScreen) {
    GAME_OBJECT& o = Fresh(kUnit100);
    // 5 is an on-screen value, so the check fails if the update returns early and leaves the old
    // coordinates.
    o.screenX = o.screenY = 5;
    UpdateScreenAnchor(o);
    EXPECT_EQ(o.screenX, kOffScreen);
    EXPECT_EQ(o.screenY, kOffScreen);
}

TEST_F(ObjectInit, TheAnchorComesFromTheSpriteAndMirrorWhateverTheClipWindow) {
    kl::TestFolder folder("object-anchor");
    ASSERT_TRUE(kl::test::NamedSprites({"u0"}, 1, 10, 6).WriteFile(folder.Path() + "u.gia"));
    auto manager = kl::test::StartManager(folder.Path(), "", false);
    Sprite* sprite = manager->GetSprite(0);
    ASSERT_NE(sprite, nullptr);
    sprite->geometry.anchor_x = 3;
    sprite->geometry.anchor_y = 5;
    sprite->geometry.lift = 1;
    GAME_OBJECT& o = Fresh(kUnit100, 2, 5);  // ground point (112, 24)
    o.sprite = 0;
    o.height = 4;
    struct Case {
        int clip_x, clip_y, clip_width, clip_height;
        uint8_t mirrored;
        int16_t x, y;
    };
    // Unmirrored, x is the ground point less the anchor: 112 - 3 = 109. Mirrored, the anchor
    // counts from the other edge of the image, 10 wide: 112 - (10 - 3) = 105. y loses anchor,
    // height and lift: 24 - 5 - 4 - 1 = 14.
    const Case cases[] = {
        {0, 0, 640, 480, 0, 109, 14},
        {500, 400, 8, 8, 0, 109, 14},  // the image lies outside this window
        {0, 0, 640, 480, 1, 105, 14},
        {-50, -50, 20, 20, 1, 105, 14},
    };
    for (const Case& c : cases) {
        manager->SetClipWindow(c.clip_x, c.clip_y, c.clip_width, c.clip_height);
        o.mirrored = c.mirrored;
        UpdateScreenAnchor(o);
        EXPECT_EQ(o.screenX, c.x) << c.clip_x << " mirrored " << int(c.mirrored);
        EXPECT_EQ(o.screenY, c.y) << c.clip_x;
    }
}

// A 20 x 20 map whose fog is explored everywhere; cells can be made visible.
class Visibility : public ObjectInit {
protected:
    // Fog value 1 means explored and 2 visible. The fog tiles start a new generation after the
    // values are written, and a test that rewrites the whole fog has to repeat both calls.
    Visibility() : map_(20, 20) {
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        for (int r = 0; r < map_.half_rows(); ++r)
            for (int c = 0; c < map_.half_cols(); ++c) map_.Fog(r, c) = 1;
        FogTiles.ResetGeneration();
        FogTiles.Advance();
    }
    // A visible half-cell shows a visible tile only with a visible neighbour; the one below
    // keeps a corner of it open.
    void SeeHalfCell(int half_row, int half_column) {
        map_.Fog(half_row, half_column) = 2;
        map_.Fog(half_row + 1, half_column) = 2;
    }
    MapGrid map_;
};

TEST_F(Visibility, NarrowUnitsAreTestedOnOneHalfCellWiderOnFour) {
    struct Case {
        uint16_t type;
        int half_row, half_column;  // the one visible half-cell (with its partners)
        bool expected;
    };
    // Objects at cell (4, 4): half-cell (2, 2); a 4 x 4 unit also tries (3, 2), (2, 3), (3, 3).
    const Case cases[] = {
        {kUnit100, 2, 2, true},  {kUnit100, 3, 2, false}, {kWideUnit, 2, 2, true},
        {kWideUnit, 3, 2, true}, {kWideUnit, 2, 3, true}, {kUnit100, 2, 3, false},
    };
    for (const Case& c : cases) {
        for (int r = 0; r < map_.half_rows(); ++r)
            for (int col = 0; col < map_.half_cols(); ++col) map_.Fog(r, col) = 1;
        FogTiles.ResetGeneration();
        FogTiles.Advance();
        SeeHalfCell(c.half_row, c.half_column);
        // Player 1 owns the object and that player's view is not shown, so the fog alone decides.
        // With (3, 2) open, the narrow unit tests (2, 2) and stays unseen, while the wide one
        // reaches row 3.
        GAME_OBJECT& o = Fresh(c.type, 4, 4, 1);
        EXPECT_EQ(IsVisibleToLocalPlayer(o), c.expected) << c.type << " at " << c.half_row << "," << c.half_column;
    }
}

TEST_F(Visibility, AnEffectOnAnEmptyCellIsAlwaysVisible) {
    GAME_OBJECT& effect = Fresh(kEffectType, 10, 10, 1);
    EXPECT_TRUE(IsVisibleToLocalPlayer(effect));
    GAME_OBJECT& unit = Fresh(kUnit100, 10, 10, 1);
    // An occupied cell names its occupant by pool slot in amount, which counts when the flag is
    // set. The test marks the cell by hand.
    map_.Cell(10, 10).flags |= kCellOccupied;
    map_.Cell(10, 10).amount = static_cast<uint16_t>(GetPool(kPoolMain)->SlotOf(&unit));
    EXPECT_FALSE(IsVisibleToLocalPlayer(effect)) << "the unit under it decides";
    PLAYERS[1].viewShown = 1;
    EXPECT_TRUE(IsVisibleToLocalPlayer(effect));
}

TEST_F(Visibility, AnAttackAlertOnScreenHoldsOffTheNext) {
    map_.view_x = map_.view_y = map_.margin_x = map_.margin_y = 0;
    map_.window_width = 640;
    map_.window_height = 480;
    map_.alert_quiet = 0;
    GAME_OBJECT& seen = Fresh(kUnit100, 0, 0);
    GAME_OBJECT& other = Fresh(kUnit100, 0, 10);
    GAME_OBJECT& away = Fresh(kUnit100, 10, 0);  // above the view
    // An object out of view is noted as waiting and does not hold off the next report. The first
    // one in view does, so the third leaves alert_seen_object as it was.
    ReportAttackedObject(away);
    EXPECT_EQ(map_.alert_waiting_object, GetPool(kPoolMain)->SlotOf(&away));
    ReportAttackedObject(seen);
    ReportAttackedObject(other);
    EXPECT_EQ(map_.alert_seen_object, GetPool(kPoolMain)->SlotOf(&seen));
}

TEST_F(Visibility, CamouflageRunsTheSeenTestOfTheRevealedPlayer) {
    std::vector<int> call;
    GetVisibilityServices().updateUnitSeenBy = [&](int player, GAME_OBJECT&, int r0, int c0, int r1, int c1) {
        call = {player, r0, c0, r1, c1};
    };
    types_.types[kWideUnit].footprintHeight = 3;
    GAME_OBJECT& o = Fresh(kWideUnit, 6, 9);
    Camouflage(o);
    EXPECT_TRUE(call.empty()) << "shown to nobody";
    o.shownTo = 2;
    o.revealCountdown = 7;
    Camouflage(o);
    EXPECT_EQ(o.invisibleMode, 1);
    EXPECT_EQ(o.shownTo, kPlayerCount);
    EXPECT_EQ(o.revealCountdown, 0);
    // Player 2 comes first, read before shownTo is reset. The half-cells start at 6 / 2 = 3 and 9
    // / 2 = 4, rounded down, and end at (6 + 4) / 2 = 5 and (9 + 3) / 2 = 6.
    EXPECT_EQ(call, (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST_F(Visibility, AnEffectOnATargetSitsOnItsCornerCell) {
    GetObjectCreationHooks().types = &types_;
    InstallObjectInit();
    GAME_OBJECT& target = Fresh(kWideUnit, 6, 2, 3);
    // Cleared after the target is made, so a null after the call with type -1 means that this call
    // created nothing.
    LAST_CREATED_OBJECT = nullptr;
    SpawnEffectOnTarget(target, -1, 7);
    EXPECT_EQ(LastCreatedObject(), nullptr);
    SpawnEffectOnTarget(target, kEffectType, 7);
    GAME_OBJECT* effect = LastCreatedObject();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->sourceObject, &target);
    // The first coordinate is the target's own; the second is its last cell, 2 + 4 - 1 = 5. The
    // target is linked as the source and not as the parent.
    EXPECT_EQ(effect->cellX, 6);
    EXPECT_EQ(effect->cellY, 5);
    EXPECT_EQ(effect->owner, 3);
    EXPECT_EQ(effect->verticalOffset, 7);
    EXPECT_EQ(effect->parent, nullptr);
}

// Command 6 is the one staged command, with the type and stage a test sets; any other index
// answers -1 and not staged. Deactivations and store resets are recorded, so a test can see what a
// release did.
class FakeAi : public AiCommandProvider {
public:
    int CommandType(int, int index) override { return index == 6 ? type : -1; }
    bool IsStaged(int, int index) override { return index == 6; }
    int Stage(int, int) override { return stage; }
    void Deactivate(int, int index) override { deactivated.push_back(index); }
    void ClearStorePlanned(int) override { ++store_cleared; }
    int type = 13, stage = 0, store_cleared = 0;
    std::vector<int> deactivated;
};

TEST_F(Visibility, ReleasingAPointCommandFreesItsMembers) {
    FakeAi ai;
    SetAiCommandProvider(&ai);
    GAME_OBJECT& a = Fresh(kUnit100, 1, 1, 3);
    GAME_OBJECT& b = Fresh(kUnit100, 2, 2, 3);
    GAME_OBJECT& other_owner = Fresh(kUnit100, 3, 3, 4);
    a.aiCommand = b.aiCommand = other_owner.aiCommand = 6;
    IsInAIPointCommand(a);
    EXPECT_EQ(a.aiPointFlag, 1);
    // Releasing one member ends the whole command: it is deactivated once, and the other object of
    // player 3 loses it too. Command numbers belong to a player, so player 4's object keeps its
    // own 6.
    ReleaseAICommand(a);
    EXPECT_EQ(a.aiCommand, -1);
    EXPECT_EQ(b.aiCommand, -1);
    EXPECT_EQ(other_owner.aiCommand, 6);
    EXPECT_EQ(ai.deactivated, std::vector<int>{6});

    ai.type = 14;  // a store command past its first stage stays
    ai.stage = 1;
    b.aiCommand = 6;
    ReleaseAICommand(b);
    EXPECT_EQ(b.aiCommand, 6);
    EXPECT_EQ(ai.store_cleared, 0);

    // Index 3 is not staged, so the release does not deactivate it: the list still holds its one
    // entry from command 6.
    b.aiCommand = 3;  // a standing command
    ReleaseAICommand(b);
    EXPECT_EQ(ai.deactivated.size(), 1u);
    // Without a provider both calls must leave the object as it is; b's point flag was not set
    // before, so it has to stay 0.
    SetAiCommandProvider(nullptr);
    b.aiCommand = 6;
    ReleaseAICommand(b);
    IsInAIPointCommand(b);
    EXPECT_EQ(b.aiCommand, 6);
    EXPECT_EQ(b.aiPointFlag, 0);
}

}  // namespace
