/*
 * Tests the isometric map view. The first tests check the arithmetic between cells, iso offsets,
 * pixels and atlas pitches against fixed numbers. The IsoView tests draw a built scene into a 320
 * x 240 landscape surface and a depth surface, change it by scrolls, object changes and sight
 * changes, and compare the window's pixels and depths with another drawing of the same state. The
 * last test repeats such a comparison on a loaded sample map that has slopes. The drawing reads
 * globals such as FogViewingPlayers and IsoViewTileBatches, which tests set before they draw.
 */
#include "map/iso_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/surface/surface.h"
#include "map/fog.h"
#include "map/landscape_body.h"
#include "map/texture_atlas.h"
#include "map/slope_system.h"
#include "tests/map/iso_view_scene.h"
#include "tests/map/sample_map_picture.h"
#include "tools/gen_data/gen_landscape.h"

namespace {

using kl::test::IsoScene;
using kl::test::SceneRandom;

// The plain height is 8 * (column - row), and a negative one comes back raised by 1. Row 3, column
// 1 gives 8 * -2 = -16 and so -15, while row -2, column 5 gives 56 unchanged. The x part is 16 *
// (row + column) for either sign.
TEST(IsoGeometry, CellToIsoOffsetRaisesNegativeHeights) {
    struct Case {
        int row, column, x, y;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 16, -7}, {0, 1, 16, 8}, {3, 1, 64, -15}, {-2, 5, 48, 56}, {5, 5, 160, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(CellToIsoOffset(k.row, k.column), (ISO_POINT{k.x, k.y})) << k.row << "," << k.column;
}

// Unlike CellToIsoOffset, this projection uses the plain height: row 1, column 0 has -8 here and
// -7 there. View position and margins are both subtracted, so a view_y of -3 adds 3. The result is
// x = 16 - 5 - 10 = 1 and y = -8 + 3 - 20 = -25.
TEST(IsoGeometry, CellToScreenKeepsNegativeHeightsAndAddsTheViewTerms) {
    MAP_VIEW_SETUP setup;
    setup.margin_x = 10;
    setup.margin_y = 20;
    MapGrid map(4, 4, setup);
    map.view_x = 5;
    map.view_y = -3;
    // No sprite manager: the window is at 0, 0.
    SpriteManager* saved = CurrentSpriteManager;
    // The pointer is global and outlives the test, so it is put back below. The check in between
    // is an EXPECT, which does not return on a mismatch, so the restoring line is reached either
    // way.
    CurrentSpriteManager = nullptr;
    EXPECT_EQ(CellToScreen(map, 1, 0), (ISO_POINT{16 - 5 - 10, -8 + 3 - 20}));
    CurrentSpriteManager = saved;
}

// The input holds red in its lowest byte and blue in its third, while the output holds red on top.
// For 0x123456, red 0x56 >> 3 = 10, green 0x34 >> 2 = 13 and blue 0x12 >> 3 = 2, so the result is
// 10 << 11 | 13 << 5 | 2 = 0x51A2.
TEST(IsoGeometry, ColorRefTo565) {
    struct Case {
        uint32_t in;
        uint16_t out;
    } cases[] = {{0x000000, 0x0000}, {0x0000FF, 0xF800}, {0x00FF00, 0x07E0}, {0xFF0000, 0x001F},
                 {0xFFFFFF, 0xFFFF}, {0x123456, 0x51A2}};
    for (const Case& k : cases) EXPECT_EQ(ColorRefTo565(k.in), k.out) << std::hex << k.in;
}

TEST(IsoGeometry, ScreenToCellEdgeCases) {
    EXPECT_EQ(ScreenToCell(0, 0), (CELL_POINT{0, 0, 0, 8}));
    // An x of -2 halves to -1 and falls into the cell whose box starts at 16 * -2 = -32, hence the
    // dx of -2 + 32 = 30. The dy of 8 arises because the box begins 8 above the cell's height.
    EXPECT_EQ(ScreenToCell(-2, 0), (CELL_POINT{-1, -1, 30, 8}));
    EXPECT_EQ(ScreenToCell(-1, 0), (CELL_POINT{0, 0, -1, 8}));  // x / 2 truncates toward zero
}

// Every pixel of a cell's diamond (at x >= 0, where the halving truncates as a floor) leads back
// to the cell, with its offsets inside the tile box; the span drawing's cell rule agrees.
TEST(IsoGeometry, ScreenToCellRoundTripsThroughTheProjection) {
    // The ranges start below zero so that cells off the map are covered too. Row 3, column -3 has
    // x0 = 0 and y0 = -48 and is checked whole, while row -3, column -3 starts at x = -96 and is
    // skipped entirely.
    for (int row = -3; row < 9; ++row)
        for (int column = -3; column < 9; ++column) {
            const ISO_POINT p = CellToIsoOffset(row, column);
            // The projection before negative heights are raised. It is kept beside p because the
            // diamond's pixels lie around the plain height, while the expected dy is counted from
            // p.y.
            const int x0 = 16 * (row + column), y0 = 8 * (column - row);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x) {
                    if (!kl::test::InDiamond(x, y) || x0 + x < 0) continue;
                    // For a height of zero or more the expected dy is simply y. Where the height
                    // is negative, p.y is y0 + 1, so the same pixel has a dy of y - 1.
                    const CELL_POINT c = ScreenToCell(x0 + x, y0 + y - 8);
                    ASSERT_EQ(c.row, row) << x << "," << y;
                    ASSERT_EQ(c.column, column) << x << "," << y;
                    ASSERT_EQ(c.dx, x);
                    // The offsets are measured from the raised reference height.
                    ASSERT_EQ(c.dy, y0 + y - 8 - p.y + 8);
                }
        }
}

// The atlas rows are never shorter than the screen's and take an odd number of cache lines, so
// that texture rows and screen rows do not share cache sets.
TEST(IsoGeometry, AtlasPagePitchIsAnOddNumberOfLinesAtLeastTheScreens) {
    // With lines of 64 bytes, 2048 is 32 lines and goes to 33 = 2112, while 1600 is already 25
    // lines and stays. 1602 rounds up to 26 lines, which is even, and so ends at 27 = 1728. Zero
    // and negative pitches give the smallest result, one line.
    const struct {
        int screen, atlas;
    } cases[] = {{2048, 2112}, {2112, 2112}, {1600, 1600}, {1602, 1728}, {640, 704}, {2, 64}, {0, 64}, {-8, 64}};
    for (const auto& c : cases) EXPECT_EQ(TextureAtlas::PagePitchFor(c.screen), c.atlas) << c.screen;
    // The largest odd multiple of 64 in 32 bits is 2147483584, which is below INT32_MAX, so "at
    // least the screen's" cannot hold here. The test asks only that the rounding neither wraps to
    // a negative or small number nor loses the odd line count.
    const int largest = TextureAtlas::PagePitchFor(INT32_MAX);
    EXPECT_GE(largest, INT32_MAX / 2);
    EXPECT_EQ(largest % 128, 64);
}

TEST(IsoGeometry, WalkVisitsEveryTouchedTileColumnByColumn) {
    const CLIP_RECT rect{37, -21, 90, 45};
    std::vector<std::pair<int, int>> visited;
    WalkRectCells(rect, [&](int32_t r, int32_t c) { visited.emplace_back(r, c); });
    std::set<std::pair<int, int>> seen(visited.begin(), visited.end());
    // The set drops repeated pairs, so equal sizes prove that no cell was visited twice.
    EXPECT_EQ(seen.size(), visited.size());
    for (size_t i = 1; i < visited.size(); ++i) {
        const auto& [r0, c0] = visited[i - 1];
        const auto& [r1, c1] = visited[i];
        // Columns may only grow, and inside a column the row falls by exactly 1 at each step. A
        // gap within a column therefore fails as well as a wrong direction.
        EXPECT_TRUE(c1 > c0 || (c1 == c0 && r1 == r0 - 1)) << i;
    }
    // This range holds the whole answer: tiles touching the rect have r + c from 1 to 7 and c - r
    // from -3 to 3. Only one direction is checked, so the walk may also visit cells that do not
    // touch.
    for (int r = -20; r < 20; ++r)
        for (int c = -20; c < 20; ++c) {
            const int x = 16 * (r + c), y = 8 * (c - r);
            // A tile's box runs from x to x + 31 and from y - 8 to y + 7. It counts as touching
            // when these closed ranges meet the half-open ranges of the rect.
            const bool touches = x + 31 >= rect.x && x < rect.x + rect.width && y + 7 >= rect.y &&
                                 y - 8 < rect.y + rect.height;
            if (touches) {
                EXPECT_TRUE(seen.count({r, c})) << r << "," << c;
            }
        }
}

// --- The view over the built scene -----------------------------------------------------------

constexpr CLIP_RECT kWindow{12, 6, 296, 220};

// Keeps a scene with surfaces of 320 x 240 pixels and a smaller view window inside them.
// Comparisons use pictures of the window alone, so what lies outside it does not count.
class IsoView : public ::testing::Test {
protected:
    IsoScene scene_{320, 240, kWindow};

    struct PICTURE {
        std::vector<uint16_t> landscape, depth;
    };
    PICTURE Take() {
        PICTURE p;
        for (int y = kWindow.y; y < kWindow.y + kWindow.height; ++y)
            for (int x = kWindow.x; x < kWindow.x + kWindow.width; ++x) {
                p.landscape.push_back(scene_.Landscape().GetPixels()[y * 320 + x]);
                p.depth.push_back(scene_.Depth().GetPixels()[y * 320 + x]);
            }
        return p;
    }
    // The incremental picture against a full redraw of the same state.
    void ExpectFullRedrawAgrees(MapGrid& map, const std::string& where) {
        // The incremental picture has to be copied before RedrawView, which draws over the same
        // surfaces. The ASSERTs below leave only this helper, so a caller that wants to stop must
        // ask HasFatalFailure itself.
        const PICTURE incremental = Take();
        RedrawView(map);
        const PICTURE full = Take();
        for (size_t i = 0; i < full.landscape.size(); ++i) {
            // Turns the index in the copied window back into a surface position for the message:
            // index 300 is the fifth pixel of the second row, at 12 + 4 = 16 and 6 + 1 = 7.
            const int x = kWindow.x + int(i % kWindow.width), y = kWindow.y + int(i / kWindow.width);
            ASSERT_EQ(incremental.landscape[i], full.landscape[i]) << where << " pixel " << x << "," << y;
            ASSERT_EQ(incremental.depth[i], full.depth[i]) << where << " depth " << x << "," << y;
        }
    }
    // Fills the landscape surface with a pattern: pixels a redraw leaves alone keep it.
    void Scribble(uint16_t seed) {
        // The same seed gives the same pattern, with values wrapping at 16 bits, so two redraws
        // that each follow an equal call can be compared even where neither draws. The depth
        // surface is not touched.
        uint16_t* p = scene_.Landscape().GetPixels();
        for (int i = 0; i < 320 * 240; ++i) p[i] = static_cast<uint16_t>(seed + i * 7);
    }
    static int CountNot(const std::vector<uint16_t>& v, uint16_t value) {
        int n = 0;
        for (uint16_t p : v) n += p != value;
        return n;
    }
};

// Removes an object from its footprint (as seen where visible) or places a new one.
void ChangeObjects(MapGrid& map, SceneRandom& random) {
    const int r = random.Below(map.rows()), c = random.Below(map.cols());
    MAP_CELL& cell = map.Cell(r, c);
    if (cell.object_sprite != kNoSprite) {
        int32_t orow = r, ocol = c;
        // Moves orow and ocol from the picked cell to the object's origin, so that the loops below
        // clear the whole footprint whichever of its cells was hit.
        FindObjectOrigin(map, orow, ocol, false);
        int32_t rows = 1, columns = 1;
        SpriteFootprint(cell.object_sprite, rows, columns);
        for (int i = orow; i < orow + rows; ++i)
            for (int j = ocol; j < ocol + columns; ++j) {
                if (!map.InMap(i, j)) continue;
                MAP_CELL& f = map.Cell(i, j);
                f.object_sprite = kNoSprite;
                // Fog is kept per 2 x 2 cells, so row 7 reads fog row 3. Where the value is 1 or
                // less the cell is out of sight and keeps its remembered sprite, although the
                // object itself is gone.
                if (map.Fog(i / 2, j / 2) > 1) f.seen_sprite = kNoSprite;
            }
        return;
    }
    const int sprite = random.Below(3) == 0 ? kl::test::kSceneStone : kl::test::kSceneTree;
    // A stone counts as visible only if the cells one row and one column further are in sight too.
    // InMap comes first in the chain, so fog is not read for a stone that would reach over the
    // map's edge.
    const bool visible = map.Fog(r / 2, c / 2) > 1 && (sprite != kl::test::kSceneStone ||
                                                      (map.InMap(r + 1, c + 1) && map.Fog((r + 1) / 2, c / 2) > 1 &&
                                                       map.Fog(r / 2, (c + 1) / 2) > 1 &&
                                                       map.Fog((r + 1) / 2, (c + 1) / 2) > 1));
    IsoScene::PlaceObject(map, r, c, sprite, visible);
}

// Either takes back one earlier block of 3 x 3 half cells or adds a new one and notes its centre.
// Removal repeats exactly the nine calls that added the block, so that additions and removals of
// sight stay balanced. With an empty list the first condition fails and a block is added.
void ChangeSight(MapGrid& map, SceneRandom& random, std::vector<std::pair<int, int>>& viewers) {
    if (!viewers.empty() && random.Below(3) == 0) {
        const size_t k = size_t(random.Below(int(viewers.size())));
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) RemoveViewer(map, 0, viewers[k].first + dr, viewers[k].second + dc, false);
        viewers.erase(viewers.begin() + long(k));
        return;
    }
    const int hr = random.Below(map.half_rows()), hc = random.Below(map.half_cols());
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) AddViewer(map, 0, hr + dr, hc + dc, false);
    viewers.emplace_back(hr, hc);
}

// The key property: after any sequence of scrolls and cell changes the incremental picture and
// its depth surface are those of a full redraw.
TEST_F(IsoView, IncrementalDrawingEqualsFullRedraw) {
    for (const bool open : {true, false}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(open ? "open" : "closed") + " seed " + std::to_string(seed));
            FogViewingPlayers = 1;
            MapGrid map(24, 30, scene_.Setup(open));
            scene_.Fill(map, seed, open);
            SceneRandom random(seed * 977);
            std::vector<std::pair<int, int>> viewers;
            // Starts a closed map with some sight. The first call finds no viewers and so must add
            // one; the later ones may also take a block away again.
            if (!open)
                for (int k = 0; k < 6; ++k) ChangeSight(map, random, viewers);
            RedrawView(map);
            const int steps = 70;
            for (int step = 0; step < steps; ++step) {
                if (random.Below(3) == 0) {
                    // The steps lie below, at and above the 16 x 8 offset between neighbouring
                    // cells, so strips cut through tiles at many places. The codes run from 0 to
                    // 10 and include 5, which does not scroll.
                    static const int kSteps[] = {1, 2, 7, 8, 16, 33, 90};
                    ScrollView(map, kSteps[random.Below(7)], random.Below(11));
                } else {
                    // The order of an incremental step: InvalidateView before any cell changes,
                    // then the changes, then FogTiles.Advance for the fog and FlushDirtyCells last
                    // to draw.
                    InvalidateView(map);
                    const int changes = 1 + random.Below(4);
                    for (int k = 0; k < changes; ++k) {
                        if (!open && random.Below(2) == 0)
                            ChangeSight(map, random, viewers);
                        else
                            ChangeObjects(map, random);
                    }
                    FogTiles.Advance();
                    FlushDirtyCells(map);
                }
                // Compares after every tenth step, seven times per seed, because each comparison
                // costs a full redraw. A reported difference may therefore come from any of the
                // ten steps before it.
                if (step % 10 == 9 || step == steps - 1)
                    ExpectFullRedrawAgrees(map, "step " + std::to_string(step));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The batched drawing of plain cells against the cell-by-cell drawing: full redraws and the
// strips of scrolls, fog open and closed (fog edges, dark and black ground), water, objects, cells
// with a slope word and grounds covered by their slope, the window's edges crossing cells.
TEST_F(IsoView, BatchedCellsDrawAsCellByCell) {
    // Switches the batches back on however the test ends. The ASSERTs return early, possibly while
    // the flag is false, and the flag is global.
    struct RESTORE {
        ~RESTORE() { IsoViewTileBatches = true; }
    } restore;
    int object_pixels = 0;
    for (const bool open : {true, false}) {
        for (uint32_t seed = 11; seed <= 13; ++seed) {
            SCOPED_TRACE(std::string(open ? "open" : "closed") + " seed " + std::to_string(seed));
            FogViewingPlayers = 1;
            MapGrid map(26, 28, scene_.Setup(open));
            scene_.Fill(map, seed, open);
            SceneRandom random(seed * 131);
            std::vector<std::pair<int, int>> viewers;
            if (!open)
                for (int k = 0; k < 8; ++k) ChangeSight(map, random, viewers);
            // Slope words without drawers draw no layer but are drawn apart from the batches.
            for (int k = 0; k < 40; ++k) {
                MAP_CELL& cell = map.Cell(random.Below(map.rows()), random.Below(map.cols()));
                cell.slope = 0;
                if (random.Below(3) == 0) cell.ground |= kGroundCovered;
            }
            // Texels of the texturing colours, which leave what lies under them.
            for (const int terrain : kl::test::kSceneTerrains)
                for (const ATLAS_PLACE* place : {&TerrainTextures.first_frames[terrain], &TerrainTextures.second_frames[terrain]}) {
                    if (place->first == nullptr) continue;
                    const TEXTURE_GEOMETRY& g = TerrainTextures.geometry;
                    // When a texture is split over two places, the first holds only first_width
                    // texels of a row. Writing is limited to that width so that it stays inside
                    // the place.
                    const int width = place->second ? place->first_width : g.texture_width - TextureAtlas::kWrapLeft;
                    // Marks every 13th texel and shifts the start by 5 per row: row 3 begins at 15
                    // % 13 = 2 and goes on with 15 and 28. The pitch counts bytes, so the row is
                    // found through a byte pointer before the 16-bit index is used.
                    for (int y = 0; y < g.texture_height - TextureAtlas::kWrapTop; ++y)
                        for (int x = (y * 5) % 13; x < width; x += 13)
                            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(place->first) + size_t(y) * place->pitch)[x] =
                                terrain == kl::test::kSceneTerrains[kl::test::kSceneWater] ? 0x8000 : GetRasterState().texturing_colour;
                }
            int water = 0;
            for (int r = 0; r < map.rows(); ++r)
                for (int c = 0; c < map.cols(); ++c) water += map.Cell(r, c).ground == kl::test::kSceneWater;
            ASSERT_GT(water, 20);
            IsoViewTileBatches = true;
            RedrawView(map);
            for (int step = 0; step < 8; ++step) {
                // The same scroll from the same picture, once each way.
                static const int kSteps[] = {1, 3, 8, 16, 33};
                const int scroll = kSteps[random.Below(5)], code = random.Below(11);
                // Copies the whole surfaces rather than the window, because the second scroll has
                // to start from exactly the surfaces the first one found.
                const std::vector<uint16_t> landscape(scene_.Landscape().GetPixels(), scene_.Landscape().GetPixels() + 320 * 240);
                const std::vector<uint16_t> depth(scene_.Depth().GetPixels(), scene_.Depth().GetPixels() + 320 * 240);
                // A scroll changes these four values besides the pixels. They are put back before
                // the second scroll, and UpdateViewOriginCell then brings the origin cell in line
                // with the restored view.
                const int32_t view[4] = {map.view_x, map.view_y, map.scroll_x, map.scroll_y};
                IsoViewTileBatches = false;
                ScrollView(map, scroll, code);
                const PICTURE scrolled_single = Take();
                std::copy(landscape.begin(), landscape.end(), scene_.Landscape().GetPixels());
                std::copy(depth.begin(), depth.end(), scene_.Depth().GetPixels());
                map.view_x = view[0];
                map.view_y = view[1];
                map.scroll_x = view[2];
                map.scroll_y = view[3];
                map.UpdateViewOriginCell();
                IsoViewTileBatches = true;
                ScrollView(map, scroll, code);
                const PICTURE scrolled = Take();
                ASSERT_EQ(scrolled.landscape, scrolled_single.landscape) << "step " << step;
                ASSERT_EQ(scrolled.depth, scrolled_single.depth) << "step " << step;
                // Both full redraws start from the same pattern. A pixel that only one of them
                // draws keeps its pattern value in the other and shows up as a difference.
                Scribble(0x1234);
                RedrawView(map);
                const PICTURE batched = Take();
                IsoViewTileBatches = false;
                Scribble(0x1234);
                RedrawView(map);
                const PICTURE single = Take();
                ASSERT_EQ(batched.landscape, single.landscape) << "step " << step;
                ASSERT_EQ(batched.depth, single.depth) << "step " << step;
                // Non-zero depths stand for object pixels. Their total is checked at the end,
                // since two pictures without objects would also agree.
                object_pixels += CountNot(single.depth, 0);
            }
        }
    }
    EXPECT_GT(object_pixels, 10000);
}

// A removed tree leaves nothing in the depth surface, so the pick no longer finds it.
TEST_F(IsoView, RemovedTreeLeavesNoDepth) {
    MapGrid map(24, 24, scene_.Setup(true));
    scene_.Fill(map, 5, true);
    // Clears real and remembered objects alike, so that the tree placed next is the only source of
    // depth in the view.
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) map.Cell(r, c).object_sprite = map.Cell(r, c).seen_sprite = kNoSprite;
    const ISO_POINT centre = GetViewCentre(map);
    const CELL_POINT cell = ScreenToCell(centre.x, centre.y);
    ASSERT_TRUE(IsoScene::PlaceObject(map, cell.row, cell.column, kl::test::kSceneTree, true));
    RedrawView(map);
    EXPECT_GT(CountNot(Take().depth, 0), 100);
    InvalidateView(map);
    map.Cell(cell.row, cell.column).object_sprite = kNoSprite;
    map.Cell(cell.row, cell.column).seen_sprite = kNoSprite;
    FlushDirtyCells(map);
    EXPECT_EQ(CountNot(Take().depth, 0), 0);
}

TEST_F(IsoView, ScrollWithCodeFiveOrBeyondTheLimitsLeavesTheView) {
    MapGrid map(24, 24, scene_.Setup(true));
    scene_.Fill(map, 2, true);
    RedrawView(map);
    const int32_t x = map.view_x, y = map.view_y;
    EXPECT_FALSE(ScrollView(map, 16, 5));
    EXPECT_EQ(map.view_x, x);
    // Far to the left: every step of 64 moves until the limit holds the view.
    int moves = 0;
    while (ScrollView(map, 64, 4) && moves < 1000) ++moves;
    EXPECT_LT(moves, 1000);
    const int32_t held = map.view_x;
    EXPECT_FALSE(ScrollView(map, 64, 4));
    EXPECT_EQ(map.view_x, held);
    EXPECT_EQ(map.view_y, y);
    // scroll_x changes with the opposite sign of view_x, so after the moves it equals the starting
    // position minus the held one. The refused scroll must not add to it.
    EXPECT_EQ(map.scroll_x, x - held);
}

TEST_F(IsoView, CellQueuedTwiceIsDrawnOnceAndMarksAreCleared) {
    MapGrid map(24, 24, scene_.Setup(true));
    scene_.Fill(map, 3, true);
    const CLIP_RECT rect{map.view_x + 200, map.view_y + 150, 40, 20};
    QueueScreenRect(map, rect);
    const size_t once = GetQueueSizes().ground;
    QueueScreenRect(map, rect);
    EXPECT_EQ(GetQueueSizes().ground, once);
    EXPECT_GT(once, 0u);
    DrawQueued(map, kPassFull);
    EXPECT_EQ(GetQueueSizes().ground, 0u);
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) ASSERT_EQ(map.Cell(r, c).flags & kCellRedrawFlags, 0) << r << "," << c;
}

TEST_F(IsoView, RectObjectsAreHandedOverOnceAtTheirOrigins) {
    MapGrid map(24, 24, scene_.Setup(true));
    ASSERT_TRUE(IsoScene::PlaceObject(map, 10, 10, kl::test::kSceneStone, true));
    ASSERT_TRUE(IsoScene::PlaceObject(map, 14, 12, kl::test::kSceneTree, true));
    std::vector<std::tuple<int, int, int>> got;
    // G_RECT takes right and bottom edges where CLIP_RECT takes a width and a height, so the
    // window 12, 6, 296, 220 becomes 12, 6, 308, 226.
    QueueRectObjects(map, G_RECT{kWindow.x, kWindow.y, kWindow.x + kWindow.width, kWindow.y + kWindow.height},
                     [&](int32_t r, int32_t c, uint16_t s) { got.emplace_back(r, c, s); });
    // The order follows column - row: the tree has 12 - 14 = -2 and the stone 10 - 10 = 0, so the
    // tree lies higher on the screen. The stone appears once, under its origin.
    const std::vector<std::tuple<int, int, int>> want = {{14, 12, kl::test::kSceneTree},
                                                         {10, 10, kl::test::kSceneStone}};
    EXPECT_EQ(got, want);  // back to front: the stone's line is nearer
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) ASSERT_EQ(map.Cell(r, c).flags & kCellObjectQueued, 0);
}

// A tree seen only as a memory that comes into sight is drawn again once, at its origin.
TEST_F(IsoView, RememberedTreeComingIntoSightIsDrawnPlainAgain) {
    FogViewingPlayers = 1;
    MapGrid map(24, 24, scene_.Setup(false));
    scene_.Fill(map, 4, false);
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) map.Cell(r, c).object_sprite = kNoSprite;
    ASSERT_TRUE(IsoScene::PlaceObject(map, 12, 12, kl::test::kSceneStone, false));
    // Half cell 6 holds cells 12 and 13, so this block gives sight over cells 10 to 15 and turns
    // the stone into a remembered one. Taking the sight away below leaves that memory.
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) AddViewer(map, 0, 6 + dr, 6 + dc, false);
    ASSERT_EQ(map.Cell(12, 12).seen_sprite, kl::test::kSceneStone);
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) RemoveViewer(map, 0, 6 + dr, 6 + dc, false);
    // Cell 12, 12 begins at x = 16 * 24 = 384 and y = 0. The extra 16 is half a tile's width and
    // centres the view on it.
    map.CentreViewOn(16 * 25, 0);
    RedrawView(map);
    const PICTURE remembered = Take();
    InvalidateView(map);
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) AddViewer(map, 0, 6 + dr, 6 + dc, false);
    FogTiles.Advance();
    FlushDirtyCells(map);
    const PICTURE seen = Take();
    EXPECT_NE(remembered.landscape, seen.landscape);
    ExpectFullRedrawAgrees(map, "in sight");
}

TEST_F(IsoView, SpanDrawingFillsUniformCellsAndLeavesNoQueue) {
    GAME_CONFIG.separateGraphicsThread = true;
    MapGrid map(24, 24, scene_.Setup(true));
    scene_.Fill(map, 6, true);
    std::fill_n(scene_.Landscape().GetPixels(), 320 * 240, uint16_t(0x7FFF));
    RedrawView(map);
    const PICTURE p = Take();
    // The fill value must be gone from the whole window, so the drawing may leave no hole and may
    // not itself produce 0x7FFF.
    EXPECT_EQ(CountNot(p.landscape, 0x7FFF), int(p.landscape.size()));
    EXPECT_EQ(GetQueueSizes().ground, 0u);
    // Water pass: water cells take the water frame, the rest stays.
    std::fill_n(scene_.Landscape().GetPixels(), 320 * 240, uint16_t(0x7FFF));
    DrawWaterSpans(map);
    const PICTURE w = Take();
    const int drawn = CountNot(w.landscape, 0x7FFF);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, int(w.landscape.size()));
}

}  // namespace

namespace {

// Entries left by a map that is gone never reach into a smaller map made in its place.
TEST_F(IsoView, SmallerMapInTheSamePlaceIgnoresOldEntries) {
    // The optional builds both maps in its own storage, so the second has the address of the
    // first. Queue entries that only remember the map's address would then seem to belong to the
    // new one.
    std::optional<MapGrid> map;
    map.emplace(24, 24, scene_.Setup(true));
    scene_.Fill(*map, 7, true);
    InvalidateView(*map);
    QueueScreenRect(*map, CLIP_RECT{map->view_x, map->view_y, 300, 200});
    // Without entries from the 24 x 24 map the rest would prove nothing. Their rows and columns
    // can go up to 23, while the new map has only 0 and 1.
    ASSERT_GT(GetQueueSizes().dirty, 0u);
    map.reset();
    map.emplace(2, 2, scene_.Setup(true));
    scene_.Fill(*map, 7, true);
    FlushDirtyCells(*map);
    RedrawView(*map);
    InvalidateView(*map);
    FlushDirtyCells(*map);
    EXPECT_EQ(GetQueueSizes().dirty, 0u);
}

// The generated sample map (slopes among them, one mirrored, one hiding its ground) drawn with
// and without the batches, with fog edges, explored and unexplored ground in view.
class IsoViewSampleMap : public kl::test::SampleMapPicture {};

TEST_F(IsoViewSampleMap, BatchedCellsDrawAsCellByCell) {
    struct RESTORE {
        ~RESTORE() { IsoViewTileBatches = true; }
    } restore;
    const std::unique_ptr<MapGrid> sample = LoadSampleMap();
    ASSERT_NE(sample, nullptr);
    MapGrid& map = *sample;
    // Without built drawers the slopes would add no layer, and the comparison would not reach the
    // slope drawing.
    ASSERT_TRUE(map.slope_drawers.built);
    FogViewingPlayers = 1;
    const int centre_row = map.half_rows() / 2, centre_column = map.half_cols() / 2;
    // Sight is given and taken back over the larger area, which leaves explored ground. The
    // smaller sight after it stays, off centre, so that its edge runs through the explored part.
    Sight(map, centre_row, centre_column, 12, true);
    Sight(map, centre_row, centre_column, 12, false);
    Sight(map, centre_row + 1, centre_column - 2, 7, true);
    // Puts the depths behind the landscape pixels in one vector. The comparison below therefore
    // calls an index in the second half a depth and reduces it modulo half the size.
    const auto take = [&] {
        std::vector<uint16_t> p(landscape_.GetPixels(), landscape_.GetPixels() + size_t(kl::test::kWidth) * kl::test::kHeight);
        p.insert(p.end(), depth_.GetPixels(), depth_.GetPixels() + size_t(kl::test::kWidth) * kl::test::kHeight);
        return p;
    };
    // Pixels a redraw leaves alone keep what was there.
    const auto scribble = [&] {
        uint16_t* p = landscape_.GetPixels();
        for (int i = 0; i < kl::test::kWidth * kl::test::kHeight; ++i) p[i] = static_cast<uint16_t>(0x4321 + i * 3);
    };
    int sloped = 0;
    for (int r = 0; r < map.rows(); ++r)
        for (int c = 0; c < map.cols(); ++c) sloped += map.Cell(r, c).slope != kNoSlope;
    ASSERT_GT(sloped, 0);
    // Centred, then off towards two corners, so that the map's edges and the off-map tiles show.
    const ISO_POINT views[] = {{16 * (map.rows() / 2 + map.cols() / 2) + 96, 0}, {300, -200}, {1700, 350}};
    for (const ISO_POINT& v : views) {
        map.CentreViewOn(v.x, v.y);
        IsoViewTileBatches = true;
        scribble();
        RedrawView(map);
        const std::vector<uint16_t> batched = take();
        IsoViewTileBatches = false;
        scribble();
        RedrawView(map);
        const std::vector<uint16_t> single = take();
        ASSERT_EQ(batched.size(), single.size());
        for (size_t i = 0; i < single.size(); ++i)
            ASSERT_EQ(batched[i], single[i]) << "view " << v.x << "," << v.y << (i < single.size() / 2 ? " pixel " : " depth ")
                                             << i % (single.size() / 2);
    }
}

}  // namespace
