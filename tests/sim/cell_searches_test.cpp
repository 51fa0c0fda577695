#include "sim/cell_searches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/base/random.h"
#include "map/grid_path.h"
#include "map/unit_route.h"
#include "search_fixture.h"
#include "sim/resource_choice.h"
#include "sim/route_probes.h"
#include "sim/sim_random.h"

namespace {

using kl::test::kFlyer;
using kl::test::kGatherer;
using kl::test::kStore;

class CellSearches : public kl::test::SearchMap {};

TEST_F(CellSearches, RandomCellNearTheEdgeKeepsOffTheBorderRows) {
    struct Case {
        int16_t x, y;
        uint16_t type;
    };
    const Case cases[] = {{0, 0, kFlyer}, {1, 22, kFlyer}, {23, 23, kFlyer}, {2, 2, kGatherer}, {21, 1, kGatherer}};
    for (const Case& c : cases) {
        GAME_OBJECT* unit = Add(c.type, 0, c.x, c.y);
        for (int run = 0; run < 200; ++run) {
            int32_t x = c.x, y = c.y;
            PickRandomCellNear(*unit, x, y);
            if (x == c.x && y == c.y) continue;
            EXPECT_GT(x, 1) << c.x << "," << c.y;
            EXPECT_LT(x, map_.rows() - 1) << c.x << "," << c.y;
            EXPECT_GT(y, 1) << c.x << "," << c.y;
            EXPECT_LT(y, map_.cols() - 1) << c.x << "," << c.y;
            EXPECT_LE(std::abs(x - c.x), 5);
            EXPECT_LE(std::abs(y - c.y), 5);
        }
    }
}

TEST_F(CellSearches, RandomCellAddsBothDrawsOfATryToTheDrawSum) {
    GAME_OBJECT* flyer = Add(kFlyer, 0, 12, 12);
    int32_t x = 12, y = 12;
    RANDOM_DRAW_SUM = 0;
    PickRandomCellNear(*flyer, x, y);  // inside the map every first candidate fits
    EXPECT_EQ(static_cast<int32_t>(RANDOM_DRAW_SUM), (x - 12) + (y - 12));
}

TEST_F(CellSearches, RandomCellGivesUpAfterTwelveTries) {
    // A walker shut in a single cell: every candidate lies in another route area.
    for (int32_t x = 9; x <= 15; ++x)
        for (int32_t y = 9; y <= 15; ++y)
            if (x != 12 || y != 12) Rock(x, y);
    Areas();
    GAME_OBJECT* unit = Add(kGatherer, 0, 12, 12);
    const uint32_t state = RANDOM_STATE;
    RANDOM_DRAW_SUM = 0;
    int32_t x = 12, y = 12;
    PickRandomCellNear(*unit, x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 12);
    const uint32_t sum = RANDOM_DRAW_SUM;
    RANDOM_STATE = state;
    RANDOM_DRAW_SUM = 0;
    for (int i = 0; i < 24; ++i) SimRandom(5, -5);
    EXPECT_EQ(sum, RANDOM_DRAW_SUM);
}

TEST_F(CellSearches, GathererWithoutStoreFindsNothing) {
    Tree(5, 6);
    GAME_OBJECT* unit = Add(kGatherer, 0, 5, 5);
    int32_t x = -7, y = -7;
    EXPECT_FALSE(FindResourceToGather(x, y, true, kResourceWood, *unit));
    EXPECT_FALSE(FindResourceToGather(x, y, false, 0, *unit));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
}

TEST_F(CellSearches, NearestTreeByRouteFromTheStorePoint) {
    Tree(10, 14);
    Tree(10, 7);
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 5);
    unit->storeX = 10;
    unit->storeY = 10;
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FindResourceToGather(x, y, false, kResourceWood, *unit));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 7);
}

TEST_F(CellSearches, TreeWorkedByAnotherGathererIsSkipped) {
    Tree(10, 7);
    Tree(10, 14);
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 5);
    unit->storeX = 10;
    unit->storeY = 10;
    GAME_OBJECT* other = Add(kGatherer, 0, 9, 7);
    other->storeX = 10;
    other->storeY = 7;
    struct Case {
        int32_t code;
        int32_t expect_y;
    };
    // Only a gatherer whose command is gathering at that tree takes it.
    for (const Case& c : {Case{2, 7}, Case{kOrderGather, 14}}) {
        other->command.code = c.code;
        EXPECT_EQ(IsResourceCellTaken(*unit, 10, 7), c.code == kOrderGather);
        int32_t x = -1, y = -1;
        ASSERT_TRUE(FindResourceToGather(x, y, false, kResourceWood, *unit));
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, c.expect_y) << "command " << c.code;
    }
    EXPECT_FALSE(IsResourceCellTaken(*other, 10, 7));  // never taken from itself
}

TEST_F(CellSearches, BuildingSearchRunsFirstWithThePreferFlag) {
    Tree(3, 3);    // near the store building
    Tree(20, 20);  // near the store point
    GAME_OBJECT* store = Add(kStore, 0, 4, 5);
    GAME_OBJECT* unit = Add(kGatherer, 0, 12, 12);
    unit->storeObject = store;
    unit->storeX = 20;
    unit->storeY = 19;
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FindResourceToGather(x, y, true, kResourceWood, *unit));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    ASSERT_TRUE(FindResourceToGather(x, y, false, kResourceWood, *unit));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
}

TEST_F(CellSearches, OtherKindWhenTheWantedOneIsMissing) {
    Landscape(kl::test::kStoneSprite, 8, 8);
    GAME_OBJECT* unit = Add(kGatherer, 0, 8, 4);
    unit->storeX = 8;
    unit->storeY = 6;
    int32_t x = -1, y = -1;
    ASSERT_TRUE(FindResourceToGather(x, y, false, kResourceWood, *unit));
    EXPECT_EQ(x, 8);  // the stone's origin, not a cell of its body
    EXPECT_EQ(y, 8);
}

TEST_F(CellSearches, RouteLengthMinusOneWhenWalledOff) {
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 10);
    EXPECT_GT(GetRouteLengthTo(10, 16, *unit), 0);
    // Trees round the unit: the same route area, but no step leads out.
    for (int32_t x = 9; x <= 11; ++x)
        for (int32_t y = 9; y <= 11; ++y)
            if (x != 10 || y != 10) Tree(x, y);
    Areas();
    EXPECT_EQ(GetRouteLengthTo(10, 16, *unit), -1);
}

// The shortcut that skips path searches which cannot win must pick what measuring every
// candidate picks.
TEST_F(CellSearches, ShortcutPicksThePlainRulesCell) {
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int found = 0;
    // Random forests of growing density with stones and rocks; every third map has lanes
    // through a thick forest, where many path searches fail.
    for (int map = 0; map < 9; ++map) {
        FreeObjectPools();
        CreateObjectPools(true);
        const uint32_t density = 20 + 8 * static_cast<uint32_t>(map);  // percent of cells with trees
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) {
                map_.Cell(x, y) = MAP_CELL{};
                map_.Cell(x, y).flags = kCellWalkable;
                const bool lane = map % 3 == 2 && (x % 6 == 0 || y % 9 == 0);
                const uint32_t roll = next(100);
                if (lane) continue;
                if (roll < density) Tree(x, y);
                else if (roll < density + 3) Landscape(kl::test::kStoneSprite, x, y);
                else if (next(100) < 5) Rock(x, y);
            }
        const int16_t ux = static_cast<int16_t>(2 + next(20)), uy = static_cast<int16_t>(2 + next(20));
        map_.Cell(ux, uy) = MAP_CELL{};
        map_.Cell(ux, uy).flags = kCellWalkable;
        Areas();
        GAME_OBJECT* unit = Add(kGatherer, 0, ux, uy);
        unit->storeX = static_cast<uint16_t>(next(24));
        unit->storeY = static_cast<uint16_t>(next(24));
        GAME_OBJECT* store = Add(kStore, 0, static_cast<int16_t>(next(22)), static_cast<int16_t>(next(22)));
        unit->storeObject = store;
        unit->trajectoryFlags = static_cast<uint8_t>(map % 2);
        for (bool prefer : {false, true}) {
            const int32_t kind = prefer ? kResourceWood : kResourceStone;
            int32_t fast_x = -1, fast_y = -1, plain_x = -1, plain_y = -1;
            RouteLengthShortcut = true;
            const bool fast = FindResourceToGather(fast_x, fast_y, prefer, kind, *unit);
            RouteLengthShortcut = false;
            const bool plain = FindResourceToGather(plain_x, plain_y, prefer, kind, *unit);
            EXPECT_EQ(fast, plain) << "map " << map;
            found += fast ? 1 : 0;
            EXPECT_EQ(fast_x, plain_x) << "map " << map;
            EXPECT_EQ(fast_y, plain_y) << "map " << map;
        }
    }
    EXPECT_GE(found, 12);  // most maps give a cell to compare
}

// A forest of 3 x 3 blocks with one-cell lanes, gatherers standing in the lanes: many path
// searches fail there, and the store point's and the store's rings overlap, so that the second
// search asks for cells the first one measured.
class LaneForest : public kl::test::SearchMap {
protected:
    LaneForest() : SearchMap(44) {}
};

TEST_F(LaneForest, ShortcutPicksThePlainRulesCellAmongStandingGatherers) {
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto lane = [](int32_t v) { return v % 4 == 0; };
    int found = 0;
    for (int round = 0; round < 6; ++round) {
        FreeObjectPools();
        CreateObjectPools(true);
        const uint32_t standing = 30 + 12 * static_cast<uint32_t>(round);  // percent of lane cells
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) {
                map_.Cell(x, y) = MAP_CELL{};
                map_.Cell(x, y).flags = kCellWalkable;
                if (!lane(x) && !lane(y)) Tree(x, y);
            }
        Areas();
        // A free lane cell within 12 of the corner at (from, from).
        auto lane_cell = [&](int16_t& x, int16_t& y, int32_t from) {
            do {
                x = static_cast<int16_t>(from + static_cast<int32_t>(next(12)));
                y = static_cast<int16_t>(from + 4 * static_cast<int32_t>(next(3)));
                if (next(2) != 0) std::swap(x, y);
            } while ((map_.Cell(x, y).flags & kCellOccupied) != 0);
        };
        // The unit far from its store: the trees near the store lie many steps away.
        int16_t ux = 0, uy = 0;
        lane_cell(ux, uy, 0);
        GAME_OBJECT* unit = Add(kGatherer, 0, ux, uy);
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y)
                if ((lane(x) || lane(y)) && (map_.Cell(x, y).flags & kCellOccupied) == 0 && next(100) < standing)
                    Add(kGatherer, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        int16_t sx = 0, sy = 0;
        lane_cell(sx, sy, 28);
        GAME_OBJECT* store = Add(kStore, 0, sx, sy);
        unit->storeObject = store;
        unit->storeX = static_cast<uint16_t>(std::clamp<int32_t>(sx + static_cast<int32_t>(next(21)) - 10, 0, 43));
        unit->storeY = static_cast<uint16_t>(std::clamp<int32_t>(sy + static_cast<int32_t>(next(21)) - 10, 0, 43));
        unit->trajectoryFlags = static_cast<uint8_t>(round % 2);
        for (bool prefer : {false, true}) {
            for (int32_t kind : {kResourceWood, kResourceStone}) {
                int32_t fast_x = -1, fast_y = -1, plain_x = -1, plain_y = -1;
                RouteLengthShortcut = true;
                const bool fast = FindResourceToGather(fast_x, fast_y, prefer, kind, *unit);
                RouteLengthShortcut = false;
                const bool plain = FindResourceToGather(plain_x, plain_y, prefer, kind, *unit);
                RouteLengthShortcut = true;
                EXPECT_EQ(fast, plain) << "round " << round;
                EXPECT_EQ(fast_x, plain_x) << "round " << round;
                EXPECT_EQ(fast_y, plain_y) << "round " << round;
                found += fast ? 1 : 0;
            }
        }
    }
    EXPECT_GE(found, 12);  // most searches give a cell to compare
}

// A lane forest on a larger map, the unit in its corner: the count needs many layers to cover
// all it can reach, so that a tree walled in by standing gatherers is told by its pocket.
class WalledLanes : public kl::test::SearchMap {
protected:
    WalledLanes() : SearchMap(64) {
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y)
                if (x % 4 != 0 && y % 4 != 0) Tree(x, y);
        Areas();
    }
};

TEST_F(WalledLanes, TreeInAPocketOfStandingGatherersIsBoundedWithoutASearch) {
    struct Case {
        const char* what;
        int32_t tx, ty;  // the tree, reached from the lane cells next to it (its range is 1)
        std::vector<std::pair<int16_t, int16_t>> standing;
        bool walled;       // no way to the tree at all
        int counted_all;   // 1 the count spread over everything the unit can reach, 0 not, -1 either
    };
    std::vector<std::pair<int16_t, int16_t>> quarter;
    for (int16_t v = 32; v < 64; ++v) {
        quarter.emplace_back(32, v);
        if (v != 32) quarter.emplace_back(v, 32);
    }
    const Case cases[] = {
        {"both ends of the lane piece held", 23, 26, {{24, 25}, {24, 27}}, true, 0},
        {"one end open", 23, 26, {{24, 25}}, false, 0},
        // Far along the lanes, so that the pocket is looked at before the count gets there.
        {"the crossing held: a diagonal step passes it", 43, 46, {{44, 44}, {44, 47}}, false, -1},
        {"the far piece closed", 43, 46, {{44, 45}, {44, 47}}, true, 0},
        // Row 32 and column 32 held from their crossing on: the quarter beyond, lanes of some
        // four hundred cells, is too large for the pocket's flood; the count proves it.
        {"a walled quarter", 47, 50, quarter, true, 1},
    };
    for (const Case& c : cases) {
        FreeObjectPools();
        CreateObjectPools(true);
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) map_.Cell(x, y).flags &= ~kCellOccupied;
        GAME_OBJECT* unit = Add(kGatherer, 0, 0, 0);
        for (auto [x, y] : c.standing) Add(kGatherer, 0, x, y);
        RouteLengthProbe probe(*unit);
        const int32_t bound = probe.LowerBound(c.tx, c.ty, 500);
        RouteLengthShortcut = false;
        const int32_t measured = RouteLengthProbe(*unit).Measure(c.tx, c.ty);
        RouteLengthShortcut = true;
        EXPECT_EQ(bound == 500, c.walled) << c.what;
        if (c.counted_all >= 0) {
            EXPECT_EQ(probe.ReachedAll(kCellPathMax), c.counted_all == 1) << c.what;
        }
        if (c.walled) {
            EXPECT_EQ(measured, -1) << c.what;
        }
        if (measured >= 0) {
            EXPECT_LE(bound, measured) << c.what;
        }
    }
}

// Gatherers crowding the lanes wall many trees in: the shortcut, which tells those by their
// pockets, picks what measuring every candidate picks.
TEST_F(WalledLanes, ShortcutPicksThePlainRulesCellAmongPockets) {
    uint32_t seed = 2026;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int found = 0;
    for (int round = 0; round < 8; ++round) {
        FreeObjectPools();
        CreateObjectPools(true);
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) map_.Cell(x, y).flags &= ~kCellOccupied;
        // The unit in the far corner, or every second round halfway to the store.
        const int32_t from = round % 2 == 0 ? 0 : 24;
        const int16_t ux = static_cast<int16_t>(from + 4 * next(4)), uy = static_cast<int16_t>(from + 4 * next(4));
        GAME_OBJECT* unit = Add(kGatherer, 0, ux, uy);
        // Gatherers on both ends of some lane pieces between crossings, closing the cell
        // between them in, and a few more here and there.
        const uint32_t closed = 10 + 5 * static_cast<uint32_t>(round), standing = 5 + static_cast<uint32_t>(round);
        auto stand = [&](int32_t x, int32_t y) {
            const bool near_unit = std::abs(x - ux) <= 2 && std::abs(y - uy) <= 2;
            if (map_.InMap(x, y) && !near_unit && map_.Cell(x, y).flags == kCellWalkable)
                Add(kGatherer, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        };
        for (int32_t a = 0; a < map_.rows(); a += 4)
            for (int32_t b = 0; b + 4 < map_.cols(); b += 4) {
                if (next(100) < closed) stand(a, b + 1), stand(a, b + 3);
                if (next(100) < closed) stand(b + 1, a), stand(b + 3, a);
            }
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y)
                if ((x % 4 == 0 || y % 4 == 0) && next(100) < standing) stand(x, y);
        // The store far from the unit: its trees lie many steps away.
        GAME_OBJECT* store = Add(kStore, 0, static_cast<int16_t>(44 + 4 * next(4)), static_cast<int16_t>(44 + 4 * next(4)));
        unit->storeObject = store;
        unit->storeX = static_cast<uint16_t>(36 + next(24));
        unit->storeY = static_cast<uint16_t>(36 + next(24));
        unit->trajectoryFlags = static_cast<uint8_t>(round % 2);
        for (bool prefer : {false, true}) {
            int32_t fast_x = -1, fast_y = -1, plain_x = -1, plain_y = -1;
            RouteLengthShortcut = true;
            const bool fast = FindResourceToGather(fast_x, fast_y, prefer, kResourceWood, *unit);
            RouteLengthShortcut = false;
            const bool plain = FindResourceToGather(plain_x, plain_y, prefer, kResourceWood, *unit);
            RouteLengthShortcut = true;
            EXPECT_EQ(fast, plain) << "round " << round;
            EXPECT_EQ(fast_x, plain_x) << "round " << round;
            EXPECT_EQ(fast_y, plain_y) << "round " << round;
            found += fast ? 1 : 0;
        }
    }
    EXPECT_GE(found, 4);  // most searches give a cell to compare
}

TEST_F(CellSearches, EqualRoutesGoToTheFirstCellOfTheRing) {
    // Both trees lie on ring 2 of the store point and nine steps from the unit; the ring lists
    // its first row first.
    Tree(8, 12);
    Tree(12, 12);
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 2);
    unit->storeX = 10;
    unit->storeY = 12;
    for (bool shortcut : {true, false}) {
        RouteLengthShortcut = shortcut;
        int32_t x = -1, y = -1;
        ASSERT_TRUE(FindResourceToGather(x, y, false, kResourceWood, *unit));
        EXPECT_EQ(x, 8) << shortcut;
        EXPECT_EQ(y, 12) << shortcut;
    }
}

TEST_F(CellSearches, RallyPointSendsAGathererToTheNearestTree) {
    Tree(14, 16);
    GAME_OBJECT* building = Add(kStore, 0, 10, 10);
    building->rallyX = 14;
    building->rallyY = 14;
    building->patrolAX = kResourceWood;
    GAME_OBJECT* unit = Add(kGatherer, 0, 12, 12);  // the object made last
    SendUnitToRallyPoint(*building);
    EXPECT_EQ(unit->storeX, 14);
    EXPECT_EQ(unit->storeY, 14);
    EXPECT_EQ(unit->storeObject, building);
    EXPECT_EQ(unit->carriedKind, kResourceWood);
    const QUEUED_COMMAND& command = unit->GetCurrentCommand();
    EXPECT_EQ(command.code, kOrderGather);
    EXPECT_EQ(command.x, 14);
    EXPECT_EQ(command.y, 16);
}

TEST_F(CellSearches, NoRallyPointNoOrder) {
    GAME_OBJECT* building = Add(kStore, 0, 10, 10);
    GAME_OBJECT* unit = Add(kGatherer, 0, 12, 12);
    SendUnitToRallyPoint(*building);
    EXPECT_EQ(unit->queueCount, 0);
    EXPECT_EQ(unit->storeObject, nullptr);
}

TEST_F(CellSearches, EnemySightOfTheArea) {
    ENEMY_LIST[0].count = 1;
    ENEMY_LIST[0].players[0] = 1;
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 10);
    EXPECT_FALSE(IsAreaSeenByEnemy(4, *unit));
    map_.Visibility(1, 7, 7) = 1;  // one viewer is not enough
    EXPECT_FALSE(IsAreaSeenByEnemy(4, *unit));
    map_.Visibility(1, 7, 7) = 2;
    EXPECT_TRUE(IsAreaSeenByEnemy(4, *unit));
    EXPECT_FALSE(IsAreaSeenByEnemy(1, *unit));
    unit->invisibleMode = 1;  // camouflaged: only detection counts
    EXPECT_FALSE(IsAreaSeenByEnemy(4, *unit));
    map_.Detection(1, 6, 6) = 1;
    EXPECT_TRUE(IsAreaSeenByEnemy(4, *unit));
    ENEMY_LIST[0].count = 0;
}

TEST_F(CellSearches, UnseenSpotIsAMoveOutOfSight) {
    ENEMY_LIST[0].count = 1;
    ENEMY_LIST[0].players[0] = 1;
    GAME_OBJECT* unit = Add(kGatherer, 0, 5, 5);
    QUEUED_COMMAND out;
    EXPECT_FALSE(PickUnseenSpotNear(*unit, 2, out));  // nobody sees it: nothing to do
    for (int32_t hx = 0; hx < 6; ++hx)
        for (int32_t hy = 0; hy < 6; ++hy) map_.Visibility(1, hx, hy) = 2;
    ASSERT_TRUE(PickUnseenSpotNear(*unit, 2, out));
    EXPECT_EQ(out.code, 2);
    EXPECT_EQ(out.target, nullptr);
    EXPECT_GE(out.x, 0);
    EXPECT_LT(out.x, map_.rows() - 1);
    EXPECT_GE(out.y, 0);
    EXPECT_LT(out.y, map_.cols() - 1);
    EXPECT_TRUE(out.x > 13 || out.y > 13);  // outside the seen half-cells with the radius
    ENEMY_LIST[0].count = 0;
}

TEST_F(CellSearches, GroupTargetReachedNearItOrBesideASettledMember) {
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 10);
    unit->aiCommand = 5;
    SettleFlag(*unit, false) = 1;
    int recorded = 0;
    GetCellSearchHooks().recordArrivedGatherer = [&](GAME_OBJECT&) { ++recorded; };
    EXPECT_TRUE(HasReachedGroupTarget(13, 14, *unit, false));  // 5 cells away
    EXPECT_FALSE(HasReachedGroupTarget(14, 15, *unit, false));
    EXPECT_FALSE(HasReachedGroupTarget(20, 20, *unit, false));
    GAME_OBJECT* other = Add(kGatherer, 0, 12, 12);
    other->aiCommand = 5;
    SettleFlag(*other, false) = 1;  // not settled yet
    EXPECT_FALSE(HasReachedGroupTarget(20, 20, *unit, false));
    SettleFlag(*other, false) = 0;
    EXPECT_TRUE(HasReachedGroupTarget(20, 20, *unit, false));
    EXPECT_EQ(SettleFlag(*unit, false), 0);
    EXPECT_EQ(recorded, 1);
    other->aiCommand = 6;
    SettleFlag(*unit, false) = 1;
    EXPECT_FALSE(HasReachedGroupTarget(20, 20, *unit, false));
}

TEST_F(CellSearches, StopAlongAStraightRoute) {
    GAME_OBJECT* flyer = Add(kFlyer, 0, 3, 3);
    int32_t x = -1, y = -1;
    ASSERT_TRUE(PickStopAlongRoute(*flyer, 18, 18, false, false, x, y));
    // The end cell itself has a free 4 x 4 block four cells up and left of it.
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 14);
}

}  // namespace
