/*
 * Runs RestampLandscapeStage on an 8 x 8 map and checks the cells, the zone rebuilds and the view
 * redraws that follow. The fixture replaces the global cell query hooks with lambdas that supply
 * footprints and visibility and record the calls made back to it. Each test then restamps one spot
 * and compares the map cells with those records.
 */
#include "map/landscape_stages.h"

#include <gtest/gtest.h>

#include <vector>

#include "map/cell_queries.h"

namespace {

constexpr uint16_t kBigStone = 3;    // 2 x 2
constexpr uint16_t kSmallStone = 4;  // 1 x 1
constexpr uint16_t kOtherBig = 5;    // 2 x 2

struct Rebuild {
    int32_t row, column, rows, columns;
    // Lets EXPECT_EQ compare whole vectors of recorded calls.
    bool operator==(const Rebuild&) const = default;
};

class LandscapeStages : public ::testing::Test {
protected:
    LandscapeStages() : map_(8, 8) {
        CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
        // Every sprite except kSmallStone reports a 2 x 2 footprint.
        hooks.describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE info;
            info.kind = kKindStone;
            info.rows = info.columns = sprite == kSmallStone ? 1 : 2;
            return info;
        };
        hooks.rebuild_zones_around = [this](MapGrid&, int32_t r, int32_t c, int32_t rows, int32_t columns) {
            rebuilds.push_back({r, c, rows, columns});
        };
        // Reads the member at call time, so a test can set visible after the fixture is built.
        hooks.footprint_visible = [this](const MapGrid&, int32_t, int32_t, int32_t, int32_t) { return visible; };
        hooks.invalidate_view = [this](MapGrid&) { ++invalidated; };
        for (int32_t r = 0; r < 8; ++r)
            for (int32_t c = 0; c < 8; ++c) map_.Cell(r, c).flags = kCellWalkable;
        // One big stone blocks rows 3-4 and columns 3-4, away from the map edges.
        for (int32_t r = 3; r < 5; ++r)
            for (int32_t c = 3; c < 5; ++c) {
                MAP_CELL& cell = map_.Cell(r, c);
                cell.object_sprite = cell.seen_sprite = kBigStone;
                cell.flags = 0;
            }
        map_.Cell(3, 3).amount = 40;
    }
    // The hooks outlive the fixture and three of them capture this, so they must not stay
    // installed.
    ~LandscapeStages() override { ResetCellQueryHooks(); }

    MapGrid map_;
    std::vector<Rebuild> rebuilds;
    bool visible = false;
    int invalidated = 0;
};

TEST_F(LandscapeStages, SmallerStageFreesTheRestOfTheFootprintAndRebuildsZones) {
    RestampLandscapeStage(map_, 3, 3, kSmallStone);
    EXPECT_EQ(map_.Cell(3, 3).object_sprite, kSmallStone);
    EXPECT_FALSE(map_.Cell(3, 3).flags & kCellWalkable);
    EXPECT_EQ(map_.Cell(3, 3).amount, 0);  // the caller writes it again
    // The old 2 x 2 footprint minus the new 1 x 1 leaves these three cells, walkable again but
    // marked unseen because visible is false.
    for (auto [r, c] : {std::pair{3, 4}, {4, 3}, {4, 4}}) {
        const MAP_CELL& cell = map_.Cell(r, c);
        EXPECT_EQ(cell.object_sprite, kNoSprite) << r << "," << c;
        EXPECT_EQ(cell.flags & (kCellWalkable | kCellUnseen), kCellWalkable | kCellUnseen) << r << "," << c;
    }
    // The rebuilt area is the old 2 x 2 footprint, not the new 1 x 1.
    EXPECT_EQ(rebuilds, (std::vector<Rebuild>{{3, 3, 2, 2}}));
    EXPECT_EQ(invalidated, 0);
}

TEST_F(LandscapeStages, SameFootprintKeepsTheZonesAndAVisibleSpotIsSeenAndRedrawn) {
    visible = true;
    RestampLandscapeStage(map_, 3, 3, kOtherBig);
    for (int32_t r = 3; r < 5; ++r)
        for (int32_t c = 3; c < 5; ++c) {
            EXPECT_EQ(map_.Cell(r, c).object_sprite, kOtherBig);
            EXPECT_EQ(map_.Cell(r, c).seen_sprite, kOtherBig);
            EXPECT_EQ(map_.Cell(r, c).flags & (kCellWalkable | kCellUnseen), 0);
        }
    // Both sprites cover 2 x 2, so the same four cells stay blocked.
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_EQ(invalidated, 1);
}

TEST_F(LandscapeStages, NoObjectOrOffTheMapChangesNothing) {
    RestampLandscapeStage(map_, 0, 0, kSmallStone);
    RestampLandscapeStage(map_, -1, 20, kSmallStone);
    EXPECT_EQ(map_.Cell(0, 0).object_sprite, kNoSprite);
    EXPECT_TRUE(rebuilds.empty());
}

TEST_F(LandscapeStages, FootprintAtTheMapEdgeIsClipped) {
    map_.Cell(7, 7).object_sprite = kSmallStone;
    map_.Cell(7, 7).flags = 0;
    // Growing from 1 x 1 to 2 x 2 here would reach row 8 and column 8, so only the corner cell is
    // on the map.
    RestampLandscapeStage(map_, 7, 7, kBigStone);
    EXPECT_EQ(map_.Cell(7, 7).object_sprite, kBigStone);
}

}  // namespace
