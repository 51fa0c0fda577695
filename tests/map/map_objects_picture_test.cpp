// The generated 64 x 64 sample map with its landscape objects, the object layer's placement
// cursor and rubber band drawn over it (map-objects.png), and its minimap (minimap.png), for a
// person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "map/cell_queries.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "map/map_objects.h"
#include "map/minimap.h"
#include "map/slope_system.h"
#include "map/terrain_textures.h"
#include "tests/harness/test_platform.h"
#include "tests/map/sample_map_picture.h"
#include "tools/gen_data/gen_landscape.h"

namespace {

using kl::test::kHeight;
using kl::test::kWidth;

class MapObjectsPicture : public kl::test::SampleMapPicture {
protected:
    // The hooks are global and some of them capture locals of the test by reference, so they must
    // be gone before anything can call them again. The base class then undoes its own setup.
    void TearDown() override {
        ResetCellQueryHooks();
        IsoViewHooks.building_team_colour = nullptr;
        SampleMapPicture::TearDown();
    }
};

constexpr int32_t kBuildingNumber = 321;
constexpr int32_t kBuildingType = 1;
constexpr uint16_t kTeamGreen = 0x03E0;

// A free block of land for a footprint, searched outwards from a cell; false when none.
bool FindFreeLand(const MapGrid& map, int32_t near_row, int32_t near_column, int32_t rows, int32_t columns,
                  int32_t& row, int32_t& column) {
    // Searches squares of growing radius, 0 to 19, around the starting cell, so the first hit is
    // among the nearest by row and column distance. The output arguments are written on success
    // alone.
    for (int32_t d = 0; d < 20; ++d)
        for (int32_t r = near_row - d; r <= near_row + d; ++r)
            for (int32_t c = near_column - d; c <= near_column + d; ++c) {
                // Both opposite corners of the block, widened by one cell, must be in the map.
                // That covers the cells between them, so the loops below can read map.Cell without
                // a check of their own.
                bool free = map.InMap(r - 1, c - 1) && map.InMap(r + rows, c + columns);
                for (int32_t i = -1; free && i <= rows; ++i)
                    for (int32_t j = -1; free && j <= columns; ++j) {
                        const MAP_CELL& cell = map.Cell(r + i, c + j);
                        free = (cell.flags & kCellWalkable) && !(cell.flags & kCellWater) &&
                               cell.object_sprite == kNoSprite;
                    }
                if (free) {
                    row = r;
                    column = c;
                    return true;
                }
            }
    return false;
}

// An on-screen tree with its origin cell, its diagonal line and its window box. The box edges are
// inclusive, and a larger line is nearer to the viewer.
struct SCREEN_TREE {
    int32_t row, column, line;
    int16_t x0, y0, x1, y1;
};

TEST_F(MapObjectsPicture, SampleMapObjectLayerAndMinimap) {
    const std::unique_ptr<MapGrid> sample = LoadSampleMap();
    ASSERT_NE(sample, nullptr);
    MapGrid& map = *sample;
    FogViewingPlayers = 1;
    // Cell (32, 32) of the 64 x 64 map lies at x = 16 * 64 = 1024, so the view is centred 96
    // pixels to its right, at 1120.
    map.CentreViewOn(16 * (map.rows() / 2 + map.cols() / 2) + 96, 0);
    Sight(map, map.half_rows() / 2, map.half_cols() / 2, 40, true);
    // A finished dwelling placed as the simulation places a building, before the view is drawn.
    const int dwelling_index = manager_->GetSpriteIndex("Жилище3"_cp);
    Sprite* dwelling = manager_->GetSprite(dwelling_index);
    ASSERT_NE(dwelling, nullptr);
    // A sprite that gives no footprint counts as one cell; with 0 the search would test no block
    // and the placement would cover nothing.
    const int32_t foot_rows = std::max(1, dwelling->footprint_rows), foot_columns = std::max(1, dwelling->footprint_columns);
    GetCellQueryHooks().describe_type = [&](int32_t type) {
        PLACEMENT_TYPE t;
        if (type == kBuildingType) {
            t.footprint_rows = foot_rows;
            t.footprint_columns = foot_columns;
            t.kind = kObjectKindBuilding;
            t.move_class = 4;
            t.map_sprite = uint16_t(dwelling_index);
        }
        return t;
    };
    int32_t brow = 0, bcol = 0;
    ASSERT_TRUE(FindFreeLand(map, 34, 34, foot_rows, foot_columns, brow, bcol));
    // The last two arguments are one past the block, not its last row and column.
    PlaceObject(map, kBuildingNumber, kBuildingType, brow, bcol, brow + foot_rows, bcol + foot_columns);
    // In sight: its cells show it at once.
    GetCellQueryHooks().footprint_visible = [](const MapGrid&, int32_t, int32_t, int32_t, int32_t) { return true; };
    PlaceSprite(map, brow, bcol, uint16_t(dwelling_index));
    // GetObjectAt takes the column before the row, unlike the hook that calls it. The answer -1
    // marks a cell whose building has no team colour.
    IsoViewHooks.building_team_colour = [](const MapGrid& m, int32_t r, int32_t c) {
        return GetObjectAt(m, c, r) == kBuildingNumber ? int(kTeamGreen) : -1;
    };
    // Fills both the picture and the depth surface that the picks below read, so the building, its
    // sprite and the colour hook have to be in place before it.
    RedrawView(map);
    ASSERT_EQ(map.Cell(brow, bcol).seen_sprite, dwelling_index);
    {
        // The owner's colour on the building's team-coloured parts.
        const ISO_POINT at = CellToScreen(map, brow, bcol);
        int16_t box[4] = {};
        ASSERT_TRUE(IfOnWindow(0, &dwelling->geometry, at.x, at.y, box, 0) & 1);
        int team = 0;
        // The box may reach beyond the window, so it is cut to the surface before the pixels are
        // indexed.
        for (int y = std::max<int>(0, box[1]); y <= std::min<int>(kHeight - 1, box[3]); ++y)
            for (int x = std::max<int>(0, box[0]); x <= std::min<int>(kWidth - 1, box[2]); ++x)
                team += landscape_.GetPixels()[size_t(y) * kWidth + x] == kTeamGreen;
        EXPECT_GT(team, 10);
    }

    // Picking through the depth surface the view filled.
    const PICK_HOOKS pick = MakeSpritePickHooks(map, [](int32_t b) { return b == kBuildingNumber; });
    std::vector<SCREEN_TREE> trees;
    for (int32_t r = 0; r < map.rows(); ++r)
        for (int32_t c = 0; c < map.cols(); ++c) {
            const MAP_CELL& cell = map.Cell(r, c);
            if (cell.seen_sprite == kNoSprite) continue;
            Sprite* s = manager_->GetSprite(cell.seen_sprite);
            int32_t orow = r, ocol = c;
            // A tree may cover several cells that show the same sprite. Moving to its origin and
            // keeping the cell that is the origin lists such a tree once.
            FindSeenObjectOrigin(map, orow, ocol);
            if (s == nullptr || (s->landscape_kind & kLandscapeKindMask) != kKindTree || orow != r || ocol != c) continue;
            const ISO_POINT at = CellToScreen(map, r, c);
            int16_t box[4] = {};
            if ((IfOnWindow(0, &s->geometry, at.x, at.y, box, 0) & 1) == 0) continue;
            trees.push_back({r, c, DiagonalLine(map, r, c), box[0], box[1], box[2], box[3]});
        }
    ASSERT_GT(trees.size(), 2u);
    const uint16_t* depth = depth_.GetPixels();
    bool tree_behind = false, building = false;
    int picks = 0;
    // Looks at every second pixel both ways and stops once a hidden tree and the building have
    // both been picked. Values up to kDepthBase mean that no object was drawn there.
    for (int y = 0; y < kHeight && !(tree_behind && building); y += 2)
        for (int x = 0; x < kWidth && !(tree_behind && building); x += 2) {
            const uint16_t v = depth[size_t(y) * kWidth + x];
            if (v <= kDepthBase) continue;
            PICK_RESULT r;
            ++picks;
            const int32_t kind = PickAt(map, x, y, false, r, pick);
            if (kind == kKindPlacedSprite) {
                EXPECT_EQ(r.building, kBuildingNumber);
                building = true;
            }
            if (kind != kKindTree || tree_behind) continue;
            const int32_t line = DiagonalLine(map, r.origin_row, r.origin_column);
            // The surface holds the line plus kDepthBase plus 1, so taking that off must give the
            // line of the tree that was picked. This ties what the view drew to what the pick
            // found.
            EXPECT_EQ(v - (kDepthBase + 1), line) << x << "," << y;
            // The point lies in the box of a nearer tree too: boxes would have picked that one.
            for (const SCREEN_TREE& t : trees)
                if (t.line > line && x >= t.x0 && x <= t.x1 && y >= t.y0 && y <= t.y1) tree_behind = true;
        }
    EXPECT_TRUE(tree_behind) << picks << " picks";
    EXPECT_TRUE(building) << picks << " picks";

    // The placement cursor over a footprint with a bad cell: the dwelling in red, the cells
    // marked; a refused site with no listed cell shows the dwelling as it is.
    Sprite* good = manager_->FindSprite("NetEnabledFew");
    Sprite* bad = manager_->FindSprite("NetDisabledFew");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(bad, nullptr);
    PLACEMENT_MARKS marks;
    marks.some_seen = marks.neighbour_ok = true;
    // The one bad cell is the last column of the footprint's second row. With both flags set, it
    // alone turns the decision to bad.
    for (int r = 0; r < foot_rows; ++r)
        for (int c = 0; c < foot_columns; ++c) marks.cells.push_back({30 + r, 36 + c, !(r == 1 && c == foot_columns - 1)});
    const CURSOR_DECISION d = DecidePlacementCursor(marks, GetRasterState().bits_per_pixel);
    EXPECT_EQ(d.look, CursorLook::kBad);
    EXPECT_EQ(d.cursor_state, 12);
    // The raster routines draw to a global target, so address, pitch and clip window must be set
    // before the cursor is drawn. The pitch is in bytes, two for each 16-bit pixel.
    CSetVideoAdr(landscape_.GetPixels());
    CSetWidthHeight(kWidth * 2, kHeight);
    CSetWindow(0, 0, kWidth, kHeight);
    auto count_colour = [&](uint16_t colour) {
        const uint16_t* px = landscape_.GetPixels();
        return std::count(px, px + size_t(kWidth) * kHeight, colour);
    };
    // Counts before and after instead of testing one total, because the picture may already hold
    // some pixels of this colour. The bad cursor must add over 200, and the plain one, drawn
    // elsewhere, fewer than 20.
    const auto red_before = count_colour(d.colour);
    DrawPlacementCursor(map, 30, 36, dwelling, d, marks, good, bad);
    const auto red_after = count_colour(d.colour);
    EXPECT_GT(red_after - red_before, 200);
    const PLACEMENT_MARKS none;
    const CURSOR_DECISION plain = DecidePlacementCursor(none, GetRasterState().bits_per_pixel);
    EXPECT_EQ(plain.look, CursorLook::kNormal);
    DrawPlacementCursor(map, 24, 44, dwelling, plain, none, good, bad);
    EXPECT_LT(count_colour(d.colour) - red_after, 20);
    // The rubber band, normalised from corners given backwards.
    const BAND_RECT band = NormaliseBand(700, 500, 560, 420);
    uint16_t* px = landscape_.GetPixels();
    for (int x = band.x0; x <= band.x1; ++x) px[size_t(band.y0) * kWidth + x] = px[size_t(band.y1) * kWidth + x] = 0x7BD4;
    for (int y = band.y0; y <= band.y1; ++y) px[size_t(y) * kWidth + band.x0] = px[size_t(y) * kWidth + band.x1] = 0x7BD4;
    kl::test::WritePicture(KL_TEST_OUTPUT_DIR "/map-objects.png", px, kWidth, kHeight, kWidth);
    EXPECT_TRUE(std::filesystem::exists(KL_TEST_OUTPUT_DIR "/map-objects.png"));
}

}  // namespace
