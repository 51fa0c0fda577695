/*
 * Fixes the order in which the cells around an object's footprint are handed to a handler, and
 * checks the distance metrics and the cell-to-screen conversion against worked values. The border
 * scans take their map size, handler and stop count from globals, so the fixture swaps in a 40 by
 * 40 map and a handler that records visits, and puts the globals back afterwards. Place sets up
 * the object, and Scan picks the scan function by the object's effective facing.
 */
#include "sim/footprint_scans.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/object_type.h"
#include "sim/game_object.h"

namespace {

// The defaulted comparison lets whole vectors of visits be compared, so a wrong order fails as
// surely as a wrong cell.
struct Visit {
    int32_t x, y, pass;
    bool operator==(const Visit&) const = default;
};

class BorderScan : public ::testing::Test {
protected:
    BorderScan() {
        saved_bounds_ = FootprintScanBounds;
        FootprintScanBounds = [](const GAME_OBJECT&, int32_t& rows, int32_t& columns) {
            rows = columns = 40;
            return true;
        };
        FootprintScanState = {};
        // The handler holds the fixture's this pointer, so the destructor has to reset the state
        // before the fixture is gone.
        FootprintScanState.handler = [this](int32_t x, int32_t y, GAME_OBJECT&, int32_t pass) {
            visits.push_back({x, y, pass});
        };
    }
    ~BorderScan() override {
        FootprintScanBounds = saved_bounds_;
        FootprintScanState = {};
    }
    void Place(int w, int h, int x, int y, int facing, bool mirrored = false) {
        type.footprintWidth = static_cast<uint8_t>(w);
        type.footprintHeight = static_cast<uint8_t>(h);
        object.type = &type;
        object.cellX = static_cast<int16_t>(x);
        object.cellY = static_cast<int16_t>(y);
        object.direction = facing;
        object.mirrored = mirrored ? 1 : 0;
    }
    // The table is indexed by the effective facing, not by object.direction, so a mirrored object
    // gets another scan.
    void Scan() { FootprintBorderScans[EffectiveFacing(object)](object); }

    OBJECT_TYPE type;
    GAME_OBJECT object;
    std::vector<Visit> visits;

private:
    std::function<bool(const GAME_OBJECT&, int32_t&, int32_t&)> saved_bounds_;
};

// Odd facings walk one whole side; even ones take a corner and then one neighbour on each
// adjoining side. For 3x2 facing 6 at (10, 10) that is (13, 12), then (13, 11) and (12, 12). A 1x1
// object has no such neighbours, so the corner is its only cell.
TEST_F(BorderScan, VisitsEachSideAndCornerInItsOrder) {
    struct Case {
        int w, h, facing;
        std::vector<Visit> cells;  // relative to the object at (10, 10)
    };
    const std::vector<Case> cases = {
        {1, 1, 0, {{-1, 1, 0}}},
        {3, 2, 6, {{3, 2, 0}, {3, 1, 0}, {2, 2, 0}}},
        {3, 2, 0, {{-1, 2, 0}, {0, 2, 0}, {-1, 1, 0}}},
        {3, 2, 1, {{-1, 0, 0}, {-1, 1, 0}}},
        {2, 2, 2, {{-1, -1, 0}, {0, -1, 0}, {-1, 0, 0}}},
        {3, 2, 3, {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}}},
        {2, 2, 4, {{2, -1, 0}, {1, -1, 0}, {2, 0, 0}}},
        {1, 3, 5, {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}}},
        {2, 1, 7, {{0, 1, 0}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        visits.clear();
        Place(c.w, c.h, 10, 10, c.facing);
        Scan();
        std::vector<Visit> expected;
        for (const Visit& v : c.cells) expected.push_back({10 + v.x, 10 + v.y, v.pass});
        EXPECT_EQ(visits, expected) << c.w << "x" << c.h << " facing " << c.facing;
    }
}

TEST_F(BorderScan, MirroredObjectScansTheMirroredFacing) {
    Place(3, 2, 10, 10, 2, true);
    EXPECT_EQ(EffectiveFacing(object), 6);
    Place(3, 2, 10, 10, 0, true);
    EXPECT_EQ(EffectiveFacing(object), 0);
}

TEST_F(BorderScan, BothPassesRunOnACellBeforeTheCountIsTested) {
    FootprintScanState.slotMode = 3;
    FootprintScanState.remaining = 1;
    // A copy of the recording handler, taken before the replacement below wraps it; calling
    // through the global instead would make the new handler call itself.
    auto handler = FootprintScanState.handler;
    FootprintScanState.handler = [&](int32_t x, int32_t y, GAME_OBJECT& o, int32_t pass) {
        handler(x, y, o, pass);
        if (pass == 1) FootprintScanState.remaining = 0;
    };
    // This side has three cells. The count reaches 0 during pass 1 of the first one, so the other
    // two must not be visited.
    Place(3, 2, 10, 10, 3);
    Scan();
    EXPECT_EQ(visits, (std::vector<Visit>{{10, 9, 0}, {10, 9, 1}}));
}

TEST_F(BorderScan, CellsOffTheMapAreSkippedWithoutCountingThem) {
    FootprintScanState.remaining = 0;  // stops after the first cell on the map
    Place(2, 2, 0, 5, 0);               // (-1, 7), (0, 7), then (-1, 6)
    Scan();
    // Cell (-1, 7) comes first but lies off the map, and the scan goes on to (0, 7) although the
    // count is already 0. The count is tested after that visit, which keeps (-1, 6) out.
    EXPECT_EQ(visits, (std::vector<Visit>{{0, 7, 0}}));

    visits.clear();
    FootprintScanState.remaining = 5;
    FootprintScanState.slotMode = 2;  // air pass only
    // Facing 5 looks at column x + 1. From 39 that is 40, just off the map, while from 38 it is
    // 39, the last valid column.
    Place(1, 1, 39, 39, 5);
    Scan();
    EXPECT_TRUE(visits.empty());
    Place(1, 1, 38, 39, 5);
    Scan();
    EXPECT_EQ(visits, (std::vector<Visit>{{39, 39, 1}}));
}

TEST(DistanceMetricWords, EuclidRoundsHalvesDownAndLeavesTheChebyshevDistance) {
    struct Case {
        int a, b, distance, result;
    };
    // The returned distance and the stored result differ on purpose: for (2, 2) the root of 8 is
    // 2.83 and rounds to 3, while the larger of the two offsets is 2.
    const Case cases[] = {{1, 1, 1, 1}, {2, 1, 2, 2}, {2, 2, 3, 2}, {0, 0, 0, 0}, {3, 0, 3, 3}};
    const DISTANCE_REFERENCE saved = DistanceReference;
    for (const Case& c : cases) {
        DistanceReference = {0, 0, 0, 0, 1, 1, -1};
        EXPECT_EQ(DistanceMetrics[2](c.a, c.b), c.distance) << c.a << "," << c.b;
        EXPECT_EQ(DistanceReference.result, c.result) << c.a << "," << c.b;
    }
    // A point inside the reference rectangle is at 0 by every rectangle metric.
    for (int index : {1, 3, 5, 7}) {
        DistanceReference = {2, 2, 6, 5, 1, 1, -1};
        EXPECT_EQ(DistanceMetrics[index](4, 3), 0) << index;
        EXPECT_EQ(DistanceReference.result, 0) << index;
    }
    DistanceReference = saved;
}

TEST(CellToScreenCentre, DividesTowardZero) {
    struct Case {
        int32_t x, y, w, h, sx, sy;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 15, 0},    // (0 - 1) / 2 is 0, not -1
        {2, 3, 3, 1, 111, 0},   // 24 + (-17) / 2 - 16, the half toward zero
        {4, 1, 2, 2, 111, -24},
        {0, 5, 1, 4, 119, 51},
    };
    for (const Case& c : cases) {
        // The conversion overwrites its arguments with the screen position, so it works on copies
        // and the case stays intact for the messages.
        int32_t x = c.x, y = c.y;
        CellToScreenCentre(x, y, c.w, c.h);
        EXPECT_EQ(x, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.sy) << c.x << "," << c.y;
    }
}

}  // namespace
