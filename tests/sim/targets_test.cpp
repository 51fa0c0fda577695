/*
 * Checks what a command is aimed at, how far and in which direction that lies, whether it is still
 * valid, and which tool reaches it. The fixture puts a 16 x 16 map, a type list and a sprite
 * description into the globals in its constructor and takes them back in its destructor. The
 * objects are plain local variables filled by Put(), with no pool behind them. Aim() and AtCell()
 * build the commands; Aim() copies the target's creation tick, so a tick changed later makes that
 * command stale.
 */
#include "sim/targets.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/mission.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/object_geometry.h"
#include "sim/object_passes.h"
#include "sim/player_state.h"

namespace {

// The values are indexes into types_.types and also the type numbers of building sites.
enum TargetType : uint16_t { kSoldier, kHall, kArrow, kBolt, kBird, kTargetTypeCount };

class Targets : public ::testing::Test {
protected:
    Targets() : map_(16, 16) {
        InitCommandInfoTable(nullptr);
        saved_map_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        saved_describe_ = GetCellQueryHooks().describe_sprite;
        GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE s;
            // The class sits above the low four bits of the kind: sprite 102 is class 2 and gets
            // kind 32.
            s.kind = (sprite - 100) << 4;  // sprites 100-107: landscape classes 0-7
            s.rows = s.columns = 1;
            return s;
        };
        types_.types.resize(kTargetTypeCount);
        types_.typeCount = kTargetTypeCount;
        for (OBJECT_TYPE& t : types_.types) t.kind = kObjectUnit;
        types_.types[kHall].kind = kObjectBuilding;
        types_.types[kHall].footprintWidth = types_.types[kHall].footprintHeight = 2;
        // Move class 8 makes the bird an air target, which a tool for ground targets cannot reach.
        types_.types[kBird].moveClass = 8;
        types_.types[kSoldier].radius.base = 5;
        types_.types[kSoldier].radius.Fill(5);
        SetTargetTypes(&types_);
        for (PLAYER_STATE& p : PLAYERS) p.allied.fill(0), p.revealed = 0;
        saved_visible_ = GetObjectPassServices().isVisibleToLocalPlayer;
    }
    ~Targets() override {
        SetTargetTypes(nullptr);
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
        GetCellQueryHooks().describe_sprite = saved_describe_;
        GetObjectPassServices().isVisibleToLocalPlayer = saved_visible_;
        // A counter of 0 stands for a finished building, which can be picked.
        GetTargetServices().constructionCounter = [](const GAME_OBJECT&) { return 0; };
        for (PLAYER_STATE& p : PLAYERS) p.allied.fill(0), p.revealed = 0;
    }
    // Sets the type, place, owner and tick and leaves the other fields alone, so a test may call
    // it again to move an object, and links or flags set before stay as they were.
    void Put(GAME_OBJECT& o, uint16_t type, int x, int y, uint8_t owner = 0, int32_t tick = 1) {
        o.type = &types_.types[type];
        o.typeIndex = type;
        o.cellX = static_cast<int16_t>(x);
        o.cellY = static_cast<int16_t>(y);
        o.owner = owner;
        o.inUse = 1;
        o.creationTick = tick;
    }
    static QUEUED_COMMAND Aim(int code, GAME_OBJECT* target) {
        QUEUED_COMMAND c;
        c.code = code;
        c.target = target;
        c.targetTick = target ? target->creationTick : 0;
        return c;
    }
    static QUEUED_COMMAND AtCell(int x, int y, uint16_t type = kNoTypeIndex) {
        QUEUED_COMMAND c;
        c.code = 2;
        c.x = x;
        c.y = y;
        c.type_index = type;
        return c;
    }

    MapGrid map_;
    OBJECT_TYPE_LIST types_;

private:
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    std::function<LANDSCAPE_SPRITE(uint16_t)> saved_describe_;
    std::function<bool(const GAME_OBJECT&)> saved_visible_;
};

TEST_F(Targets, KindOfEachTarget) {
    // Several classes share a kind: 0 and 5 give 1, 3 and 7 give 8, and class 6 has no kind and
    // gives -1.
    const int32_t class_kinds[8] = {1, 2, 4, 8, 16, 1, -1, 8};
    for (int cls = 0; cls < 8; ++cls) {
        MAP_CELL& cell = map_.Cell(3, 4);
        // Landscape counts on a cell that is neither walkable nor occupied. After the loop either
        // flag turns the cell with the same sprite into a plain cell target.
        cell.flags = 0;
        cell.object_sprite = static_cast<uint16_t>(100 + cls);
        EXPECT_EQ(GetTargetKind(AtCell(3, 4), 0), class_kinds[cls]) << "class " << cls;
    }
    map_.Cell(3, 4).flags = kCellWalkable;
    EXPECT_EQ(GetTargetKind(AtCell(3, 4), 0), kTargetCell);
    map_.Cell(3, 4).flags = kCellOccupied;
    EXPECT_EQ(GetTargetKind(AtCell(3, 4), 0), kTargetCell);
    EXPECT_EQ(GetTargetKind(AtCell(5, 5), 0), kTargetCell);    // neither walkable nor landscape
    EXPECT_EQ(GetTargetKind(AtCell(-1, 40), 0), kTargetCell);  // off the map
    EXPECT_EQ(GetTargetKind(AtCell(3, 4), 5), kTargetCell);    // no such layer
    // A type in the command makes it a building site, whatever the cell holds.
    EXPECT_EQ(GetTargetKind(AtCell(3, 4, kHall), 0), kTargetSite);
    GAME_OBJECT other;
    EXPECT_EQ(GetTargetKind(Aim(4, &other), 0), kTargetObject);
}

TEST_F(Targets, DistancesBetweenFootprintsAndToCells) {
    GAME_OBJECT a, b;
    struct Case {
        uint16_t ta;
        int ax, ay;
        uint16_t tb;
        int bx, by;
        int32_t distance;
    };
    // The distance runs between the nearest cells of the two footprints and is rounded. The halls
    // at (0, 0) and (2, 2) are measured from (1, 1) to (2, 2), where 1.41 gives 1.
    const Case cases[] = {
        {kSoldier, 0, 0, kSoldier, 2, 1, 2},  // sqrt 5
        {kSoldier, 0, 0, kSoldier, 2, 2, 3},  // sqrt 8
        {kHall, 0, 0, kSoldier, 3, 1, 2},     // to the hall's far column
        {kSoldier, 3, 1, kHall, 0, 0, 2},
        {kHall, 0, 0, kHall, 2, 2, 1},        // sqrt 2 between the near corners
        {kHall, 0, 0, kHall, 3, 3, 3},        // sqrt 8
        {kHall, 0, 0, kHall, 1, 1, 0},        // overlapping
    };
    for (const Case& c : cases) {
        Put(a, c.ta, c.ax, c.ay);
        Put(b, c.tb, c.bx, c.by);
        EXPECT_EQ(GetObjectDistance(a, b), c.distance) << c.ax << "," << c.ay << " to " << c.bx << "," << c.by;
        EXPECT_EQ(GetObjectDistance(b, a), c.distance);
    }
    Put(a, kHall, 4, 4);
    EXPECT_EQ(GetDistanceToCell(a, 5, 4), 0);
    EXPECT_EQ(GetDistanceToCell(a, 8, 6), 3);  // from (5, 5): sqrt 10 = 3.16
    EXPECT_EQ(NearestFootprintCell.x, 5);
    EXPECT_EQ(NearestFootprintCell.y, 5);
}

TEST_F(Targets, CarriedObjectMeasuresFromItsCarrier) {
    GAME_OBJECT carrier, rider, other;
    Put(carrier, kSoldier, 8, 8, 0, 3);
    Put(rider, kSoldier, 0, 0);
    Put(other, kSoldier, 8, 10);
    // A hidden object with a parent stands where the parent stands, provided that parentTick
    // equals the parent's creation tick. When the ticks differ, the rider's own cell (0, 0) is
    // used again.
    rider.hidden = 1;
    rider.parent = &carrier;
    rider.parentTick = 3;
    EXPECT_EQ(GetObjectDistance(rider, other), 2);
    carrier.creationTick = 4;  // the carrier's slot went to a newcomer
    EXPECT_EQ(GetObjectDistance(rider, other), 13);  // sqrt(64 + 100) = 12.8
}

TEST_F(Targets, DirectionsGoClockwiseFromSouth) {
    GAME_OBJECT o;
    Put(o, kSoldier, 5, 5);
    struct Case {
        int x, y, direction;
    };
    // Facing 0 points down and left, and the numbers go clockwise through left (1), up (3) and
    // right (5) to straight down (7). The step (-2, 4) to (3, 9) is 63 degrees steep, nearer to 45
    // than to 90, and so still 0; the object's own cell gives 6.
    const Case cases[] = {{4, 6, 0}, {4, 5, 1}, {4, 4, 2}, {5, 4, 3}, {6, 4, 4},
                          {6, 5, 5}, {6, 6, 6}, {5, 6, 7}, {5, 5, 6}, {3, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDirectionToCell(o, c.x, c.y), c.direction) << c.x << "," << c.y;
    GAME_OBJECT hall;
    Put(hall, kHall, 8, 8);  // centre (9, 9)
    EXPECT_EQ(GetDirectionToObject(o, hall), 6);
    EXPECT_EQ(GetDirectionToObject(hall, o), 2);
    EXPECT_EQ(GetDirectionToTarget(AtCell(5, 9), o), 7);
    EXPECT_EQ(GetDirectionToTarget(AtCell(3, 3, kHall), o), 2);  // the site's centre (4, 4)
}

TEST_F(Targets, BuildingSiteIsMeasuredAsTheTypesFootprintWithTheExactRangeFlag) {
    GAME_OBJECT builder;
    Put(builder, kSoldier, 5, 6);
    bool exact = false;
    // The site covers columns 6 and 7, and the builder in column 5 is one cell away from it.
    EXPECT_EQ(GetDistanceToTarget(AtCell(6, 6, kHall), builder, &exact), 1);
    EXPECT_TRUE(exact);
    // The flag is lowered by hand, so the next checks show that neither a plain cell nor an object
    // raises it.
    exact = false;
    EXPECT_EQ(GetDistanceToTarget(AtCell(8, 6), builder, &exact), 3);
    EXPECT_FALSE(exact);
    GAME_OBJECT target;
    Put(target, kHall, 9, 6);
    EXPECT_EQ(GetDistanceToTarget(Aim(4, &target), builder, &exact), 4);
    EXPECT_FALSE(exact);
}

TEST_F(Targets, LandscapeObjectIsMeasuredByItsSpritesFootprint) {
    // Replaces the single-cell description set by the constructor, so the stone covers columns 3-4
    // and rows 4-5. The destructor puts the original one back.
    GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
        LANDSCAPE_SPRITE s;
        s.kind = (sprite - 100) << 4;
        s.rows = s.columns = 2;
        return s;
    };
    for (int x : {3, 4})
        for (int y : {4, 5}) map_.Cell(x, y).object_sprite = 102;  // a stone, class 2
    GAME_OBJECT gatherer;
    Put(gatherer, kSoldier, 7, 4);
    const QUEUED_COMMAND gather = AtCell(3, 4);
    EXPECT_EQ(GetTargetKind(gather, 0), 4);
    bool exact = false;
    // The command names (3, 4), which is 4 cells away; the stone's nearest cell (4, 4) makes it 3.
    EXPECT_EQ(GetDistanceToTarget(gather, gatherer, &exact), 3);  // to the stone's far row
    EXPECT_FALSE(exact);
    EXPECT_EQ(GetDirectionToTarget(gather, gatherer), 1);
}

TEST_F(Targets, TargetValidity) {
    // The steps build on one another: the enemy keeps its invisibility, place and links until a
    // later line changes them.
    GAME_OBJECT soldier, enemy;
    Put(soldier, kSoldier, 0, 0, 0);
    Put(enemy, kSoldier, 0, 20, 1, 7);
    // Sight 5: an unseen invisible target of an attack or a move stays valid below 5 + 16.
    enemy.invisibleMode = 1;
    for (int code : {4, 2}) {
        // The limit of 5 + 16 = 21 is itself outside: 20 is valid and 21 is not.
        enemy.cellY = 20;
        EXPECT_TRUE(IsCommandTargetValid(Aim(code, &enemy), soldier)) << code;
        enemy.cellY = 21;
        EXPECT_FALSE(IsCommandTargetValid(Aim(code, &enemy), soldier)) << code;
    }
    EXPECT_FALSE(IsCommandTargetValid(Aim(18, &enemy), soldier));  // other commands need sight
    enemy.playerLinks[0] = &enemy;  // seen by player 0
    EXPECT_TRUE(IsCommandTargetValid(Aim(18, &enemy), soldier));
    enemy.playerLinks[0] = nullptr;
    PLAYERS[0].allied[1] = 1;
    EXPECT_TRUE(IsCommandTargetValid(Aim(18, &enemy), soldier));
    PLAYERS[0].allied[1] = 0;

    // Repair is aimed at chosen objects: unseen is fine unless the target is invisible.
    EXPECT_FALSE(IsCommandTargetValid(Aim(7, &enemy), soldier));
    enemy.invisibleMode = 0;
    EXPECT_TRUE(IsCommandTargetValid(Aim(7, &enemy), soldier));

    // Hidden or attached targets are gone, except a hidden one for raising the dead.
    enemy.hidden = 1;
    EXPECT_FALSE(IsCommandTargetValid(Aim(4, &enemy), soldier));
    EXPECT_TRUE(IsCommandTargetValid(Aim(46, &enemy), soldier));
    enemy.hidden = 0;
    EXPECT_FALSE(IsCommandTargetValid(Aim(46, &enemy), soldier));

    // A command keeps no hold on a slot that went to a newcomer.
    enemy.playerLinks[0] = &enemy;
    // This command is kept with tick 7, while the enemy changes under it.
    QUEUED_COMMAND queued = Aim(4, &enemy);
    EXPECT_TRUE(IsCommandTargetValid(queued, soldier));
    enemy.creationTick = 9;
    EXPECT_FALSE(IsCommandTargetValid(queued, soldier));
    enemy.inUse = 0;
    // The tick matches the command again, so the slot that is no longer in use is the reason for
    // the refusal.
    enemy.creationTick = 7;
    EXPECT_FALSE(IsCommandTargetValid(queued, soldier));

    // A cell or a site has no object behind it that could vanish or go unseen.
    EXPECT_TRUE(IsCommandTargetValid(AtCell(3, 3), soldier));
    EXPECT_TRUE(IsCommandTargetValid(AtCell(3, 3, kHall), soldier));
}

TEST_F(Targets, PickingNeedsTheLocalViewAndALivingType) {
    GAME_OBJECT unit, hall;
    Put(unit, kSoldier, 1, 1, 2);
    Put(hall, kHall, 4, 4, 2);
    GetObjectPassServices().isVisibleToLocalPlayer = [](const GAME_OBJECT&) { return false; };
    // Without the local view, even the argument that lets invisible objects through does not help.
    EXPECT_FALSE(IsPickable(unit, true));
    GetObjectPassServices().isVisibleToLocalPlayer = [](const GAME_OBJECT&) { return true; };
    EXPECT_TRUE(IsPickable(unit, false));
    EXPECT_TRUE(IsPickable(hall, false));
    GetTargetServices().constructionCounter = [](const GAME_OBJECT&) { return 3; };
    // A running construction counter blocks the building; the unit gets the same 3 from the hook
    // and stays pickable.
    EXPECT_FALSE(IsPickable(hall, false));
    EXPECT_TRUE(IsPickable(unit, false));
    unit.invisibleMode = 1;
    EXPECT_FALSE(IsPickable(unit, false));
    EXPECT_TRUE(IsPickable(unit, true));
    PLAYERS[3].revealed = 1;
    EXPECT_FALSE(IsPickable(unit, false));  // revealed, but does not see it
    // Player 3 now is both revealed and seeing the unit, and it takes both to show an invisible
    // one.
    unit.playerLinks[3] = &unit;
    EXPECT_TRUE(IsPickable(unit, false));
    types_.types[kSoldier].active = 0;
    EXPECT_FALSE(IsPickable(unit, true));
}

TEST_F(Targets, InsideLocationByTheSpriteRectangle) {
    TARGET_SERVICES& services = GetTargetServices();
    // The fixture does not save this service, so the test puts it back itself at the end.
    const auto saved = services.spriteBox;
    services.spriteBox = [](uint16_t sprite, SPRITE_BOX& box) {
        if (sprite != 9) return false;
        // Width 20 and height 10, drawn 5 left of and 8 above the screen position: 100 - 5 = 95 is
        // the first column and 95 + 19 = 114 the last.
        box = {20, 10, 5, 8};
        return true;
    };
    GAME_OBJECT o;
    Put(o, kSoldier, 0, 0);
    o.sprite = 9;
    o.screenX = 100, o.screenY = 50;  // covers x 95..114, y 42..51
    MISSION_LOCATION l;
    // The rectangles share the single point (114, 51), which counts as inside; starting at 115
    // misses it by one.
    l.x0 = 114, l.y0 = 51, l.x1 = 200, l.y1 = 200;
    EXPECT_TRUE(IsInsideLocation(o, l));
    l.x0 = 115;
    EXPECT_FALSE(IsInsideLocation(o, l));
    l.x0 = 0, l.y0 = 0, l.x1 = 95, l.y1 = 42;
    EXPECT_TRUE(IsInsideLocation(o, l));
    // The location still covers the place, but a sprite without a box is never inside.
    o.sprite = 8;
    EXPECT_FALSE(IsInsideLocation(o, l));
    services.spriteBox = saved;
}

TEST_F(Targets, ToolChoiceByDistance) {
    OBJECT_TYPE& soldier = types_.types[kSoldier];
    soldier.radius.Fill(2);
    types_.types[kArrow].radius.Fill(3);  // reach 2 + 3
    types_.types[kBolt].radius.Fill(6);   // reach 2 + 6
    soldier.effects[0] = std::make_unique<EFFECT_RECORD>();
    std::vector<EFFECT_ENTRY>& ground = soldier.effects[0]->firstWeapons;
    ground.resize(3);
    // The tools are listed out of order of reach (8, 1, 5), so a choice by position would fail.
    ground[0].weaponType = kBolt, ground[0].fixedWeapon = 0;
    ground[1].weaponType = kSoldier, ground[1].fixedWeapon = 1;  // the blade
    ground[2].weaponType = kArrow, ground[2].fixedWeapon = 0;
    GAME_OBJECT o;
    Put(o, kSoldier, 0, 0);
    struct Case {
        int32_t distance;
        int tool;
        int32_t range;
    };
    // The tool with the shortest reach that covers the distance is taken: 5 goes to the arrow and
    // 6 to the bolt. At 12 nothing reaches, and the longest one is answered with its range 8. The
    // blade has a range of 1, with no radius added.
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 5}, {5, 2, 5}, {6, 0, 8}, {8, 0, 8}, {12, 0, 8}};
    for (const Case& c : cases) {
        int32_t range = -1;
        EXPECT_EQ(SelectTool(o, c.distance, false, &range), &ground[c.tool]) << c.distance;
        EXPECT_EQ(range, c.range) << c.distance;
    }
    EXPECT_EQ(SelectTool(o, 1, true), nullptr);  // no air tools
    // The later entry is erased first, so the index of the other still holds; the blade ends up at
    // index 0.
    ground.erase(ground.begin() + 2);
    ground.erase(ground.begin());
    EXPECT_EQ(SelectTool(o, 12, false), &ground[0]);  // the blade as the fallback

    // The tool factor: 1 for the object's own tool, else the type's factor for the owner.
    o.useRecord = &ground[0];
    // The 7 is there to be overwritten, so the 1 must come from the call.
    ToolFactorByte(o) = 7;
    SetToolFactor(o);
    EXPECT_EQ(ToolFactorByte(o), 1);
}

TEST_F(Targets, ReachStoresTheToolAndItsRange) {
    OBJECT_TYPE& soldier = types_.types[kSoldier];
    soldier.radius.Fill(2);
    types_.types[kArrow].radius.Fill(3);
    soldier.effects[0] = std::make_unique<EFFECT_RECORD>();
    soldier.effects[0]->firstWeapons.resize(1);
    soldier.effects[0]->firstWeapons[0].weaponType = kArrow;
    soldier.effects[0]->firstWeapons[0].fixedWeapon = 0;
    GAME_OBJECT o, target, bird, tower;
    Put(o, kSoldier, 0, 0);
    Put(target, kSoldier, 0, 7, 1);
    Put(bird, kBird, 0, 3, 1);
    // The tool reaches 2 + 3 = 5 and the target is 7 away. The tool and its range are stored all
    // the same, since the object can close the gap.
    EXPECT_TRUE(CanReachWithTool(o, Aim(4, &target)));  // free to walk closer
    EXPECT_EQ(o.useRecord, &soldier.effects[0]->firstWeapons[0]);
    EXPECT_EQ(o.trajectoryFlags, 5);
    EXPECT_FALSE(CanReachWithTool(o, Aim(4, &bird)));  // no air tool
    // A failed search clears the tool that the call before had stored.
    EXPECT_EQ(o.useRecord, nullptr);
    // A part on its carrier cannot walk: it needs the target within reach.
    Put(tower, kHall, 0, 0);
    types_.types[kHall].radius.Fill(2);  // a part sees with its carrier's sight
    // With a parent the same 7 cells are too far, and the target has to come within 5.
    o.parent = &tower;
    EXPECT_FALSE(CanReachWithTool(o, Aim(4, &target)));
    target.cellY = 5;
    EXPECT_TRUE(CanReachWithTool(o, Aim(4, &target)));
}

}  // namespace
