/*
 * Draws and picks the sprites of the fixture's small archive and checks the result pixel by pixel
 * against the pictures they were made from. The rest covers the manager's screen and depth
 * surfaces, from creation to release, and the scrolling of a window's contents. Much of the state
 * is shared between the manager and the global raster state, so the tests watch both. Order
 * counts: screen surfaces are made before the depth surface, and a clip window is set and saved
 * before scrolling uses it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "tests/engine/sprite/sprite_draw_fixture.h"

namespace kl::sprite_test {
namespace {

class SpriteDrawingTest : public SpriteDrawFixture {};

// A snapshot of the drawing target as the raster code and the manager each hold it. The defaulted
// comparison covers each field, with pointers compared by address. The saved clip window is not
// part of it.
struct TARGET_STATE {
    uint8_t* target;
    int pitch, height, clip_x, clip_y, clip_width, clip_height;
    uint8_t* manager_target;
    int manager_pitch, manager_clip[4];
    bool operator==(const TARGET_STATE&) const = default;
};

// The values are matched to the fields by position, so the order here must follow the declaration
// of TARGET_STATE.
TARGET_STATE CurrentTarget(const SpriteManager& m) {
    const RASTER_STATE& s = GetRasterState();
    return {s.target, s.pitch, s.height, s.clip_x, s.clip_y, s.clip_width, s.clip_height,
            m.target, m.target_pitch, {m.clip_x, m.clip_y, m.clip_width, m.clip_height}};
}

TEST_F(SpriteDrawingTest, DrawOnSurfaceUsesTheColourArguments) {
    Sprite& ring = SpriteAt(kRing);
    ASSERT_TRUE(ring.LoadPixels());
    uint16_t* palette = manager_->GetPalette(0);
    ASSERT_NE(palette, nullptr);
    struct Case {
        int single_ref, team_ref;
        uint16_t team_slot;  // entry 0 afterwards
        bool single;
    } cases[] = {
        {kNoColourRef, kNoColourRef, 0x1111, false},                 // palettes left alone
        {kNoColourRef, ColourToColorRef(0x03E0), 0x03E0, false},     // team colour written
        {ColourToColorRef(0x7FFF), kNoColourRef, 0x1111, true},      // every pixel in white
    };
    for (const Case& c : cases) {
        // Set again for each case because a team colour stays in the palette after the draw.
        // Expected reads entry 0 live, so the team pixels at (0, 0) and (7, 7) follow it.
        palette[0] = 0x1111;
        GSurfaceKL surface;
        ASSERT_TRUE(surface.Allocate(12, 12));
        DrawSpriteOnSurface(ColourToColorRef(kTransparentColour), &surface, &ring, 2, 3,
                            c.single_ref, c.team_ref);
        EXPECT_EQ(palette[0], c.team_slot);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The hole is tested first, since it shows the transparent colour even when the
                // sprite is drawn in a single colour. That colour comes from the first argument of
                // the draw, which fills the sprite's 8 x 8 rectangle and nothing outside it.
                const uint16_t want = Expected(kRing, x, y) == kTransparentColour ? kTransparentColour
                                      : c.single                                 ? 0x7FFF
                                                                                 : Expected(kRing, x, y);
                ASSERT_EQ(PixelOf(surface, 2 + x, 3 + y), want) << x << "," << y;
            }
        EXPECT_EQ(PixelOf(surface, 1, 3), 0x0000);  // outside the sprite's rectangle
        EXPECT_EQ(PixelOf(surface, 10, 11), 0x0000);
    }
}

TEST_F(SpriteDrawingTest, DrawOnSurfaceRestoresTheTargetThatWasCurrent) {
    std::vector<uint16_t> screen(64 * 40);
    CSetVideoAdr(screen.data());
    // The width is given in bytes: 64 pixels of 2 bytes make 128.
    CSetWidthHeight(128, 40);
    manager_->target = reinterpret_cast<uint8_t*>(screen.data());
    manager_->target_pitch = 128;
    manager_->SetClipWindow(0, 0, 64, 40);
    manager_->SaveClipWindow();
    manager_->SetClipWindow(5, 6, 20, 10);  // current differs from the saved window
    const TARGET_STATE before = CurrentTarget(*manager_);
    // Inside, partly outside, wholly outside, and a sprite of no size.
    const struct {
        int n, x, y;
    } cases[] = {{kRing, 1, 1}, {kRing, 7, -3}, {kRing, 500, 500}, {kRing, -40, 2}, {kEmpty, 0, 0}};
    for (const auto& c : cases) {
        GSurfaceKL surface;
        ASSERT_TRUE(surface.Allocate(10, 10));
        DrawSpriteOnSurface(0, &surface, &SpriteAt(c.n), c.x, c.y, kNoColourRef, kNoColourRef);
        EXPECT_TRUE(CurrentTarget(*manager_) == before) << c.x << "," << c.y;
    }
    // Drawing must not borrow the saved window to restore the current one: the saved width would
    // then be 20 instead of 64.
    EXPECT_EQ(manager_->saved_clip_width, 64);
}

TEST_F(SpriteDrawingTest, ZeroSizeSpriteIsNotRendered) {
    Sprite& empty = SpriteAt(kEmpty);
    // With nullptr a sprite renders into a surface of its own; one without pixels must not create
    // it and stays in state 0.
    empty.RenderToSurface(nullptr);
    EXPECT_EQ(empty.surface, nullptr);
    EXPECT_EQ(empty.state, 0);
    GSurfaceKL into;
    ASSERT_TRUE(into.Allocate(4, 4));
    empty.RenderToSurface(&into);
    EXPECT_EQ(PixelOf(into, 0, 0), 0x0000);
}

TEST_F(SpriteDrawingTest, HitTestNeedsAnOpaquePixelAndTheDepthKey) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    manager_->CreateDepthSurface();
    manager_->SelectFrameSurface();
    Sprite& ring = SpriteAt(kRing);
    // Anchor at (50, 40): the image's top-left lands at (47, 33).
    const struct {
        int x, y;
        bool hit;
    } points[] = {{47, 34, true}, {54, 40, true}, {50, 36, false} /* hole */, {56, 33, false}};
    for (const auto& p : points) {
        CSetIfKrd(p.x, p.y);
        EXPECT_EQ(ring.HitTestImage(0, 50, 40, 0), p.hit) << p.x << "," << p.y;
    }
    // Picking keys are shifted by 2046 and must meet the depth written there (key + 1).
    Fill(*manager_->work_surface, 5 + 2046 + 1);
    SpriteEditorMode = true;
    for (const auto& p : points) {
        CSetIfKrd(p.x, p.y);
        EXPECT_EQ(ring.HitTest(50, 40, 5), p.hit) << p.x << "," << p.y;
    }
    CSetIfKrd(47, 34);
    EXPECT_FALSE(ring.HitTest(50, 40, 6));
    // The flag is global and would carry over into later tests.
    SpriteEditorMode = false;
    // Run form, tested through the runs.
    ring.ConvertToTexture(false, false);
    ASSERT_EQ(ring.state, 2);
    for (const auto& p : points) {
        CSetIfKrd(p.x, p.y);
        EXPECT_EQ(ring.HitTest(50, 40, 5), p.hit) << p.x << "," << p.y;
    }
}

TEST_F(SpriteDrawingTest, ScreenSurfacesAndTheirFailureBox) {
    // The hook's lambda captures nothing, so it can reach these strings only because they are
    // static.
    static std::string title, text;
    SetSurfaceFailureHook([](const char* t, const char* m) {
        title = t;
        text = m;
    });
    GTestDevice idle;  // never initialised: no size
    manager_->Setup(&idle, false);
    EXPECT_FALSE(manager_->InitScreenSurfaces());
    EXPECT_EQ(title, std::string("Ошибка программы"_cp.text));
    EXPECT_EQ(text, std::string("Не удалось проинициализировать поверхности DirectDraw"_cp.text));

    title.clear();
    manager_->Setup(&device_, false);
    const int before = device_.GetSurfaceCount();
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    EXPECT_TRUE(title.empty());
    EXPECT_EQ(manager_->frame_surface->GetWidth(), 160);
    EXPECT_FALSE(manager_->landscape_surface->GetOpaqueFlag());
    EXPECT_EQ(manager_->clip_width, 160);
    EXPECT_EQ(manager_->saved_clip_height, 120);
    EXPECT_EQ(GetRasterState().texturing_colour, kTransparentColour);
    // A second session start keeps surfaces of the right size instead of leaking them.
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    // Two successful starts add three surfaces in total, so the second one created none that it
    // did not free.
    EXPECT_EQ(device_.GetSurfaceCount(), before + 3);
    SetSurfaceFailureHook(nullptr);
}

TEST_F(SpriteDrawingTest, DepthSurfaceTakesTheScreenPitchOrStopsTrying) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    manager_->CreateDepthSurface();
    ASSERT_NE(manager_->work_surface, nullptr);
    EXPECT_EQ(manager_->work_surface->GetWidth(), 160);
    EXPECT_EQ(GetRasterState().depth, reinterpret_cast<uint8_t*>(manager_->work_surface->GetPixels()));
    EXPECT_EQ(GetRasterState().depth_pitch, 320);

    // A screen pitch no surface can have: a few wider tries, then the last one is kept.
    std::vector<uint16_t> padded(163 * 120);
    // The pitch of 325 bytes is odd, while a row of 16-bit pixels has an even length, so no width
    // can match. The buffer has rows of 326 bytes and is large enough for the false pitch.
    manager_->landscape_surface->SetLock({padded.data(), 160 * 2 + 5, nullptr, 0});
    const int before = device_.GetSurfaceCount();
    manager_->CreateDepthSurface();
    ASSERT_NE(manager_->work_surface, nullptr);
    EXPECT_EQ(manager_->work_surface->GetWidth(), 163);
    EXPECT_EQ(device_.GetSurfaceCount(), before);  // the old one and every failed try freed
    // The lock points into the local buffer, so it is dropped before the buffer goes away.
    manager_->landscape_surface->DropLock();
}

TEST_F(SpriteDrawingTest, FreeSurfacesKeepsTheFrameWhenAsked) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    manager_->CreateDepthSurface();
    // Makes the landscape the raster target, so that freeing it has a pointer to clear.
    manager_->SelectLandscapeSurface();
    Sprite& ring = SpriteAt(kRing);
    ring.RenderToSurface(nullptr);
    ASSERT_EQ(ring.state, 3);
    GSurface* frame = manager_->frame_surface;
    manager_->FreeSurfaces(true);
    EXPECT_EQ(manager_->frame_surface, frame);
    EXPECT_EQ(manager_->landscape_surface, nullptr);
    EXPECT_EQ(manager_->work_surface, nullptr);
    EXPECT_EQ(ring.state, 0);
    EXPECT_EQ(ring.surface, nullptr);
    // Nothing points into the freed pixels any more.
    EXPECT_EQ(GetRasterState().target, nullptr);
    EXPECT_EQ(GetRasterState().depth, nullptr);
    manager_->FreeSurfaces(false);
    EXPECT_EQ(manager_->frame_surface, nullptr);
}

TEST_F(SpriteDrawingTest, ScrollRectsCoverWhatTheShiftUncovers) {
    manager_->SetClipWindow(10, 20, 100, 50);
    manager_->SaveClipWindow();
    // Rectangles are left, top, right, bottom in a window spanning 10 to 110 and 20 to 70; an
    // empty one repeats the window's corner. A shift of 5 to the right uncovers columns 10 to 15,
    // one of 5 to the left columns 105 to 110.
    const struct {
        int qx, qy;
        int vertical[4], horizontal[4];
    } cases[] = {
        {0, 0, {10, 20, 10, 20}, {10, 20, 10, 20}},
        {-5, 0, {105, 20, 110, 70}, {10, 20, 10, 20}},
        {5, 0, {10, 20, 15, 70}, {10, 20, 10, 20}},
        {0, -4, {10, 20, 10, 20}, {10, 66, 110, 70}},
        {0, 4, {10, 20, 10, 20}, {10, 20, 110, 24}},
        {5, 4, {10, 20, 15, 70}, {15, 20, 110, 24}},      // corner left to the vertical strip
        {-5, -4, {105, 20, 110, 70}, {10, 66, 105, 70}},
        {500, 0, {10, 20, 110, 70}, {10, 20, 10, 20}},    // never beyond the window
    };
    const int p[2] = {300, 200};
    for (const auto& c : cases) {
        const int q[2] = {p[0] + c.qx, p[1] + c.qy};
        int vertical[4], horizontal[4];
        GetScrollRects(p, q, vertical, horizontal);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(vertical[i], c.vertical[i]) << c.qx << "," << c.qy << " v" << i;
            EXPECT_EQ(horizontal[i], c.horizontal[i]) << c.qx << "," << c.qy << " h" << i;
        }
    }
}

TEST_F(SpriteDrawingTest, ShiftWindowImageMovesTheWindowContents) {
    GSurfaceKL surface;
    ASSERT_TRUE(surface.Allocate(40, 30));
    // Each pixel gets a value of its own, since x stays below 64. The largest is 39 + 64 * 29 =
    // 1895, which leaves the top bit free for the mark.
    auto original = [](int x, int y) { return static_cast<uint16_t>(x + 64 * y); };
    const SURFACE_LOCK& view = surface.Lock();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) PixelRow(view, y)[x] = original(x, y);
    PixelRow(view, 4)[9] |= 0x8000;  // a transparent pixel moves too
    manager_->SetClipWindow(5, 4, 20, 10);
    manager_->SaveClipWindow();
    // Source and target overlap: row 4 lands on row 6, which itself has to reach row 8. A plain
    // copy from the top down would read rows it had already overwritten.
    ShiftWindowImage(&surface, 3, -2);  // the image moves 3 left and 2 down
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Of the 20 x 10 window, 17 columns and 8 rows receive moved pixels; the uncovered
            // strips keep their old contents. Pixel (5, 6) takes the value of (8, 4), which is
            // 264, and the marked pixel appears both at (6, 6) and in its old place.
            const bool moved = x >= 5 && x < 5 + 17 && y >= 6 && y < 6 + 8;
            uint16_t want = moved ? original(x + 3, y - 2) : original(x, y);
            if (moved && x + 3 == 9 && y - 2 == 4) want |= 0x8000;
            if (!moved && x == 9 && y == 4) want |= 0x8000;
            ASSERT_EQ(PixelOf(surface, x, y), want) << x << "," << y;
        }
}

}  // namespace
}  // namespace kl::sprite_test
