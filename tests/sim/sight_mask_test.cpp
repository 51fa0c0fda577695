/*
 * Checks how objects uncover the map for their owner. A cache hands out sight masks by footprint
 * and range, converted from cells to half-cells; applying a mask raises the owner's counter of
 * each half-cell seen, and removing it lowers them again while leaving a trace of what was
 * explored. The first tests look at the cache and its link codes alone. The fixture's tests then
 * add and remove objects on a small map with a ridge, where higher ground stops a ground unit but
 * not a flyer. One test draws the result as a picture.
 */
#include "sim/sight_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/object_type.h"
#include "engine/surface/png_encode.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/object_sight.h"

namespace {

constexpr int kPlayer = 2;
constexpr uint8_t kUnitKind = 3;
// Ground classes of the map: a ground unit standing on kLow cannot see onto or past kHigh.
constexpr uint8_t kLow = 1;
constexpr uint8_t kHigh = 3;

// The rounded distance of a half-cell offset from a 1 x 1 footprint.
int Distance(int dr, int dc) { return static_cast<int>(std::lround(std::sqrt(double(dr * dr + dc * dc)))); }

// A 48 x 48 map, low ground but for a ridge of higher ground down cell columns 24-27 (half
// columns 12 and 13); only the players' counters are looked at.
class SightMask : public testing::Test {
protected:
    SightMask() : map_(48, 48, MAP_VIEW_SETUP{}) {
        saved_viewers_ = FogViewingPlayers;
        FogViewingPlayers = 0;
        saved_map_ = LoadedMaps[0];
        // The object functions are given no map, so they have to find this one among the loaded
        // maps.
        LoadedMaps[0] = &map_;
        for (int row = 0; row < map_.rows(); ++row)
            for (int column = 0; column < map_.cols(); ++column)
                map_.Cell(row, column).cell_class = column >= 24 && column <= 27 ? kHigh : kLow;
        ground_.kind = kUnitKind;
        ground_.moveClass = 4;
        flyer_.kind = kUnitKind;
        flyer_.moveClass = 8;
        // Sight 10 in cells makes a range of 5 half-cells. All player copies are filled, so the
        // owner does not matter unless a test changes a copy.
        for (OBJECT_TYPE* type : {&ground_, &flyer_})
            for (int p = 0; p < kPlayerCopies; ++p) type->sightMasks[p] = GetSightMask(1, 10, 1);
    }
    // The map is a member and dies with the fixture, so the global pointer to it has to be put
    // back first.
    ~SightMask() override {
        FogViewingPlayers = saved_viewers_;
        LoadedMaps[0] = saved_map_;
        GetObjectSightHooks() = OBJECT_SIGHT_HOOKS{};
    }

    // Returns a copy, which later additions and removals do not change. The layer is stored row by
    // row in half-cells.
    std::vector<uint16_t> Counters(int player) const {
        const uint16_t* layer = map_.VisibilityLayer(player);
        return {layer, layer + size_t(map_.half_rows()) * size_t(map_.half_cols())};
    }
    std::vector<uint8_t> Detections(int player) const {
        const uint8_t* layer = map_.DetectionLayer(player);
        return {layer, layer + size_t(map_.half_rows()) * size_t(map_.half_cols())};
    }
    // The counters one object adds, seen from a map where nobody has looked yet.
    std::vector<uint16_t> SightOf(const OBJECT_TYPE& type, int cell_x, int cell_y) {
        GAME_OBJECT object;
        object.type = &type;
        object.owner = kPlayer;
        // cellX is the row and cellY the column, so cells (20, 18) become half-row 10 and
        // half-column 9.
        object.cellX = int16_t(cell_x);
        object.cellY = int16_t(cell_y);
        const std::vector<uint16_t> before = Counters(kPlayer);
        EXPECT_TRUE(AddObjectSight(object));
        std::vector<uint16_t> seen = Counters(kPlayer);
        EXPECT_TRUE(RemoveObjectSight(object));
        // Removal leaves 1 where the counter was 0, so a second call on the same map does not
        // start from zeros. A first sight raises 0 to 2, a repeated one 1 to 2; callers should
        // therefore test for more than 0 and not for an exact amount.
        for (size_t i = 0; i < seen.size(); ++i) seen[i] = uint16_t(seen[i] - before[i]);
        return seen;
    }
    int At(const std::vector<uint16_t>& counters, int half_row, int half_column) const {
        return counters[size_t(half_row) * size_t(map_.half_cols()) + size_t(half_column)];
    }

    MapGrid map_;
    OBJECT_TYPE ground_, flyer_;
    uint8_t saved_viewers_ = 0;
    MapGrid* saved_map_ = nullptr;
};

TEST(SightMaskCache, MasksGoByHalfCellsAndStayPut) {
    struct CASE {
        int width, range, height;
        // The expected range, width and height in half-cells, halved and rounded up: width 3 gives
        // 2 and range 5 gives 3. A negative range counts as 0, and a footprint side of 0 still
        // gives 1.
        int r, w, h;
    } const cases[] = {
        {2, 5, 2, 3, 1, 1}, {2, 6, 1, 3, 1, 1}, {3, 5, 3, 3, 2, 2}, {1, 0, 1, 0, 1, 1},
        {4, 0, 4, 0, 2, 2}, {1, -7, 1, 0, 1, 1}, {0, 1, 0, 1, 1, 1}, {5, 16, 2, 8, 3, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.range << " " << c.height);
        const SIGHT_MASK* mask = GetSightMask(c.width, c.range, c.height);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->range, c.r);
        EXPECT_EQ(mask->width, c.w);
        EXPECT_EQ(mask->height, c.h);
        // The cells cover the footprint and the range on both sides: 3, 5, 3 gives (2 + 6) by (2 +
        // 6), so 64. A mask without range has no cells at all.
        EXPECT_EQ(mask->cells.size(), c.r == 0 ? 0u : size_t(c.w + 2 * c.r) * size_t(c.h + 2 * c.r));
        EXPECT_NE(mask->generation, 0);
    }
    // Both requests round to range 3 on a 1 x 1 footprint, so they share one mask; callers may
    // compare masks by pointer.
    EXPECT_EQ(GetSightMask(2, 5, 2), GetSightMask(2, 6, 1));
    EXPECT_NE(GetSightMask(2, 5, 2), GetSightMask(3, 5, 3));
    // Entry 0 holds the empty mask, although the cases above ask for other sizes first.
    EXPECT_EQ(GetSightMask(1, 0, 1), SightMaskAt(0));
    EXPECT_TRUE(SightMaskAt(0)->Empty());
    EXPECT_EQ(SightMaskAt(-1), nullptr);

    // Far more masks than a fixed room of 100 would hold; the early ones neither move nor change.
    const SIGHT_MASK* first = GetSightMask(3, 5, 3);
    // The contents are copied because an unmoved pointer would not show that the cells behind it
    // had been rewritten.
    const std::vector<SIGHT_CELL> cells = first->cells;
    // Odd widths and ranges keep the halved sizes apart: 15 widths by 10 ranges make 150 different
    // masks. The height is larger than the width, so none of them matches the square ones
    // requested above, and the count must exceed 150.
    for (int width = 1; width <= 30; width += 2)
        for (int range = 1; range <= 20; range += 2) GetSightMask(width, range, width + 2);
    EXPECT_GT(SightMaskCount(), 150);
    EXPECT_EQ(GetSightMask(3, 5, 3), first);
    ASSERT_EQ(first->cells.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        for (int k = 0; k < kSightLinksPerCell; ++k) ASSERT_EQ(first->cells[i].links[k], cells[i].links[k]);
}

TEST(SightMaskCache, LinkCodesStepOneCellEachWay) {
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const uint8_t code = SightLinkCode(dr, dc);
            EXPECT_EQ(SightLinkRowStep(code), dr);
            EXPECT_EQ(SightLinkColumnStep(code), dc);
        }
    // The step to the cell itself doubles as the code for no link, so a link cannot lead back to
    // its own cell.
    EXPECT_EQ(SightLinkCode(0, 0), kSightNoLink);
}

TEST(SightMaskCache, TheGenerationWrapsToOneWithEveryStampCleared) {
    // A mask of its own, outside the cache, so that forcing its generation disturbs no other test.
    SIGHT_MASK mask;
    BuildSightMask(mask, 2, 1, 1);
    EXPECT_EQ(mask.generation, 1);
    // This cell carries the stamp of the current generation, the largest 16-bit value. Counting on
    // would give 0, the value of a cleared stamp, so the generation goes to 1; clearing the stamps
    // keeps old ones from matching when their numbers come round again.
    mask.cells[3].stamp = 0xFFFF;
    mask.generation = 0xFFFF;
    mask.AdvanceGeneration();
    EXPECT_EQ(mask.generation, 1);
    for (const SIGHT_CELL& cell : mask.cells) EXPECT_EQ(cell.stamp, 0);
}

TEST_F(SightMask, OnOpenGroundEveryHalfCellInRangeIsSeenOnce) {
    struct CASE {
        int sight, footprint;
    } const cases[] = {{0, 1}, {2, 1}, {6, 1}, {10, 1}, {16, 1}, {6, 3}, {10, 4}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sight << " " << c.footprint);
        for (int p = 0; p < kPlayerCopies; ++p) ground_.sightMasks[p] = GetSightMask(c.footprint, c.sight, c.footprint);
        const SIGHT_MASK& mask = *ground_.sightMasks[0];
        const std::vector<uint16_t> seen = SightOf(ground_, 10, 10);  // half-cell (5, 5), all low
        for (int hr = 0; hr < map_.half_rows(); ++hr)
            for (int hc = 0; hc < 12; ++hc) {
                // Rows and columns are measured from the nearest edge of the footprint, which
                // starts at half-cell 5. A footprint of 3 cells covers half-rows 5 and 6, so
                // half-row 8 is 2 away and half-row 2 is 3 away. The mask's width runs down the
                // rows and its height along the columns. Columns stop at 11, before the ridge.
                const int dr = hr < 5 ? 5 - hr : hr > 5 + mask.width - 1 ? hr - (5 + mask.width - 1) : 0;
                const int dc = hc < 5 ? 5 - hc : hc > 5 + mask.height - 1 ? hc - (5 + mask.height - 1) : 0;
                // Distances are rounded, which shapes the edge of the circle: at range 5 the
                // offset (5, 2) is 5.39 and seen, while (4, 4) is 5.66 and not.
                ASSERT_EQ(At(seen, hr, hc) > 0, Distance(dr, dc) <= mask.range) << hr << " " << hc;
            }
    }
}

TEST_F(SightMask, GroundStopsAtTheRidgeFootAndFlyersSeeOver) {
    // Half-cell (10, 9), two half-cells before the ridge; range 5.
    const std::vector<uint16_t> ground = SightOf(ground_, 20, 18);
    const std::vector<uint16_t> flyer = SightOf(flyer_, 20, 18);
    // The last two cases lie 6 half-cells away, out of range for both viewers. Case (8, 14) is 2
    // rows and 5 columns off, which rounds to 5, so the flyer just reaches it.
    struct CASE {
        int half_row, half_column;
        bool ground, flyer;
    } const cases[] = {
        {10, 9, true, true},   {10, 11, true, true},  {7, 11, true, true},   {10, 4, true, true},
        {10, 12, false, true}, {10, 13, false, true}, {10, 14, false, true}, {8, 14, false, true},
        {10, 15, false, false}, {4, 9, false, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.half_row << " " << c.half_column);
        EXPECT_EQ(At(ground, c.half_row, c.half_column) > 0, c.ground);
        EXPECT_EQ(At(flyer, c.half_row, c.half_column) > 0, c.flyer);
    }
    // Nothing on the ridge or behind it anywhere.
    for (int hr = 0; hr < map_.half_rows(); ++hr)
        for (int hc = 12; hc < map_.half_cols(); ++hc) ASSERT_EQ(At(ground, hr, hc), 0) << hr << " " << hc;

    // Standing on the ridge, a ground unit sees down both sides.
    const std::vector<uint16_t> top = SightOf(ground_, 20, 24);
    // The viewer stands at half-column 12. Column 9 is on the near side, and column 16 lies past
    // the ridge's other column, 13, so ground of the viewer's own class does not block it.
    EXPECT_GT(At(top, 10, 9), 0);
    EXPECT_GT(At(top, 10, 16), 0);
}

TEST_F(SightMask, SkippingTheBorderCountsTheFootprintOnly) {
    // In half-cells this is 2 rows by 1 column with range 3. Placed at (3, 4) the footprint covers
    // (3, 4) and (4, 4), and with the border skipped no other counter may change.
    const SIGHT_MASK& mask = *GetSightMask(4, 6, 2);
    SIGHT_PLACE place;
    place.player = kPlayer;
    place.halfRow = 3;
    place.halfColumn = 4;
    place.ownClass = kLow;
    ApplySightMaskAt(mask, map_, place, true, true);
    const std::vector<uint16_t> seen = Counters(kPlayer);
    int counted = 0;
    for (uint16_t v : seen) counted += v > 0;
    EXPECT_EQ(counted, 2);
    // The value is 2 and not 1 because 1 is kept for ground that was explored but is not watched
    // now.
    EXPECT_EQ(At(seen, 3, 4), 2);
    EXPECT_EQ(At(seen, 4, 4), 2);
}

TEST_F(SightMask, RandomPlacesAndMovesLeaveEveryCounterAsItWasOrAtOne) {
    // A fixed seed lets a failure be repeated.
    std::mt19937 random(2718);
    // Some earlier viewers of several players, so that not every counter starts at 0.
    for (int i = 0; i < 40; ++i)
        AddViewer(map_, int(random() % 4), int(random() % 24), int(random() % 24), random() % 2 == 0);
    std::vector<uint16_t> before[kPlayerCopies];
    std::vector<uint8_t> detections_before[kPlayerCopies];
    for (int p = 0; p < kPlayerCopies; ++p) {
        before[p] = Counters(p);
        detections_before[p] = Detections(p);
    }
    // A few ranges and footprints, reaching off the map from the edges.
    OBJECT_TYPE types[4];
    // Width, range and height in cells. Range 16 reaches 8 half-cells on a map of 24 by 24, so
    // many places look over the edge.
    const int sizes[4][3] = {{1, 10, 1}, {3, 6, 3}, {2, 16, 1}, {1, 2, 1}};
    for (int t = 0; t < 4; ++t) {
        types[t].kind = kUnitKind;
        types[t].moveClass = t % 2 == 0 ? 4 : 10;
        types[t].footprintWidth = uint8_t(sizes[t][0]);
        types[t].footprintHeight = uint8_t(sizes[t][2]);
        for (int p = 0; p < kPlayerCopies; ++p) types[t].sightMasks[p] = GetSightMask(sizes[t][0], sizes[t][1], sizes[t][2]);
    }
    // Objects are held by pointer so that their addresses stay the same while the vector grows;
    // each keeps the record of the sight it added.
    std::vector<std::unique_ptr<GAME_OBJECT>> objects;
    for (int i = 0; i < 24; ++i) {
        auto object = std::make_unique<GAME_OBJECT>();
        object->type = &types[random() % 4];
        object->owner = uint8_t(random() % 4);
        object->cellX = int16_t(random() % 48);
        object->cellY = int16_t(random() % 48);
        ASSERT_TRUE(AddObjectSight(*object));
        objects.push_back(std::move(object));
    }
    // Moves one cell at a time, as the cell switch does, some across the ridge.
    for (int step = 0; step < 400; ++step) {
        GAME_OBJECT& object = *objects[random() % objects.size()];
        ASSERT_TRUE(RemoveObjectSight(object));
        // The draw is cast to int before 1 is taken off, since an unsigned 0 would wrap round. The
        // steps are -1, 0 or 1, and the clamp keeps them on the map.
        object.cellX = int16_t(std::clamp(object.cellX + int(random() % 3) - 1, 0, 47));
        object.cellY = int16_t(std::clamp(object.cellY + int(random() % 3) - 1, 0, 47));
        ASSERT_TRUE(AddObjectSight(object));
    }
    // Without this flag the test would also pass if no object had ever uncovered anything new.
    bool any_seen = false;
    for (const auto& object : objects) ASSERT_TRUE(RemoveObjectSight(*object));
    for (int p = 0; p < kPlayerCopies; ++p) {
        const std::vector<uint16_t> after = Counters(p);
        for (size_t i = 0; i < after.size(); ++i) {
            if (before[p][i] == 0 && after[i] == 1) {
                any_seen = true;
                continue;  // seen once: explored for good
            }
            ASSERT_EQ(after[i], before[p][i]) << p << " " << i;
        }
        // Detection counters keep no mark of earlier sight, so they have to return to exactly
        // their old values.
        ASSERT_EQ(Detections(p), detections_before[p]);
    }
    EXPECT_TRUE(any_seen);
}

// The counters of a ground unit (left) and a flyer (right), each two half-cells before the
// ridge, drawn one pixel a half-cell, magnified: dark ground, brown ridge, green where seen.
TEST_F(SightMask, PictureOfTheTwoBesideTheRidge) {
    const std::vector<uint16_t> ground = SightOf(ground_, 20, 18);
    const std::vector<uint16_t> flyer = SightOf(flyer_, 20, 18);
    constexpr int kScale = 8;
    const int hw = map_.half_cols(), hh = map_.half_rows();
    // Two maps of 24 half-cells and a gap of one make 49 by 8, so 392 pixels across and 192 down.
    // The gap keeps the white fill.
    const int width = (2 * hw + 1) * kScale, height = hh * kScale;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 255);
    for (int side = 0; side < 2; ++side) {
        const std::vector<uint16_t>& seen = side == 0 ? ground : flyer;
        for (int hr = 0; hr < hh; ++hr)
            for (int hc = 0; hc < hw; ++hc) {
                // One cell stands for its half-cell, which works because the ridge begins and ends
                // on half-cell borders.
                const bool ridge = (map_.Cell(hr * 2, hc * 2).cell_class & kPlacementClassMask) == kHigh;
                uint8_t rgb[3] = {40, 40, 48};
                if (ridge) rgb[0] = 120, rgb[1] = 80, rgb[2] = 40;
                // The brightest case is the ridge, 80 + 150 = 230, which still fits a byte.
                if (At(seen, hr, hc) > 0) rgb[1] = uint8_t(rgb[1] + 150);
                if (hr == 10 && hc == 9) rgb[0] = rgb[1] = rgb[2] = 255;  // the viewer
                for (int y = 0; y < kScale; ++y)
                    for (int x = 0; x < kScale; ++x) {
                        // The right picture is shifted by the map and the gap, 25 half-cells, so
                        // its viewer begins at pixel column (25 + 9) * 8 = 272.
                        const int px = (side * (hw + 1) + hc) * kScale + x, py = hr * kScale + y;
                        uint8_t* out = &pixels[(size_t(py) * size_t(width) + size_t(px)) * 3];
                        out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
                    }
            }
    }
    const std::vector<uint8_t> png = kl::EncodePng(pixels.data(), width, height, 3);
    ASSERT_FALSE(png.empty());
    // Opening the stream does not create folders, so the folder has to exist first.
    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    std::ofstream out(std::string(KL_TEST_OUTPUT_DIR) + "/sight.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    EXPECT_TRUE(out.good());
}

TEST_F(SightMask, ObjectsSeeWithTheirTypesMaskForTheirOwner) {
    // Just this player's copy is changed to sight 4; the others keep 10, so a mask taken from the
    // wrong copy would show.
    ground_.sightMasks[kPlayer] = GetSightMask(1, 4, 1);
    GAME_OBJECT object;
    object.type = &ground_;
    object.owner = kPlayer;
    object.cellX = 10;
    object.cellY = 10;
    ASSERT_TRUE(AddObjectSight(object));
    EXPECT_EQ(object.sight.mask, GetSightMask(1, 4, 1));
    EXPECT_EQ(object.sight.ownClass, kLow);
    object.cellX = 30;  // removal takes what was added, wherever the object stands now
    ASSERT_TRUE(RemoveObjectSight(object));
    // With the object gone nobody watches, so a counter may hold 0 or the explored mark 1. A
    // removal worked out from the new cell would leave a 2 behind.
    for (uint16_t v : Counters(kPlayer)) EXPECT_LE(v, 1);
    // A type whose masks were never filled sees with its range.
    OBJECT_TYPE plain;
    plain.kind = kUnitKind;
    plain.radius.player[kPlayer] = 6;
    EXPECT_EQ(TypeSightMask(plain, kPlayer), GetSightMask(1, 6, 1));
    // For player 8 the answer is the mask without range, not the 6 set for kPlayer.
    EXPECT_EQ(TypeSightMask(plain, 8), GetSightMask(1, 0, 1));
}

}  // namespace
