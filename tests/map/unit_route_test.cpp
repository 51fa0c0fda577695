/*
 * Drives unit routes over a 24 x 24 map: the limits of their paths, their saved form, and what one
 * advance does with the next step. The fixture answers the global route hooks from a table of fake
 * objects, so an advance reads its object there and leaves its waits, moves and blocking object
 * there. Some tests hand a route a ready local path and check a single advance; others build the
 * planner's zones and run ticks until the object arrives. A step reserves its cell, and the object
 * stands on it only once Arrive has played the simulation's part.
 */
#include "map/unit_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "data/game_config.h"
#include "engine/base/byte_io.h"
#include "map/cell_queries.h"
#include "map/grid_path.h"
#include "map/map_grid.h"
#include "map/route_hooks.h"
#include "tests/map/sample_route.h"
#include "tests/harness/test_folder.h"

namespace {

// Owns the route that info.route points at. Entries live in a std::map, so a reference to one
// stays valid while others are added.
struct FakeObject {
    ROUTE_OBJECT info;
    // Adds up the waits until clear_wait or RunTo takes them off, while info.last_wait keeps only
    // the latest: waits of 10 and 5 give 15 here and 5 there.
    int32_t wait_counter = 0;
    bool busy = false;
    bool turning = false;
    std::vector<std::pair<int32_t, int32_t>> moves;
    std::unique_ptr<UnitRoute> own_route;
};

// A few objects on one map, answering the route hooks. Units stand on their cells (flag 0x20,
// the object number in the amount).
class UnitRoutes : public testing::Test {
protected:
    UnitRoutes() : map_(24, 24, MAP_VIEW_SETUP{}) {
        for (int32_t r = 0; r < map_.rows(); ++r)
            for (int32_t c = 0; c < map_.cols(); ++c) map_.Cell(r, c).flags = kCellWalkable;
        ROUTE_HOOKS& h = GetRouteHooks();
        h.describe_object = [this](int32_t n) {
            auto it = objects_.find(n);
            return it == objects_.end() ? ROUTE_OBJECT{} : it->second.info;
        };
        GetCellQueryHooks().is_busy_moving = [this](int32_t n) { return objects_.count(n) && objects_[n].busy; };
        h.turn_towards = [this](int32_t n, int) { return objects_[n].turning; };
        // With arrive_at_once_ off the object stays on its old cell and the reservation can be
        // seen; with it on the move is complete before the advance returns.
        h.move_to = [this](int32_t n, int32_t r, int32_t c) {
            objects_[n].moves.push_back({r, c});
            if (arrive_at_once_) Arrive(n, r, c);
        };
        h.wait = [this](int32_t n, int32_t ticks) {
            objects_[n].wait_counter += ticks;
            objects_[n].info.last_wait = ticks;
        };
        h.clear_wait = [this](int32_t n) { objects_[n].wait_counter = 0; };
        h.set_blocking_object = [this](int32_t n, int32_t b) { objects_[n].info.blocking_object = b; };
        h.set_facing = [this](int32_t n, int f) { objects_[n].info.facing = f; };
        SetErrorLogFolder(log_folder_.Path().c_str());
    }
    // The hooks capture this and the planner pointer may aim at a member, so both are dropped in
    // the destructor body, before the members go.
    ~UnitRoutes() override {
        ResetRouteHooks();
        ResetCellQueryHooks();
        ResetRoutePlannerHooks();
        SetRoutePlannerInUse(nullptr);
        SetErrorLogFolder("");
    }

    // Flag and number in the cell must agree with the object. An earlier cell is not freed here,
    // so a placed object is moved with Arrive.
    FakeObject& Add(int32_t n, int32_t row, int32_t column) {
        FakeObject& o = objects_[n];
        o.info.exists = true;
        o.info.kind = kObjectKindUnit;
        o.info.row = row;
        o.info.column = column;
        o.info.map = &map_;
        o.own_route = std::make_unique<UnitRoute>();
        o.info.route = o.own_route.get();
        MAP_CELL& cell = map_.Cell(row, column);
        cell.flags |= kCellOccupied;
        cell.amount = uint16_t(n);
        return o;
    }
    // Gives the object a local path of the steps, as a finished local search would.
    static void GiveLocalPath(UnitRoute& route, const std::vector<uint8_t>& steps, int covered = 1) {
        // The argument false means the local path, true the zone path. Clearing resets the length
        // but keeps the position, which is why that is set to 0 below.
        route.ClearPath(false);
        for (uint8_t s : steps) route.AppendStep(false, s);
        route.local_position = 0;
        route.local_result = 0;
        route.covered_zones = uint8_t(covered);
    }
    // The simulation's part of a move: the object leaves its cell and stands on the next one.
    void Arrive(int32_t n, int32_t r, int32_t c) {
        // The old cell is freed before the new one is taken, so arriving on the cell the object
        // already stands on leaves it occupied. The reservation made for the step ends here.
        ROUTE_OBJECT& o = objects_[n].info;
        MAP_CELL& from = map_.Cell(o.row, o.column);
        from.flags &= uint8_t(~kCellOccupied);
        from.amount = 0;
        MAP_CELL& to = map_.Cell(r, c);
        to.flags = uint8_t((to.flags | kCellOccupied) & ~kCellReserved);
        to.amount = uint16_t(n);
        o.row = r;
        o.column = c;
    }
    // Routes with a real planner over the map; the approach search aims at the cell target of
    // each object.
    void UsePlanner() {
        GetRoutePlannerHooks().game_tick = [this] { return tick_; };
        // Zones are built from the map as it stands now, so the tests put their walls up before
        // they call UsePlanner.
        planner_.BuildZones(map_);
        SetRoutePlannerInUse(&planner_);
        arrive_at_once_ = true;
        GetRouteHooks().find_approach_cell = [this](int32_t n, int32_t, UnitRoute& r) {
            ++approach_calls_;
            const auto& [tr, tc] = targets_[n];
            r.metric_index = 0;
            r.target_row1 = r.target_row2 = uint16_t(tr);
            r.target_column1 = r.target_column2 = uint16_t(tc);
            return 0;
        };
    }
    // Advances the object until its route ends or the ticks run out; between ticks the waits
    // count down.
    int RunTo(int32_t n, int ticks, const std::function<void()>& between = {}) {
        // A tick with a wait left only counts down: after a wait of 3 the route advances on the
        // fourth tick, and the callback is skipped meanwhile. The result equals ticks when the
        // route did not end in time. The tick on which it ends is added to neither t nor tick_.
        int t = 0;
        for (; t < ticks; ++t, ++tick_) {
            FakeObject& o = objects_[n];
            if (o.wait_counter > 0) {
                --o.wait_counter;
                continue;
            }
            if (AdvanceUnitRoute(*o.info.route, n)) break;
            if (between) between();
        }
        return t;
    }
    std::string Log() const {
        std::ifstream in(std::filesystem::path(log_folder_.Path()) / "error.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    MapGrid map_;
    std::map<int32_t, FakeObject> objects_;
    std::map<int32_t, std::pair<int32_t, int32_t>> targets_;
    RoutePlanner planner_;
    uint32_t tick_ = 1;
    bool arrive_at_once_ = false;
    int approach_calls_ = 0;
    kl::TestFolder log_folder_{"unit_route_log"};
};

// One step past the limit fails and also empties the path, so what remains is no path rather than
// a cut-off one. Zone path and local path behave alike.
TEST(UnitRoute, PathsAreBounded) {
    UnitRoute route;
    EXPECT_EQ(route.zone_capacity, kZonePathGrowth);
    // A zone step packs two values, the direction in the low four bits and the part in the high
    // four. 0x19 is part 1, direction 9, which is one column to the right.
    for (int i = 0; i < kZonePathMax; ++i) ASSERT_TRUE(route.AppendStep(true, 0x19)) << i;
    EXPECT_EQ(route.zone_length, kZonePathMax);
    EXPECT_EQ(route.zone_capacity, kZonePathMax);
    EXPECT_FALSE(route.AppendStep(true, 0x19));
    EXPECT_EQ(route.zone_length, 0);
    for (int i = 0; i < kLocalPathMax; ++i) ASSERT_TRUE(route.AppendStep(false, 9));
    EXPECT_FALSE(route.AppendStep(false, 9));
    EXPECT_EQ(route.local_length, 0);

    UnitRoute bare(false);
    EXPECT_FALSE(bare.AppendStep(true, 9));
    EXPECT_FALSE(bare.AppendStep(false, 9));
    EXPECT_EQ(bare.zone_capacity, 0);
}

TEST(UnitRoute, ResetKeepsTheBuffers) {
    UnitRoute route;
    // Sixty steps have grown the buffer to 100. Reset keeps that capacity while the lengths and
    // the other fields return to their starting values.
    for (int i = 0; i < 60; ++i) route.AppendStep(true, 0x16);
    route.AppendStep(false, 6);
    route.look_ahead = 38;
    route.blocked_count = 2;
    route.remembered_zones[0] = 3;
    route.zone_slot = 1;
    route.Reset();
    EXPECT_EQ(route.zone_capacity, 100);
    EXPECT_EQ(route.zone_length, 0);
    EXPECT_EQ(route.local_length, 0);
    EXPECT_EQ(route.look_ahead, 1);
    EXPECT_EQ(route.blocked_count, 0);
    EXPECT_EQ(route.remembered_zones[0], -1);
    EXPECT_EQ(route.zone_slot, 0);
}

std::vector<uint8_t> Written(const UnitRoute& route) {
    kl::ByteWriter out;
    route.Write(out);
    return out.bytes();
}

using kl::test::SampleRoute;

TEST_F(UnitRoutes, SavedFormRoundTrips) {
    const UnitRoute route = SampleRoute();
    const std::vector<uint8_t> bytes = Written(route);
    // 2 + 12 + 2 + 16 + 3 zone steps + 12 + 4 local steps + 4 + 8 + 1.
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 38);
    EXPECT_EQ(bytes[32], 0x19);  // the first zone step follows the four zone words
    UnitRoute back;
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Read(in, map_));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(back == route);
    EXPECT_EQ(Written(back), bytes);

    // A route whose paths were walked and cleared keeps its positions, as a running game leaves it.
    UnitRoute walked = SampleRoute();
    // A finished local path adds its covered zones to the position, which can carry it past the 3
    // steps of the zone path. Read has to accept this, though it looks out of range.
    walked.zone_position = 3 + walked.covered_zones;
    walked.local_position = 4;
    walked.ClearPath(false);
    const std::vector<uint8_t> walked_bytes = Written(walked);
    UnitRoute walked_back;
    kl::ByteReader walked_in(walked_bytes.data(), walked_bytes.size());
    ASSERT_TRUE(walked_back.Read(walked_in, map_));
    EXPECT_TRUE(walked_back == walked);

    // Without buffers no steps are stored: 64 bytes less 3 zone steps and 4 local steps is 57.
    // Loading also takes the buffers away from bare_back, which was built with them.
    UnitRoute bare(false);
    const std::vector<uint8_t> bare_bytes = Written(bare);
    EXPECT_EQ(bare_bytes.size(), 57u);
    UnitRoute bare_back;
    kl::ByteReader bare_in(bare_bytes.data(), bare_bytes.size());
    ASSERT_TRUE(bare_back.Read(bare_in, map_));
    EXPECT_FALSE(bare_back.HasBuffers());
    EXPECT_TRUE(bare_back == bare);
}

// A finished path goes back to length 0 and keeps its position: a route saved then loads.
TEST_F(UnitRoutes, FinishedPathsKeepTheirPositionsThroughASave) {
    UnitRoute route = SampleRoute();
    route.local_position = 4;
    route.zone_position = 3;
    route.ClearPath(false);
    route.ClearPath(true);
    const std::vector<uint8_t> bytes = Written(route);
    UnitRoute back;
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Read(in, map_));
    EXPECT_TRUE(back == route);
}

// Each case copies a valid image and breaks one rule in it. A refusal has to leave the route equal
// to a fresh one, with neither its old values nor half of the new ones.
TEST_F(UnitRoutes, MalformedSavesAreRefused) {
    const std::vector<uint8_t> good = Written(SampleRoute());
    // Writes the low byte first, as the saved form does: 1100 is 0x044C and goes in as 4C 04 00
    // 00. The vector is taken by value, so good stays whole for the next case.
    auto put32 = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
        return b;
    };
    auto put = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // Offsets: 1 metric, 2-9 target, 10-13 current zone, 16 zone length, 20 capacity, 24 zone
    // position, 32 zone steps, 35 local length, 39 local position, 47 local steps, 59 slot... in
    // the sample (3 zone steps, 4 local steps).
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"metric", put(good, 1, 8)},
        {"target row past the map", put(good, 6, 24)},
        {"target rows reversed", put(good, 2, 6)},
        {"current zone outside", put(good, 10, 6)},
        {"capacity past 1050", put32(good, 20, 1100)},
        {"capacity negative", put32(good, 20, -50)},
        {"length past capacity", put32(put32(good, 16, 51), 20, 50)},
        {"zone position", put32(good, 24, kZonePathCapacityMax + 256)},
        {"zone position negative", put32(good, 24, -1)},
        {"part nibble 15", put(good, 32, 0xF9)},
        {"zone direction 5", put(good, 33, 0x25)},
        {"local length 39", put32(good, 35, 39)},
        {"local position", put32(good, 39, kLocalPathMax + 1)},
        {"local direction 3", put(good, 47, 3)},
        {"local high nibble", put(good, 48, 0x1A)},
        {"remembered zone", put(good, 55, 9)},
        {"slot", put(good, 63, 2)},
    };
    // Some of the bounds: rows run from 0 to 23, so 24 is refused. covered_zones is a byte and can
    // carry a position up to 255 past the capacity limit, so the case uses 256. A step is refused
    // for either half, 0xF9 for its part and 0x25 for its direction.
    for (const auto& [name, bytes] : cases) {
        UnitRoute route = SampleRoute();
        kl::ByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(route.Read(in, map_)) << name;
        EXPECT_TRUE(route == UnitRoute()) << name;
    }
    GAME_CONFIG.disableErrorLog = true;  // one line each is shown above; spare the disk here
    for (size_t cut = 0; cut < good.size(); ++cut) {
        UnitRoute route;
        kl::ByteReader in(good.data(), cut);
        EXPECT_FALSE(route.Read(in, map_)) << cut;
    }
    GAME_CONFIG.disableErrorLog = false;
    EXPECT_NE(Log().find("zone step"), std::string::npos);
}

TEST_F(UnitRoutes, StepIntoAFreeCellReservesItAndFinishesTheLocalPath) {
    FakeObject& unit = Add(1, 5, 5);
    UnitRoute& route = *unit.info.route;
    for (uint8_t s : {0x19, 0x19}) route.AppendStep(true, s);
    route.current_zone_row = 1;
    route.current_zone_column = 1;
    // One step to the right that covers one zone. Issuing it finishes the local path, so the
    // length drops to 0, zone_position goes from 0 to 1, and the current zone follows zone step
    // 0x19 from column 1 to column 2.
    GiveLocalPath(route, {9}, 1);
    unit.wait_counter = 4;
    EXPECT_FALSE(AdvanceUnitRoute(route, 1));
    EXPECT_TRUE(map_.Cell(5, 6).flags & kCellReserved);
    EXPECT_EQ(unit.moves, (std::vector<std::pair<int32_t, int32_t>>{{5, 6}}));
    EXPECT_EQ(unit.wait_counter, 0);
    EXPECT_EQ(route.local_length, 0);
    EXPECT_EQ(route.zone_position, 1);
    EXPECT_EQ(route.current_zone_column, 2);
    EXPECT_EQ(route.look_ahead, 1);
}

// An occupied cell has two outcomes. The mover keeps its path and waits, or it counts a block,
// drops the path and raises look_ahead to 38. The occupant's busy flag, last wait, local path and
// own blocking object decide which.
TEST_F(UnitRoutes, OccupiedCellsDecideTheWait) {
    struct Case {
        const char* name;
        bool busy;
        int32_t last_wait;
        int32_t blocking;        // the occupant's blocking object
        bool occupant_path;      // the occupant has a local path
        int wait;
        uint8_t blocked;
        int32_t blocking_after;  // the mover's blocking object afterwards
    };
    // An occupant that stands, or waits without a path, gives a wait of 3 and a dropped path. One
    // that has just moved (last_wait 0) is given 10 ticks. For one that waits with a path, the
    // chain of blocking objects is followed: if it leads back to object 1, or to object 3 which
    // has no path, the mover's path is dropped; object 4 has a path, so the mover keeps its own
    // and waits.
    const Case cases[] = {
        {"standing", false, 5, 0, true, 3, 1, 0},
        {"moved on its last step", true, 0, 0, true, 10, 0, 2},
        {"waiting without a path", true, 5, 0, false, 3, 1, 2},
        {"waiting with a path", true, 5, 0, true, 10, 0, 2},
        {"chain back to the mover", true, 5, 1, true, 10, 1, 0},
        {"chain to a unit without a path", true, 5, 3, true, 10, 1, 0},
        {"chain ends cleanly", true, 5, 4, true, 10, 0, 2},
    };
    for (const Case& c : cases) {
        // Clearing destroys the objects with their routes, so references are taken anew below. The
        // cells are reset too, or flags and numbers of the last case would remain.
        objects_.clear();
        for (int32_t r = 0; r < map_.rows(); ++r)
            for (int32_t col = 0; col < map_.cols(); ++col) map_.Cell(r, col) = MAP_CELL{.flags = kCellWalkable};
        FakeObject& mover = Add(1, 5, 5);
        FakeObject& occupant = Add(2, 5, 6);
        FakeObject& idle = Add(3, 0, 0);
        FakeObject& walking = Add(4, 0, 2);
        GiveLocalPath(*walking.info.route, {9});
        occupant.busy = c.busy;
        occupant.info.last_wait = c.last_wait;
        occupant.info.blocking_object = c.blocking;
        if (c.occupant_path) GiveLocalPath(*occupant.info.route, {6});
        UnitRoute& route = *mover.info.route;
        GiveLocalPath(route, {9});
        EXPECT_FALSE(AdvanceUnitRoute(route, 1)) << c.name;
        EXPECT_EQ(mover.wait_counter, c.wait) << c.name;
        EXPECT_EQ(route.blocked_count, c.blocked) << c.name;
        EXPECT_EQ(route.local_length, c.blocked ? 0 : 1) << c.name;
        EXPECT_EQ(route.look_ahead, c.blocked ? 38 : 1) << c.name;
        EXPECT_EQ(mover.info.blocking_object, c.blocking_after) << c.name;
        EXPECT_TRUE(mover.moves.empty()) << c.name;
        (void)idle;
    }
}

// Each unit's next step is the other's cell. The first to ask waits and keeps its path; the second
// finds the chain leading back to itself and gives way, so only one of them drops its path.
TEST_F(UnitRoutes, TwoUnitsWantingEachOthersCells) {
    FakeObject& a = Add(1, 5, 5);
    FakeObject& b = Add(2, 5, 6);
    GiveLocalPath(*a.info.route, {9});
    GiveLocalPath(*b.info.route, {1});
    b.busy = true;  // b has just moved
    EXPECT_FALSE(AdvanceUnitRoute(*a.info.route, 1));
    EXPECT_EQ(a.wait_counter, 10);
    EXPECT_EQ(a.info.blocking_object, 2);
    // Object 1 now has last_wait 10 from the wait hook, a path, and object 2 as its blocker. For
    // object 2 that is the chain back to the mover.
    a.busy = true;
    EXPECT_FALSE(AdvanceUnitRoute(*b.info.route, 2));
    EXPECT_EQ(b.info.route->blocked_count, 1);
    EXPECT_EQ(b.info.route->local_length, 0);
    EXPECT_EQ(b.wait_counter, 10);
}

TEST_F(UnitRoutes, ReservedCellAndTurningWait) {
    FakeObject& unit = Add(1, 5, 5);
    UnitRoute& route = *unit.info.route;
    GiveLocalPath(route, {6, 6});
    map_.Cell(6, 5).flags |= kCellReserved;
    EXPECT_FALSE(AdvanceUnitRoute(route, 1));
    EXPECT_EQ(unit.wait_counter, 15);
    map_.Cell(6, 5).flags &= uint8_t(~kCellReserved);
    // While turn_towards answers true no move is ordered and local_position stays at 0, so the
    // same step is tried again. The counter reads 15 and not 30: no second wait is piled on the
    // first.
    unit.turning = true;
    EXPECT_FALSE(AdvanceUnitRoute(route, 1));
    EXPECT_EQ(unit.wait_counter, 15);
    EXPECT_TRUE(unit.moves.empty());
    EXPECT_EQ(route.local_position, 0);
}

// Without a planner describing the map a route finds no zone path: the object waits 15 ticks
// and drops its computer-player assignments.
TEST_F(UnitRoutes, NoZonePathWaitsAndReleases) {
    FakeObject& unit = Add(1, 5, 5);
    bool released = false;
    GetRouteHooks().release_assignments = [&](int32_t n) { released = n == 1; };
    unit.info.blocking_object = 7;
    RoutePlanner planner;
    SetRoutePlannerInUse(&planner);
    EXPECT_FALSE(AdvanceUnitRoute(*unit.info.route, 1));
    // The planner is a local, so the global pointer is taken off it before the test ends.
    SetRoutePlannerInUse(nullptr);
    EXPECT_EQ(unit.info.route->zone_result, 2);
    EXPECT_EQ(unit.wait_counter, 15);
    EXPECT_TRUE(released);
    EXPECT_EQ(unit.info.blocking_object, 0);
}

TEST_F(UnitRoutes, FlyingObjectsKeepInsideTheMap) {
    // The 2 x 2 footprint extends down and right from the object's cell, so on 24 rows the last
    // row it can stand on is 22.
    FakeObject& bird = Add(1, 21, 21);
    bird.info.move_class = kMoveClassFlying;
    bird.info.footprint_rows = 2;
    bird.info.footprint_columns = 2;
    bird.info.facing = 0;
    UnitRoute& route = *bird.info.route;
    GetRouteHooks().find_approach_cell = [](int32_t, int32_t, UnitRoute& r) {
        r.target_row1 = r.target_row2 = 23;
        r.target_column1 = 2;
        r.target_column2 = 4;
        return 0;
    };
    int turned_to = -1;
    GetRouteHooks().turn_towards = [&](int32_t, int code) {
        turned_to = code;
        return false;
    };
    // The aim (23, 3) puts the footprint past the last row: it becomes (22, 3). The difference
    // (1, -18) has no exact facing, so the larger one alone decides: one column left.
    GetRouteHooks().direction_to_cell = [](int32_t, int32_t, int32_t) { return 3; };
    EXPECT_FALSE(AdvanceUnitRoute(route, 1));
    // The path is a single step and keeps its length of 1 after the move, unlike a ground path,
    // which is cleared once its last step is issued.
    EXPECT_EQ(route.local_length, 1);
    EXPECT_EQ(turned_to, 1);
    EXPECT_EQ(bird.moves, (std::vector<std::pair<int32_t, int32_t>>{{21, 20}}));
    bird.info.row = 22;
    bird.info.column = 3;
    EXPECT_TRUE(AdvanceUnitRoute(route, 1));
    EXPECT_EQ(route.local_result, 0);

    // Facing down-left on the last row, towards (20, 3): the step would leave the map, so the
    // larger difference alone decides again.
    bird.moves.clear();
    bird.info.row = 22;
    bird.info.column = 8;
    // Down-left from (22, 8) would be (23, 7), whose second footprint row is 24. The difference to
    // (20, 3) is (-2, -5), so the columns win and the step goes left to (22, 7).
    bird.info.facing = 4;
    route.target_row1 = route.target_row2 = 20;
    route.target_column1 = route.target_column2 = 3;
    GetRouteHooks().direction_to_cell = [](int32_t, int32_t, int32_t) { return 4; };
    EXPECT_FALSE(AdvanceUnitRoute(route, 1));
    EXPECT_EQ(turned_to, 1);
    EXPECT_EQ(bird.moves, (std::vector<std::pair<int32_t, int32_t>>{{22, 7}}));
}

}  // namespace

namespace {

// A wall across a 24 x 24 field with a gap at its lower end.
void BuildWall(MapGrid& map) {
    for (int32_t r = 0; r < 20; ++r) map.Cell(r, 12).flags = 0;
}

TEST_F(UnitRoutes, StandingUnitInTheWayIsWalkedRound) {
    UsePlanner();
    FakeObject& mover = Add(1, 5, 5);
    Add(2, 5, 6);  // stands, not busy
    targets_[1] = {5, 9};
    UnitRoute& route = *mover.info.route;
    // The first step runs straight into object 2. After the wait of 3 a new search has to lead
    // round it, as it does not move during the test.
    GiveLocalPath(route, {9, 9, 9});
    arrive_at_once_ = false;
    EXPECT_FALSE(AdvanceUnitRoute(route, 1));
    EXPECT_EQ(route.blocked_count, 1);
    EXPECT_EQ(route.look_ahead, 38);
    EXPECT_EQ(mover.wait_counter, 3);
    EXPECT_EQ(route.local_length, 0);
    arrive_at_once_ = true;
    RunTo(1, 200);
    EXPECT_EQ(mover.info.row, 5);
    EXPECT_EQ(mover.info.column, 9);
    for (const auto& cell : mover.moves) EXPECT_NE(cell, (std::pair<int32_t, int32_t>{5, 6}));
    EXPECT_EQ(route.local_result, 0);
}

TEST_F(UnitRoutes, LongRouteRoundAWallReachesItsTarget) {
    BuildWall(map_);
    UsePlanner();
    FakeObject& mover = Add(1, 2, 2);
    targets_[1] = {3, 20};
    RunTo(1, 400);
    EXPECT_EQ(mover.info.row, 3);
    EXPECT_EQ(mover.info.column, 20);
    for (const auto& [r, c] : mover.moves) EXPECT_NE(map_.Cell(r, c).flags & kCellWalkable, 0) << r << "," << c;
    // Straight across takes 18 moves for 18 columns. Through the gap it is at least 18 rows down
    // to row 20 and 17 back up to row 3, so 35.
    EXPECT_GT(mover.moves.size(), 18u);  // round the gap, not through the wall
}

// A replay must not depend on searches the view runs between ticks.
TEST_F(UnitRoutes, SearchesBetweenTicksDoNotChangeTheRoute) {
    BuildWall(map_);
    UsePlanner();
    Add(1, 2, 2);
    Add(3, 22, 22);
    targets_[1] = {3, 20};
    targets_[3] = {1, 1};
    RunTo(1, 400);
    const auto alone = objects_[1].moves;
    ASSERT_FALSE(alone.empty());

    // Back to the start with a fresh route. tick_ runs on, so equal moves also show that they do
    // not depend on the clock's value.
    Arrive(1, 2, 2);
    objects_[1].moves.clear();
    objects_[1].own_route->Init(true);
    objects_[1].wait_counter = 0;
    UnitRoute other;
    // Writes to state that searches share: the planner, ScratchRoute and DistanceReference. Object
    // 3 only lends its start and target and is not moved.
    auto between = [&] {
        other.Reset();
        other.Plan(3);
        other.FollowZonePath(3);
        ScratchRoute.full_length = 0;
        int32_t er = 0, ec = 0;
        other.RefreshLocalPath(er, ec, 3);
        DistanceReference = {5, 5, 5, 5};
        CELL_PATH path;
        FindCellPath(5, GetChebyshevDistance, 20, 20, 5, map_, path, 0, GroundStepCost);
    };
    RunTo(1, 400, between);
    EXPECT_EQ(objects_[1].moves, alone);
    // Proves that the extra searches found a route: from (22, 22) to (1, 1) takes at least 21
    // steps.
    EXPECT_GT(ScratchRoute.full_length, 20);
}

TEST_F(UnitRoutes, SavedRouteContinuesWithoutReplanning) {
    BuildWall(map_);
    UsePlanner();
    FakeObject& mover = Add(1, 2, 2);
    targets_[1] = {3, 20};
    RunTo(1, 12);
    const UnitRoute& route = *mover.info.route;
    ASSERT_GT(route.zone_length, 0);
    kl::ByteWriter saved;
    route.Write(saved);
    // Position, wait and clock are kept beside the saved route, because the run that follows
    // changes them and they are not taken from the route's bytes.
    const auto at = std::pair{mover.info.row, mover.info.column};
    const uint32_t plan_tick = route.plan_tick;
    const uint32_t resume_tick = tick_;
    const int32_t wait = mover.wait_counter;
    mover.moves.clear();
    RunTo(1, 40);
    const auto continued = mover.moves;
    ASSERT_FALSE(continued.empty());

    Arrive(1, at.first, at.second);
    // A reserved cell costs a wait of 15, so one left by the first run would throw the second out
    // of step.
    for (int32_t r = 0; r < map_.rows(); ++r)
        for (int32_t c = 0; c < map_.cols(); ++c) map_.Cell(r, c).flags &= uint8_t(~kCellReserved);
    mover.moves.clear();
    mover.wait_counter = wait;
    tick_ = resume_tick;
    UnitRoute& loaded = *mover.info.route;
    kl::ByteReader in(saved.bytes().data(), saved.size());
    ASSERT_TRUE(loaded.Read(in, map_));
    // Counted from here: staying at 0 means that the loaded route went on without looking for its
    // target again.
    approach_calls_ = 0;
    RunTo(1, 40);
    EXPECT_EQ(mover.moves, continued);
    EXPECT_EQ(approach_calls_, 0);
    EXPECT_EQ(loaded.plan_tick, plan_tick);
}

TEST_F(UnitRoutes, RouteOnAMapThePlannerDoesNotDescribeIsRefused) {
    UsePlanner();
    MapGrid other(24, 24, MAP_VIEW_SETUP{});
    other.map_number = 3;
    FakeObject& mover = Add(1, 2, 2);
    mover.info.map = &other;
    targets_[1] = {3, 20};
    EXPECT_FALSE(AdvanceUnitRoute(*mover.info.route, 1));
    EXPECT_EQ(mover.info.route->zone_result, 2);
    EXPECT_EQ(mover.wait_counter, 15);
    EXPECT_TRUE(mover.moves.empty());
    EXPECT_NE(Log().find("map 3"), std::string::npos);
}

TEST_F(UnitRoutes, RefreshLocalPathExpandsTheWholeRoute) {
    BuildWall(map_);
    UsePlanner();
    Add(1, 2, 2);
    targets_[1] = {3, 20};
    UnitRoute& route = ScratchRoute.route;
    route.Init(true);
    route.Plan(1);
    ASSERT_EQ(route.zone_result, 0);
    ScratchRoute.full_length = 0;
    ScratchRoute.full_overflow = false;
    int32_t end_row = -1, end_column = -1;
    route.RefreshLocalPath(end_row, end_column, 1);
    EXPECT_EQ(end_row, 3);
    EXPECT_EQ(end_column, 20);
    EXPECT_FALSE(ScratchRoute.full_overflow);
    // Replays the full path from the object's cell. Ending on the target over walkable cells shows
    // that it has no gaps and does not cut through the wall.
    int32_t r = 2, c = 2;
    for (int32_t i = 0; i < ScratchRoute.full_length; ++i) {
        r += DirectionSteps[ScratchRoute.full_path[i]].row;
        c += DirectionSteps[ScratchRoute.full_path[i]].column;
        EXPECT_NE(map_.Cell(r, c).flags & kCellWalkable, 0);
    }
    EXPECT_EQ(std::pair(r, c), std::pair(3, 20));
    EXPECT_EQ(route.look_ahead, 0);
}

// Two gaps in the wall; the near one is closed by three blocks in a row. With an attack range
// above 1 only the start wave runs, which keeps out of closed parts.
TEST_F(UnitRoutes, ThreeBlocksCloseThePartsAheadAndReplanInTheSameGeneration) {
    // Rows 2, 3, 20 and 21 stay open. The upper gap lies on the straight way from (2, 2) to (3,
    // 20), the lower one is a long detour.
    for (int32_t r = 0; r < 24; ++r)
        if (r != 2 && r != 3 && r != 20 && r != 21) map_.Cell(r, 12).flags = 0;
    UsePlanner();
    FakeObject& mover = Add(1, 2, 2);
    mover.info.attack_range = 2;
    targets_[1] = {3, 20};
    UnitRoute& route = *mover.info.route;
    route.Plan(1);
    ASSERT_EQ(route.zone_result, 0);
    ASSERT_GE(route.zone_length, 2);
    // Turns the zone path into the zones it enters by adding up the directions. It reads the route
    // when called, so the same lambda serves before and after the new plan.
    auto zones_entered = [&] {
        std::vector<std::pair<int, int>> zones;
        int zr = route.current_zone_row, zc = route.current_zone_column;
        for (int32_t i = 0; i < route.zone_length; ++i) {
            const uint8_t step = route.ZonePath()[size_t(i)];
            zr += DirectionSteps[step & 0x0F].row;
            zc += DirectionSteps[step & 0x0F].column;
            zones.push_back({zr, zc});
        }
        return zones;
    };
    const auto before = zones_entered();
    // Stands in for three blocks without playing them out. FollowZonePath then closes the zones
    // ahead, plans again and starts the new path at position 0 with the count cleared.
    route.blocked_count = 3;
    const uint16_t generation = planner_.generation;
    ASSERT_TRUE(route.FollowZonePath(1));
    EXPECT_EQ(planner_.generation, uint16_t(generation + 2));  // one generation for both searches
    EXPECT_EQ(route.blocked_count, 0);
    EXPECT_EQ(route.zone_position, 0);
    EXPECT_EQ(route.local_result, 0);
    const auto after = zones_entered();
    for (int i = 0; i < 2; ++i) {
        // A stamp equal to the current generation shows that the cost of -1 belongs to this search
        // and is not left from an earlier one. The new path must enter neither zone.
        const ZONE_PART& closed = planner_.Zone(before[i].first, before[i].second).small_parts[0];
        EXPECT_EQ(closed.stamp, planner_.generation);
        EXPECT_EQ(closed.cost, -1);
        EXPECT_EQ(std::count(after.begin(), after.end(), before[i]), 0);
    }
    EXPECT_NE(after, before);
}

}  // namespace
