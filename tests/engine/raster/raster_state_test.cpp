/*
 * Checks the global raster state that set-up calls leave behind for the drawing routines: the clip
 * window, the gradation tables and the placement of the current sprite. IfOnWindow works out a
 * placement from geometry, mode and window, answers whether it can be seen and stores it; drawing
 * then uses what is stored. As the state outlives a test, it is reset before each use.
 */
#include <gtest/gtest.h>

#include "engine/raster/raster.h"
#include "tests/engine/raster/raster_test_support.h"

namespace {

using kl::raster_test::ResetRasterState;

// If one side is zero or negative, both are stored as zero, so a window is either a real area or
// plainly empty. A negative origin is kept as given.
TEST(RasterStateTest, WindowWithoutAreaIsEmpty) {
    ResetRasterState();
    CSetWindow(5, 6, 0, 40);
    EXPECT_EQ(GetRasterState().clip_width, 0);
    EXPECT_EQ(GetRasterState().clip_height, 0);
    CSetWindow(5, 6, 30, -1);
    EXPECT_EQ(GetRasterState().clip_width, 0);
    CSetWindow(-5, 6, 30, 40);
    EXPECT_EQ(GetRasterState().clip_x, -5);
    EXPECT_EQ(GetRasterState().clip_width, 30);
}

TEST(RasterStateTest, GradationsAreTakenRowByRow) {
    ResetRasterState();
    // Only the addresses of the tables are compared, so one element each is enough. Entry [2][3]
    // must come from place 2 * kGradationColumns + 3 of the flat list.
    static uint16_t tables[kGradationRows * kGradationColumns][1];
    SHADE_TABLE list[kGradationRows * kGradationColumns];
    for (int i = 0; i < kGradationRows * kGradationColumns; ++i) list[i] = tables[i];
    CSetGradations(list);
    EXPECT_EQ(GetRasterState().gradations[0][1], tables[1]);
    EXPECT_EQ(GetRasterState().gradations[2][3], tables[2 * kGradationColumns + 3]);
    CSetGradations(nullptr);
    EXPECT_EQ(GetRasterState().gradations[2][3], nullptr);
}

// origin_x is the column where the image's first pixel goes. Unmirrored that is the left edge;
// mirrored it is the right one, 43 + 9 = 52.
struct PLACE_CASE {
    int mode;
    int x, y;
    int clip_x, clip_y, clip_w, clip_h;
    int left, top;  // expected image top-left
    int origin_x;
    int answer;
};

TEST(RasterStateTest, IfOnWindowPlacesAndAnswers) {
    // A 10 x 6 image, anchor (3, 4), lift 2.
    SPRITE_GEOMETRY g;
    g.width = 10;
    g.height = 6;
    g.anchor_x = 3;
    g.anchor_y = 4;
    g.lift = 2;
    static const uint8_t data[] = {kl::kCodeEnd};
    g.pixels = data;
    g.data_size = 1;
    // Unmirrored, the left edge is 50 - 3 = 47 and the top 40 - 4 - 2 = 34, so the image covers
    // columns 47 to 56 and rows 34 to 39. The answer is 0 for not visible, 1 for wholly visible
    // and 3 for visible but cut.
    const PLACE_CASE cases[] = {
        {0, 50, 40, 0, 0, 100, 100, 47, 34, 47, 1},     // inside
        {1, 50, 40, 0, 0, 100, 100, 43, 34, 52, 1},     // mirrored: x + 3 - 10 .. x + 3 - 1
        {0, 50, 40, 48, 0, 100, 100, 47, 34, 47, 3},    // left edge cut
        {0, 50, 40, 0, 0, 56, 100, 47, 34, 47, 3},      // right edge cut
        {0, 50, 40, 0, 35, 100, 100, 47, 34, 47, 3},    // top edge cut
        {0, 50, 40, 0, 0, 100, 39, 47, 34, 47, 3},      // bottom edge cut
        {0, 50, 40, 0, 0, 100, 40, 47, 34, 47, 1},      // bottom row 39 just inside
        {0, 50, 40, 57, 0, 100, 100, 47, 34, 47, 0},    // right of it: not visible
        {-16, 50, 40, 0, 0, 100, 100, 47, 34, 47, 1},   // the picking mode is not mirrored
        {0, 50, 40, 0, 0, 0, 0, 47, 34, 47, 0},         // empty window
    };
    for (const PLACE_CASE& c : cases) {
        ResetRasterState();
        CSetWindow(c.clip_x, c.clip_y, c.clip_w, c.clip_h);
        // Receives left, top, right and bottom with the last two inclusive, hence + 9 and + 5 for
        // a 10 x 6 image. It is filled in even when the answer is 0.
        int16_t scratch[4] = {};
        EXPECT_EQ(IfOnWindow(c.mode, &g, c.x, c.y, scratch, 0), c.answer) << c.clip_x;
        const IF_ON_WINDOW_DATA& p = GetRasterState().placement;
        EXPECT_EQ(p.origin_x, c.origin_x);
        EXPECT_EQ(p.origin_y, c.top);
        // The state keeps the address of the geometry, so the caller's object must live until the
        // drawing is done.
        EXPECT_EQ(p.geometry, &g);
        EXPECT_EQ(p.pixels, data);
        EXPECT_EQ(p.data_size, 1u);
        EXPECT_EQ(scratch[0], c.left);
        EXPECT_EQ(scratch[1], c.top);
        EXPECT_EQ(scratch[2], c.left + 9);
        EXPECT_EQ(scratch[3], c.top + 5);
        int begin[2] = {};
        GetBeginWindow(begin);
        EXPECT_EQ(begin[0], c.left);
        EXPECT_EQ(begin[1], c.top);
    }
}

TEST(RasterStateTest, EmptyOrMissingSpritesAreNotVisible) {
    ResetRasterState();
    CSetWindow(0, 0, 100, 100);
    SPRITE_GEOMETRY g;
    g.width = 0;
    g.height = 5;
    EXPECT_EQ(IfOnWindow(0, &g, 10, 10, nullptr, 0), 0);
    EXPECT_EQ(IfOnWindow(0, nullptr, 10, 10, nullptr, 0), 0);
    // The last placement had no geometry, so both routines have nothing to draw and return 0.
    EXPECT_EQ(AsmSprite(0, 0), 0);
    EXPECT_EQ(AsmLandscapeTexture(56, nullptr, 0, 0), 0);
}

TEST(RasterStateTest, PlacementIsSavedAndRestoredWhole) {
    ResetRasterState();
    CSetWindow(0, 0, 100, 100);
    SPRITE_GEOMETRY a;
    a.width = 4;
    a.height = 4;
    SPRITE_GEOMETRY b = a;
    b.anchor_x = 2;
    IfOnWindow(1, &a, 20, 30, nullptr, 0);
    IF_ON_WINDOW_DATA saved;
    CGetIfOnWindowData(&saved);
    IfOnWindow(0, &b, 60, 70, nullptr, 0);
    CSetIfOnWindowData(&saved);
    const IF_ON_WINDOW_DATA& p = GetRasterState().placement;
    EXPECT_EQ(p.geometry, &a);
    EXPECT_EQ(p.mode, 1);
    // Mirrored with anchor 0, the first pixel goes to 20 + 0 - 1 = 19. The placement of b would
    // have left 60 - 2 = 58 here.
    EXPECT_EQ(p.origin_x, 19);
    EXPECT_EQ(p.origin_y, 30);
    EXPECT_EQ(p.visible, 1);
    CSetIfOnWindowData(nullptr);  // ignored
    EXPECT_EQ(GetRasterState().placement.geometry, &a);
}

}  // namespace
