#include "view/building_cursor.h"

#include <gtest/gtest.h>

#include "data/game_config.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/engine/sprite/sprite_draw_fixture.h"

namespace {

using kl::sprite_test::kRing;
using kl::sprite_test::SpriteDrawFixture;

constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kRed = 0x7C00;
constexpr uint16_t kBackground = 0x1234;
constexpr int kX = 40, kY = 30;  // the ring's top-left corner lands at (37, 23)
constexpr int kLeft = kX - 3, kTop = kY - 5 - 2;

// The 8 x 8 ring of the sprite fixture placed over a frame of one colour.
class BuildingCursor : public SpriteDrawFixture {
protected:
    void SetUp() override {
        SpriteDrawFixture::SetUp();
        saved_separate_ = GAME_CONFIG.separateGraphicsThread;
        saved_local_ = LOCAL_PLAYER;
        LOCAL_PLAYER = 0;
        ASSERT_TRUE(manager_->InitScreenSurfaces());
        Fill(*manager_->frame_surface, kBackground);
        PLACE_SPRITE = kRing;
    }
    void TearDown() override {
        ReleaseBuildingCursors();
        PLACE_SPRITE = 0xFFFF;
        GAME_CONFIG.separateGraphicsThread = saved_separate_;
        LOCAL_PLAYER = saved_local_;
        manager_->FreeSurfaces();
        SpriteDrawFixture::TearDown();
    }
    uint16_t Frame(int x, int y) { return PixelOf(*manager_->frame_surface, x, y); }
    // The frame over the ring's rectangle shows `colour` on the ring and the background in its hole.
    void ExpectSilhouette(uint16_t colour) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool hole = x >= 2 && x < 6 && y >= 2 && y < 6;
                ASSERT_EQ(Frame(kLeft + x, kTop + y), hole ? kBackground : colour) << x << "," << y;
            }
        EXPECT_EQ(Frame(kLeft - 1, kTop), kBackground);
        EXPECT_EQ(Frame(kLeft + 8, kTop + 7), kBackground);
    }

    bool saved_separate_ = false;
    int32_t saved_local_ = 0;
};

TEST_F(BuildingCursor, EachSilhouetteIsRenderedOnceIntoItsOwnHolder) {
    GAME_CONFIG.separateGraphicsThread = true;
    const int surfaces = device_.GetSurfaceCount();
    DrawBuildingPlacement(kX, kY, 0x03E0, kPreviewAllowed);
    ExpectSilhouette(kBlue);
    ASSERT_NE(AllowedBuildingCursor.surface, nullptr);
    EXPECT_EQ(AllowedBuildingCursor.spriteIndex, kRing);
    EXPECT_EQ(RefusedBuildingCursor.spriteIndex, -1);
    EXPECT_EQ(device_.GetSurfaceCount(), surfaces + 1);

    // A mark in the held image shows on the next frames: it is copied, not rendered again, even
    // for another team colour and after the other state was shown.
    kl::PixelRow(AllowedBuildingCursor.surface->Lock(), 0)[0] = 0x0555;
    DrawBuildingPlacement(kX, kY, 0x7C00, kPreviewRefused);
    ExpectSilhouette(kRed);
    DrawBuildingPlacement(kX, kY, 0x7C00, kPreviewAllowed);
    EXPECT_EQ(Frame(kLeft, kTop), 0x0555);
    EXPECT_EQ(device_.GetSurfaceCount(), surfaces + 2);

    // The end of the session forgets both; the next preview renders again.
    ReleaseBuildingCursors();
    EXPECT_EQ(device_.GetSurfaceCount(), surfaces);
    EXPECT_EQ(AllowedBuildingCursor.surface, nullptr);
    EXPECT_EQ(AllowedBuildingCursor.spriteIndex, -1);
    DrawBuildingPlacement(kX, kY, 0, kPreviewAllowed);
    ExpectSilhouette(kBlue);
}

TEST_F(BuildingCursor, TheCombinedFrameDrawsInOneColour) {
    GAME_CONFIG.separateGraphicsThread = false;
    manager_->SelectFrameSurface();
    const struct {
        int32_t state;
        uint16_t colour;  // 0: the sprite's own pixels
    } cases[] = {{kPreviewAllowed, kBlue}, {kPreviewRefused, kRed}, {kPreviewPlain, 0}};
    for (const auto& c : cases) {
        Fill(*manager_->frame_surface, kBackground);
        DrawBuildingPlacement(kX, kY, 0, c.state);
        if (c.colour != 0) {
            ExpectSilhouette(c.colour);
        } else {
            EXPECT_EQ(Frame(kLeft + 1, kTop), Expected(kRing, 1, 0));
            EXPECT_EQ(Frame(kLeft + 3, kTop + 3), kBackground);
        }
    }
    EXPECT_EQ(AllowedBuildingCursor.surface, nullptr);  // nothing is held on this path
    // Other states, and no building being placed, draw nothing.
    Fill(*manager_->frame_surface, kBackground);
    DrawBuildingPlacement(kX, kY, 0, 3);
    DrawBuildingPlacement(kX, kY, 0, -1);
    PLACE_SPRITE = 0xFFFF;
    DrawBuildingPlacement(kX, kY, 0, kPreviewAllowed);
    ExpectSilhouette(kBackground);
}

TEST_F(BuildingCursor, ATransparentTeamColourLeavesTheTexturePreviewsTeamPixels) {
    GAME_CONFIG.separateGraphicsThread = true;
    ASSERT_TRUE(CreateConversionSurface(*manager_));
    FramePitch = manager_->frame_surface->Lock().pitch;
    DrawBuildingPlacement(kX, kY, 0x03E0, kPreviewPlain);
    EXPECT_EQ(Frame(kLeft, kTop), 0x03E0);  // a team-colour corner of the ring
    EXPECT_EQ(Frame(kLeft + 1, kTop), Expected(kRing, 1, 0));
    DrawBuildingPlacement(kX, kY, kTransparentColour, kPreviewPlain);
    EXPECT_EQ(Frame(kLeft, kTop), 0x03E0);
    DrawBuildingPlacement(kX, kY, 0x7C00, kPreviewPlain);
    EXPECT_EQ(Frame(kLeft + 7, kTop + 7), 0x7C00);
}

// The preview state over a small map: a 2 x 2 building, a unit of the local player standing at
// (4, 4) that makes way, one at (8, 4) that does not, water at (12, 4).
class PlacementPreview : public ::testing::Test {
protected:
    PlacementPreview() : map_(16, 16) {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) map_.Cell(r, c).flags = kCellWalkable;
        map_.Cell(12, 4).flags = kCellWalkable | kCellWater;
        Stand(4, 4, 1);
        Stand(8, 4, 2);
        CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
        hooks.describe_type = [this](int32_t) { return type_; };
        hooks.describe_object = [](int32_t object) {
            LIVE_OBJECT_INFO info;
            info.exists = true;
            info.type = 5;
            info.blocking = object == 2;
            return info;
        };
    }
    ~PlacementPreview() override { ResetCellQueryHooks(); }
    void Stand(int r, int c, uint16_t object) {
        map_.Cell(r, c).flags |= kCellOccupied;
        map_.Cell(r, c).amount = object;
    }
    int32_t State(int r, int c, int32_t player = -1) {
        const int marks = MarkPlacementCells(map_, c, r, 0, player);
        return PlacementPreviewState(marks, PlacementCells);
    }

    MapGrid map_;
    PLACEMENT_TYPE type_{2, 2};
};

TEST_F(PlacementPreview, FitAndRefusal) {
    const struct {
        int row, column;
        int32_t state;
    } cases[] = {
        {2, 8, kPreviewPlain},     // free ground: nothing listed, the plain sprite
        {3, 3, kPreviewAllowed},   // over a unit that makes way
        {7, 3, kPreviewRefused},   // over a unit that stays
        {11, 4, kPreviewRefused},  // a footprint cell in water
        {0, 8, kPreviewRefused},   // on the map's edge
        {15, 8, kPreviewRefused},  // half off the map
    };
    for (const auto& c : cases) EXPECT_EQ(State(c.row, c.column), c.state) << c.row << "," << c.column;
}

TEST_F(PlacementPreview, UnexploredOrWithoutItsNeighbourIsRefused) {
    EXPECT_EQ(State(2, 8, 0), kPreviewRefused);  // player 0 has seen nothing
    map_.Visibility(0, 1, 4) = 1;
    EXPECT_EQ(State(2, 8, 0), kPreviewPlain);
    type_.neighbour_type = 5;
    type_.neighbour_distance = 2;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) map_.Visibility(0, r, c) = 1;
    EXPECT_EQ(State(2, 8, 0), kPreviewRefused);  // no object of type 5 within two cells
    EXPECT_EQ(State(3, 3, 0), kPreviewAllowed);  // the unit at (4, 4) is one, and makes way
}

}  // namespace
