/*
 * Checks the minimap numerically: its geometry, layers, markers and the copy onto a target screen.
 * The usual path is Create for sizes and surfaces, Render to bind the map and paint the terrain
 * and landscape layers, a second Render to compose them into the framed surface, then marker calls
 * and Draw to the target. Tests that read composed pixels therefore render twice, while tests of
 * geometry or of a single layer render once. Alerts, pings and sounds also go through process-wide
 * pointers, which the tests that set them clear again before their local objects end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/sound_samples.h"
#include "map/map_grid.h"
#include "map/minimap.h"

namespace {

// A target screen of w x h filled with one colour.
struct Screen {
    // Allocate only gives storage here, so the constructor fills it; tests tell untouched target
    // pixels by that fill colour.
    GSurfaceKL surface;
    Screen(int w, int h, uint16_t fill) {
        surface.Allocate(w, h);
        std::fill_n(surface.GetPixels(), size_t(w) * h, fill);
    }
    // Has no bounds check, so callers must keep x and y inside the surface. Rows are taken to be
    // exactly GetWidth() pixels apart.
    uint16_t At(int x, int y) const { return surface.GetPixels()[size_t(y) * surface.GetWidth() + x]; }
};

// Reads by the same unchecked row-major formula as Screen::At, but on the minimap's own surfaces.
uint16_t Pixel(const GSurface& s, int x, int y) { return s.GetPixels()[size_t(y) * s.GetWidth() + x]; }

// The framed pixel of a cell's picture position plus (dx, dy).
uint16_t FramedAt(const Minimap& m, int row, int column, int dx = 0, int dy = 0) {
    // MapCellToPixel measures y from the picture's middle line and can return a negative y, so
    // half the height is added. The offsets centre a map that is not square, and the border leads
    // from picture to framed coordinates.
    const MINIMAP_POINT p = m.MapCellToPixel(row, column);
    return Pixel(m.framed, p.x + m.offset_x + m.border + dx, p.y + m.offset_y + m.height / 2 + m.border + dy);
}

// Create takes the height before the width. With a border of 3, an asked width of 200 becomes 201
// and the framed surface 201 + 2 * 3 = 207 wide; the height goes from 100 to 101 and then 107. The
// terrain layer and the explored mask have no border.
TEST(Minimap, EvenSizesGrowByOne) {
    Minimap m;
    ASSERT_TRUE(m.Create(100, 200, nullptr, 3));
    EXPECT_EQ(m.width, 201);
    EXPECT_EQ(m.height, 101);
    EXPECT_EQ(m.framed.GetWidth(), 207);
    EXPECT_EQ(m.output.GetHeight(), 107);
    EXPECT_EQ(m.terrain.GetWidth(), 201);
    EXPECT_EQ(m.explored.size(), size_t(201) * 101);
    // The mask starts at 255 rather than 0, because 0 is the level that blackens a cell.
    EXPECT_EQ(m.explored[0], 255);
}

// Three surfaces keyed by the transparent colour, the output by black; all start transparent.
TEST(Minimap, FourSurfacesAndTheirKeys) {
    Minimap m;
    m.Create(21, 41, nullptr, 2);
    struct Case { const GSurfaceKL* s; uint16_t key; };
    for (const Case k : {Case{&m.terrain, kMinimapClear}, Case{&m.landscape, kMinimapClear},
                         Case{&m.framed, kMinimapClear}, Case{&m.output, 0}}) {
        EXPECT_EQ(k.s->GetColourKey(), k.key);
        EXPECT_FALSE(k.s->GetOpaqueFlag());
        EXPECT_EQ(Pixel(*k.s, 0, 0), kMinimapClear);
    }
}

// The map is laid out as a square of its longer side, and the shorter dimension is shifted by half
// the difference. For 36 x 30 the side is 36 and the column shift (36 - 30) / 2 = 3, so the
// picture offset equals the pixel position of cell (0, 3).
TEST(Minimap, MapsAreCentred) {
    struct Case { int rows, cols, off_row, off_col; };
    for (const Case k : {Case{64, 32, 0, 16}, Case{32, 64, 16, 0}, Case{32, 32, 0, 0}, Case{36, 30, 0, 3}}) {
        MapGrid map(k.rows, k.cols);
        Minimap m;
        m.Create(129, 257, &map, 2);
        // The side, map pixel sizes and offsets are read only after this call, which is where the
        // map given to Create gets bound.
        m.Render();
        EXPECT_EQ(m.side, std::max(k.rows, k.cols));
        // A side of 64 gives 32 * 64 + 30 = 2078 map pixels across and 16 * 64 + 16 = 1040 down.
        EXPECT_EQ(m.map_pixel_width, 32 * m.side + 30);
        EXPECT_EQ(m.map_pixel_height, 16 * m.side + 16);
        const MINIMAP_POINT off = m.MapCellToPixel(k.off_row, k.off_col);
        EXPECT_EQ(m.offset_x, off.x) << k.rows << "x" << k.cols;
        EXPECT_EQ(m.offset_y, off.y) << k.rows << "x" << k.cols;
    }
}

// The expected values are worked out in floating point, apart from the code under test. Only a
// fraction strictly above one half rounds up, and a negative y is cut towards zero because its
// fraction is negative.
TEST(Minimap, CellToPixelRoundsAboveOneHalf) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 0);
    m.Render();
    // 542 x 272 map pixels onto 121 x 61.
    struct Case { int r, c; };
    for (const Case k : {Case{0, 0}, Case{3, 5}, Case{15, 0}, Case{0, 15}, Case{15, 15}}) {
        const double X = 16.0 * (k.r + k.c);
        // Cell (15, 0) gives Y = -120, moved by one to -119. Scaled by 61 / 272 that is about
        // -26.7, and the result is -26, not -27.
        double Y = 8.0 * (k.c - k.r);
        if (Y < 0) Y += 1;
        const double fx = X * 121 / 542, fy = Y * 61 / 272;
        const int ex = int(fx) + (fx - int(fx) > 0.5), ey = int(fy) + (fy - int(fy) > 0.5);
        const MINIMAP_POINT p = m.MapCellToPixel(k.r, k.c);
        EXPECT_EQ(p.x, ex) << k.r << "," << k.c;
        EXPECT_EQ(p.y, ey) << k.r << "," << k.c;
    }
}

// The position is the centre minus half the framed size, borders included, in whole numbers. A
// width of 81 with border 2 is framed as 85, half of it 42, so a centre of 100 gives 58. Asking
// for 80 gives the same, since 80 grows to 81.
TEST(Minimap, ScreenCentre) {
    struct Case { int w, h, b, cx, cy, x, y; };
    for (const Case k : {Case{81, 41, 2, 100, 60, 100 - 42, 60 - 22}, Case{80, 40, 2, 100, 60, 100 - 42, 60 - 22},
                         Case{11, 11, 0, 0, 0, -5, -5}, Case{271, 135, 4, 150, 80, 150 - 139, 80 - 71}}) {
        Minimap m;
        m.Create(k.h, k.w, nullptr, k.b);
        m.SetScreenCentre(k.cx, k.cy);
        EXPECT_EQ(m.screen_x, k.x) << k.w;
        EXPECT_EQ(m.screen_y, k.y) << k.w;
    }
}

// Only the framed surface's marked pixels reach the target; no frame, no markers.
void PlainImage(Minimap& m, MapGrid& map) {
    m.Create(41, 81, &map, 2);
    m.frame_shown = false;
    m.view_frame_shown = false;
    m.Render();
    // Zero is the key of the output surface, so this makes the whole outline layer transparent.
    // Both fills must come after Render, which would paint over them.
    std::fill_n(m.output.GetPixels(), size_t(m.output.GetWidth()) * m.output.GetHeight(), uint16_t(0));
    std::fill_n(m.framed.GetPixels(), size_t(m.framed.GetWidth()) * m.framed.GetHeight(), kMinimapClear);
}

// Each case puts a marker where the cut begins: with x = -10, framed column 10 lands on target
// column 0. After the draw the negative coordinate is stored as 0, so the next draw is shifted and
// no longer cut.
TEST(Minimap, NegativePositionCutsTheImageAndStaysAtZero) {
    MapGrid map(16, 16);
    struct Case { int x, y, after_x, after_y, column, row; };
    for (const Case k : {Case{-10, 5, 0, 5, 10, 0}, Case{3, -4, 3, 0, 0, 4}, Case{-10, -4, 0, 0, 10, 4}}) {
        Minimap m;
        PlainImage(m, map);
        m.framed.GetPixels()[size_t(k.row) * m.framed.GetWidth() + k.column] = 0x1234;
        // A second colour just left of the cut must never reach the target. With column 0 this
        // index would fall on the last pixel of the row above, so it is skipped.
        if (k.column > 0) m.framed.GetPixels()[size_t(k.row) * m.framed.GetWidth() + k.column - 1] = 0x4321;
        m.screen_x = k.x;
        m.screen_y = k.y;
        Screen target(200, 100, 0);
        m.Draw(&target.surface);
        EXPECT_EQ(m.screen_x, k.after_x);
        EXPECT_EQ(m.screen_y, k.after_y);
        EXPECT_EQ(target.At(k.after_x, k.after_y), 0x1234) << k.x << "," << k.y;
        for (int i = 0; i < 200 * 100; ++i) ASSERT_NE(target.surface.GetPixels()[i], 0x4321);
        // Drawn again from (0, ...) the whole image shows.
        m.Draw(&target.surface);
        EXPECT_EQ(target.At(k.after_x + k.column, k.after_y + k.row), 0x1234);
    }
}

TEST(Minimap, ImagePastTheTargetEdgesIsCut) {
    MapGrid map(16, 16);
    Minimap m;
        PlainImage(m, map);
    for (int y = 0; y < m.framed.GetHeight(); ++y)
        for (int x = 0; x < m.framed.GetWidth(); ++x) m.framed.GetPixels()[size_t(y) * m.framed.GetWidth() + x] = 0x0421;
    // The framed image is 85 x 45, so at (190, 95) only 10 columns and 5 rows fit on the 200 x 100
    // target.
    m.screen_x = 190;
    m.screen_y = 95;
    Screen target(200, 100, 0);
    m.Draw(&target.surface);
    EXPECT_EQ(target.At(199, 99), 0x0421);
    EXPECT_EQ(target.At(189, 94), 0);
    m.screen_x = 500;  // wholly beyond: nothing drawn, nothing read past the target
    m.Draw(&target.surface);
}

// A target that kept the key colour where the image is transparent is copied to by pixels.
TEST(Minimap, CopyByPixelsWhenTheTargetShowsTheKey) {
    MapGrid map(16, 16);
    struct Case { uint16_t fill; uint8_t bits; };
    for (const Case k : {Case{0x1111, 1}, Case{kMinimapClear, 3}}) {
        Minimap m;
        PlainImage(m, map);
        m.framed.GetPixels()[5] = 0x2222;
        Screen target(100, 60, k.fill);
        m.screen_x = m.screen_y = 0;
        m.Draw(&target.surface);
        // The value 3 keeps bit 0 and adds bit 1 for a target whose own colour equals the key. The
        // marker must arrive in both cases, and transparent pixels must leave the fill as it was.
        EXPECT_EQ(m.draw_bits, k.bits);
        EXPECT_EQ(target.At(5, 0), 0x2222);
        EXPECT_EQ(target.At(0, 0), k.fill);
        m.framed.GetPixels()[6] = 0x3333;
        // A new marker is set between the draws, so this call has to copy again instead of relying
        // on the first result.
        m.Draw(&target.surface, true);
        EXPECT_EQ(target.At(6, 0), 0x3333);
    }
}

// Ping starts the counter at 1 and the radius is the counter times 0.13, cut to a whole number.
// Counter 123 gives 15.99, so radius 15; counter 124 gives 16.12 and ends the pulse, which leaves
// 123 drawn frames.
TEST(Minimap, PingRunsFor123Frames) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 0);
    m.Render();
    m.Ping(8, 8);
    EXPECT_EQ(m.last_alert, (MINIMAP_POINT{8, 8}));
    int frames = 0;
    int last_radius = 0;
    while (m.DrawPulse(m.ping, kPingLimit, 0x001F)) {
        ++frames;
        // The counter has already moved on when DrawPulse returns, so one is taken off to get the
        // radius just drawn.
        last_radius = int(float(m.ping.counter - 1) * 0.13f);
        // Stops the loop if a pulse never ends.
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 123);
    EXPECT_EQ(last_radius, 15);
    // A counter of 0 means that no pulse is running.
    EXPECT_EQ(m.ping.counter, 0);
}

// The ping marker is drawn as a square outline in red and only over the picture.
TEST(Minimap, PulseOutline) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 1);
    m.frame_shown = false;
    m.Render();
    m.Render();
    // The radius is int(24 * 0.13) = 3, so offsets of 3 lie on the outline, while (2, 2) and the
    // centre keep the picture's black.
    m.ping = MINIMAP_PULSE{8, 8, 24, false};  // radius 3
    m.DrawPulse(m.ping, kPingLimit, 0x7C00);
    struct Case { int dx, dy; uint16_t colour; };
    for (const Case k : {Case{-3, -3, 0x7C00}, Case{3, 3, 0x7C00}, Case{0, -3, 0x7C00}, Case{3, 1, 0x7C00},
                         Case{0, 0, 0}, Case{2, 2, 0}})
        EXPECT_EQ(FramedAt(m, 8, 8, k.dx, k.dy), k.colour) << k.dx << "," << k.dy;
    // The corner pulse stays off the transparent pixels outside the map.
    m.ping = MINIMAP_PULSE{0, 0, 60, false};
    m.DrawPulse(m.ping, kPingLimit, 0x7C00);
    for (int y = 0; y < m.framed.GetHeight(); ++y) EXPECT_NE(Pixel(m.framed, 0, y), 0x7C00);
}

// Stands in for the sound system: it knows one sample name and records what is played, so the test
// needs no audio device.
class RecordingSound : public SoundManager {
public:
    bool IsSoundOn() const override { return true; }
    // The -1 for other names matches what MinimapSignalSample holds when nothing is loaded, so a
    // wrong name would show up in the test.
    int LoadSample(std::string_view name) override { return name == "Signal.wav" ? 7 : -1; }
    int Play(int sample, GAME_OBJECT* object) override {
        played.push_back(sample);
        (void)object;
        return 1;
    }
    std::vector<int> played;
};

TEST(Minimap, PingPlaysTheAlertSound) {
    RecordingSound sound;
    // Registers a pointer to a local object, so it has to be reset before the test returns.
    SetSoundManager(&sound);
    LoadMinimapSignal();
    EXPECT_EQ(MinimapSignalSample, 7);
    // The sample is already loaded here, so the silence comes from the absent minimap and not from
    // a missing sound.
    PingMinimap(3, 4);  // no current minimap: nothing
    EXPECT_TRUE(sound.played.empty());
    Minimap m;
    m.Create(11, 11, nullptr, 0);
    CurrentMinimap = &m;
    PingMinimap(3, 4);
    EXPECT_EQ(sound.played, (std::vector<int>{7}));
    EXPECT_EQ(m.ping.counter, 1);
    EXPECT_EQ(m.last_alert, (MINIMAP_POINT{3, 4}));
    // Release also clears CurrentMinimap when it points at this minimap, so no global pointer
    // outlives the object.
    m.Release();
    EXPECT_EQ(CurrentMinimap, nullptr);
    SetSoundManager(nullptr);
    // Loading again without a sound manager must replace the old index 7 by -1, or a stale sample
    // number would remain.
    LoadMinimapSignal();
    EXPECT_EQ(MinimapSignalSample, -1);
}

// The alerts fill a fixed set of slots in order. One more is refused and changes nothing, so the
// last alert stays at (14, 14) and not at (20, 20).
TEST(Minimap, FifteenAlertsAtOnce) {
    Minimap m;
    m.Create(11, 11, nullptr, 0);
    CurrentMinimap = &m;
    for (int i = 0; i < kMinimapAlerts; ++i) ASSERT_TRUE(AddMinimapAlert(i, i, i % 2 == 0));
    EXPECT_FALSE(AddMinimapAlert(20, 20, false));
    EXPECT_EQ(m.last_alert, (MINIMAP_POINT{14, 14}));
    EXPECT_TRUE(m.alerts[0].building);
    EXPECT_FALSE(m.alerts[1].building);
    // Clears the global before the local minimap ends, and also checks that an alert without a
    // minimap is refused.
    CurrentMinimap = nullptr;
    EXPECT_FALSE(AddMinimapAlert(1, 1, false));
}

// Picking must undo the centring shift as well as the scaling, hence the wide and tall maps beside
// the square one. The cells include corners, where an error of one would fall off the map.
TEST(Minimap, PickingComesBackToTheCell) {
    struct Map { int rows, cols; };
    for (const Map size : {Map{32, 32}, Map{40, 20}, Map{20, 40}}) {
        MapGrid map(size.rows, size.cols);
        Minimap m;
        m.Create(129, 257, &map, 3);
        m.SetScreenCentre(400, 300);
        m.Render();
        struct Case { int r, c; };
        for (const Case k : {Case{0, 0}, Case{size.rows / 2, size.cols / 2}, Case{size.rows - 1, 0},
                             Case{5, size.cols - 3}}) {
            const MINIMAP_POINT p = m.MapCellToPixel(k.r, k.c);
            // A pixel inside the cell's shape (a little right of its left corner).
            const int32_t sx = m.screen_x + m.border + p.x + m.offset_x + 3;
            // The picture's middle line is the zero of the cell's y, as in FramedAt, but here the
            // sum is in screen coordinates.
            const int32_t sy = m.screen_y + m.border + p.y + m.offset_y + m.height / 2;
            EXPECT_EQ(m.PickMapPoint(sx, sy), (MINIMAP_POINT{k.r, k.c})) << size.rows << "x" << size.cols;
        }
        struct Off { int x, y; };
        // These points are left of the image, in the picture's corner outside the diamond, on the
        // first column and the first row past the picture, and at huge values that could overflow
        // when scaled.
        for (const Off k : {Off{m.screen_x - 1, m.screen_y}, Off{m.screen_x + m.border, m.screen_y + m.border},
                            Off{m.screen_x + m.border + m.width, 300}, Off{400, m.screen_y + m.border + m.height},
                            Off{-2000000000, 2000000000}})
            EXPECT_EQ(m.PickMapPoint(k.x, k.y), (MINIMAP_POINT{-1, -1}));
    }
}

// A 270 x 135 picture over 256 x 128 terrain frames reads them wrapped, never past them.
TEST(Minimap, TerrainFramesWrap) {
    MapGrid map(64, 64);
    std::vector<uint16_t> frame(256 * 128);
    // The frame has 256 * 128 = 32768 texels, so each holds its own index and a read from the
    // wrong place shows.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i & 0x7FFF);
    Minimap m;
    m.Create(135, 270, &map, 0);
    for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{frame.data(), 256, 128, 256};
    m.Render();
    // Coordinates wrap by the frame's size: 260 - 256 = 4 and 130 - 128 = 2. Negative ones wrap as
    // well, so (-1, -1) is the last texel and not a read before the buffer.
    EXPECT_EQ(m.terrain_frames[0].Texel(260, 130), frame[2 * 256 + 4]);
    EXPECT_EQ(m.terrain_frames[0].Texel(-1, -1), frame[127 * 256 + 255]);
    int wrapped = 0;
    for (int y = 128; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (!IsMinimapClear(Pixel(m.terrain, x, y))) {
                EXPECT_EQ(Pixel(m.terrain, x, y), frame[size_t(y % 128) * 256 + size_t(x % 256)]);
                ++wrapped;
            }
    // Guards against an empty check, since few map pixels lie in rows 128 to 134 near the bottom
    // corner.
    EXPECT_GT(wrapped, 0);
}

// Whole-map repaints asked for outside a render are done at the next one.
TEST(Minimap, RepaintsOutsideARenderWait) {
    MapGrid map(16, 16);
    std::vector<uint16_t> white(16 * 16, 0x7FFF), grey(16 * 16, 0x4210);
    Minimap m;
    m.Create(61, 121, &map, 0);
    for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{white.data(), 16, 16, 16};
    m.Render();
    Screen target(200, 100, 0);
    // Draw ends the render and clears the lock, so the paint request below comes from outside a
    // render.
    m.Draw(&target.surface);
    EXPECT_FALSE(m.locked);
    const MINIMAP_POINT p = m.MapCellToPixel(8, 8);
    const int x = p.x + m.offset_x + 1, y = p.y + m.offset_y + m.height / 2;
    EXPECT_EQ(Pixel(m.terrain, x, y), 0x7FFF);
    for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{grey.data(), 16, 16, 16};
    // Only marks the terrain as due; the layer keeps the old white until the next Render.
    m.PaintTerrain(false);
    EXPECT_TRUE(m.terrain_due);
    EXPECT_EQ(Pixel(m.terrain, x, y), 0x7FFF);
    m.Render();
    EXPECT_TRUE(m.locked);
    EXPECT_FALSE(m.terrain_due);
    EXPECT_EQ(Pixel(m.terrain, x, y), 0x4210);
}

// Landscape blocks over the terrain; erased blocks show the terrain again.
TEST(Minimap, LandscapeBlocks) {
    MapGrid map(16, 16);
    std::vector<uint16_t> white(16 * 16, 0x7FFF);
    Minimap m;
    m.Create(121, 241, &map, 0);
    for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{white.data(), 16, 16, 16};
    m.frame_shown = false;
    struct Case { int r, c, cls, n; uint16_t colour; };
    // The fourth number is the side of the block in pixels, and the pixel just past its diagonal
    // must show white terrain. Class 0x40 has size 0: it draws nothing.
    const Case cases[] = {{2, 2, 0x10, 3, 0x0280}, {6, 6, 0x20, 3, 0x5AD6}, {9, 3, 0x30, 3, 0x021E},
                          {12, 12, 0x50, 4, 0}, {3, 12, 0x40, 0, 0}};
    m.landscape_class = [&](int32_t r, int32_t c) -> int32_t {
        for (const Case& k : cases)
            if (k.r == r && k.c == c) return k.cls;
        return 0;
    };
    // The lookup above must be set before this call, which paints the landscape layer from it.
    m.Render();
    m.Render();
    for (const Case& k : cases) {
        for (int d = 0; d < k.n; ++d) EXPECT_EQ(FramedAt(m, k.r, k.c, d, d), k.colour) << k.cls;
        EXPECT_EQ(FramedAt(m, k.r, k.c, k.n, k.n), 0x7FFF) << k.cls;
    }
    m.RepaintLandscapeCell(0x10, 2, 2, false);
    m.RepaintLandscapeCell(0, 9, 3, false);  // the class from the map
    // The order matters: the 4 x 4 block is erased first and the 3 x 3 one drawn after it. That is
    // why (2, 2) shows the new colour and (3, 3) the terrain; the other way round would wipe the
    // new block.
    m.RepaintLandscapeCell(0x50, 12, 12, false);
    m.RepaintLandscapeCell(0x20, 12, 12, true);
    m.RepaintLandscapeCell(0x20, 40, 40, true);  // off the map: nothing
    m.Render();
    EXPECT_EQ(FramedAt(m, 2, 2), 0x7FFF);
    EXPECT_EQ(FramedAt(m, 9, 3, 1, 1), 0x7FFF);
    EXPECT_EQ(FramedAt(m, 6, 6, 1, 1), 0x5AD6);
    EXPECT_EQ(FramedAt(m, 12, 12, 2, 2), 0x5AD6);
    EXPECT_EQ(FramedAt(m, 12, 12, 3, 3), 0x7FFF);
}

// Fill and ring of a unit (4 x 4) or building (5 x 5) block.
TEST(Minimap, ObjectBlocksAndRelationRings) {
    MapGrid map(16, 16);
    struct Case {
        bool relation_colours, building, held;
        MinimapRelation relation;
        uint16_t fill, ring;
    };
    // The ring takes a relation colour only when these are switched on; otherwise it has the
    // fill's colour. A held object is filled white, which leaves a relation ring as it is.
    const Case cases[] = {
        {false, false, false, MinimapRelation::kEnemy, 0x1234, 0x1234},
        {true, false, false, MinimapRelation::kOwn, 0x1234, kMinimapOwn},
        {true, true, false, MinimapRelation::kAllied, 0x1234, kMinimapAllied},
        {true, true, false, MinimapRelation::kEnemy, 0x1234, kMinimapEnemy},
        {true, false, true, MinimapRelation::kOwn, 0x7FFF, kMinimapOwn},
        {false, true, true, MinimapRelation::kAllied, 0x7FFF, 0x7FFF},
    };
    for (const Case& k : cases) {
        // A fresh minimap for each case keeps the block of the case before out of the picture.
        Minimap m;
        m.Create(121, 241, &map, 2);
        m.frame_shown = false;
        m.Render();
        m.Render();  // the first binds and paints, the second composes
        m.relation_colours = k.relation_colours;
        m.PlotObject({8, 8, k.building, 0x1234, k.held, false, k.relation}, 0);
        const int n = k.building ? 5 : 4;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
                EXPECT_EQ(FramedAt(m, 8, 8, x, y), edge ? k.ring : k.fill) << x << "," << y;
            }
        // The pixel diagonally past the block must still be black, so a block that is too large
        // fails here.
        EXPECT_EQ(FramedAt(m, 8, 8, n, n), 0);
    }
}

// A building under attack is red while bit 4 of the tick counter is set; a unit never flashes.
TEST(Minimap, AttackedBuildingFlashes) {
    MapGrid map(16, 16);
    struct Case { uint32_t tick; bool building; uint16_t colour; };
    // The ticks stand on both sides of the change: 15 has bit 4 clear, 16 to 31 have it set, 32
    // clears it again and 48 = 32 + 16 sets it.
    for (const Case k : {Case{0, true, 0x001F}, Case{15, true, 0x001F}, Case{16, true, kMinimapAttacked},
                         Case{31, true, kMinimapAttacked}, Case{32, true, 0x001F}, Case{48, true, kMinimapAttacked},
                         Case{16, false, 0x001F}}) {
        Minimap m;
        m.Create(121, 241, &map, 0);
        m.frame_shown = false;
        m.Render();
        m.PlotObject({4, 4, k.building, 0x001F, false, true, MinimapRelation::kEnemy}, k.tick);
        EXPECT_EQ(FramedAt(m, 4, 4, 1, 1), k.colour) << k.tick;
        // The block's corner is checked as well as its inside, so the ring has to flash along with
        // the fill.
        EXPECT_EQ(FramedAt(m, 4, 4), k.colour) << k.tick;
    }
}

// Blocks partly outside the picture are clipped pixel by pixel.
TEST(Minimap, ObjectsOffThePictureAreClipped) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 0);
    m.Render();
    m.Render();
    // With border 0 the framed surface is exactly 121 x 61, and this copy covers all of it.
    const std::vector<uint16_t> before(m.framed.GetPixels(), m.framed.GetPixels() + 121 * 61);
    // The extreme values would overflow 32 bits if row and column were simply added, and the
    // result could land inside the picture.
    for (const MINIMAP_POINT cell : {MINIMAP_POINT{-50, -50}, MINIMAP_POINT{100000, -100000},
                                     MINIMAP_POINT{INT32_MAX, INT32_MAX}, MINIMAP_POINT{INT32_MIN, INT32_MAX}})
        m.PlotObject({cell.x, cell.y, true, 0x1234, false, false, MinimapRelation::kOwn}, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), m.framed.GetPixels()));
    // The bottom corner's block reaches past the last row.
    m.PlotObject({0, 15, true, 0x1234, false, false, MinimapRelation::kOwn}, 0);
    const long drawn = std::count(m.framed.GetPixels(), m.framed.GetPixels() + 121 * 61, uint16_t(0x1234));
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 25);
}

// The view frame: the map's view window scaled to the picture, white over the picture only.
TEST(Minimap, ViewFrame) {
    MapGrid map(32, 32);
    Minimap m;
    m.Create(129, 257, &map, 2);
    m.frame_shown = false;
    m.view_width = 400;
    m.view_height = 200;
    m.Render();
    m.Render();
    struct Case { int vx, vy; bool drawn; };
    for (const Case k : {Case{300, -100, true}, Case{0, 0, true}, Case{100000, 0, false}, Case{0, -100000, false}}) {
        // Composes the picture again, which removes the frame drawn for the case before.
        m.Render();
        MapGrid& v = map;
        // The view position is stored without the map's margin, and DrawViewFrame has to add it
        // back. Taking it off here makes the frame start at exactly vx, vy.
        v.view_x = k.vx - v.margin_x;
        v.view_y = k.vy - v.margin_y;
        m.DrawViewFrame();
        // For vx = 300 and vy = -100 the left edge is 257 * 300 / 1054 = 73 and the top -24 + 64 =
        // 40; the right edge is 257 * 700 / 1054 = 170.
        int64_t left = int64_t(m.width) * k.vx / m.map_pixel_width + m.offset_x;
        int64_t top = int64_t(k.vy) * m.height / m.map_pixel_height + m.offset_y + m.height / 2;
        int64_t right = int64_t(m.width) * (k.vx + 400) / m.map_pixel_width + m.offset_x;
        int whites = 0;
        // No terrain frames are set, so the picture itself holds no white and the count comes from
        // the frame alone.
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) whites += Pixel(m.framed, x + 2, y + 2) == 0x7FFF;
        if (!k.drawn) {
            EXPECT_EQ(whites, 0) << k.vx << "," << k.vy;
            continue;
        }
        EXPECT_GT(whites, 0);
        left = std::max<int64_t>(left, 0);
        top = std::max<int64_t>(top, 0);
        // Along the top edge every pixel over the map is white; the transparent ones stay.
        for (int64_t x = left; x <= std::min<int64_t>(right, m.width - 1); ++x) {
            const uint16_t p = Pixel(m.framed, int(x) + 2, int(top) + 2);
            EXPECT_TRUE(p == 0x7FFF || IsMinimapClear(p)) << x;
        }
        // One pixel in from the corner must not be white: the frame is one pixel thick and not
        // filled.
        EXPECT_EQ(Pixel(m.framed, int(left) + 2 + 1, int(top) + 2 + 1) == 0x7FFF, false);
    }
}

TEST(Minimap, FrameOutlineDotsAndColourChange) {
    MapGrid map(8, 4);  // centred: the diamond's left and right quarters hold no cells
    Minimap m;
    m.Create(61, 121, &map, 4);
    m.Render();
    const int w = m.output.GetWidth(), h = m.output.GetHeight();
    // Packs the colour 0x31F42C into five bits per channel. The dots use the same three bytes with
    // the first and last exchanged.
    const uint16_t line = uint16_t(((0x31 >> 3) << 10) | ((0xF4 >> 3) << 5) | (0x2C >> 3));
    const uint16_t dot = uint16_t(((0x2C >> 3) << 10) | ((0xF4 >> 3) << 5) | (0x31 >> 3));
    // The outline is two pixels thick at the left corner, on columns 2 and 3, inside the border of
    // 4.
    EXPECT_EQ(Pixel(m.output, 2, h / 2), line);
    EXPECT_EQ(Pixel(m.output, 3, h / 2), line);
    EXPECT_EQ(Pixel(m.output, w / 2, 2), line);
    EXPECT_EQ(Pixel(m.output, 0, 0), kMinimapClear);
    // Inside the diamond, away from the map's cells: dots on multiples of 5, black elsewhere.
    int dots = 0, blacks = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The top bit is masked off so that only the 15 colour bits are compared.
            const uint16_t p = Pixel(m.output, x, y) & 0x7FFF;
            if (p == dot) {
                EXPECT_TRUE(x % 5 == 0 && y % 5 == 0) << x << "," << y;
                ++dots;
            }
            blacks += p == 0;
        }
    EXPECT_GT(dots, 0);
    EXPECT_GT(blacks, 0);
    // The map's centre cell is left black, so the framed picture shows there.
    const MINIMAP_POINT c = m.MapCellToPixel(4, 2);
    // Black is the output's key, so pixels over map cells have to be 0 for the framed picture
    // below to show through.
    EXPECT_EQ(Pixel(m.output, c.x + m.offset_x + 4 + 1, c.y + m.offset_y + m.height / 2 + 4) & 0x7FFF, 0);
    m.SetFrameColour(0x214D73);
    // The outline is redrawn at once, with no Render in between.
    EXPECT_EQ(Pixel(m.output, 2, h / 2), uint16_t(((0x21 >> 3) << 10) | ((0x4D >> 3) << 5) | (0x73 >> 3)));
}

TEST(Minimap, ExploredMaskDarkensAndBlackens) {
    MapGrid map(16, 16);
    std::vector<uint16_t> white(16 * 16, 0x7FFF);
    std::vector<uint16_t> table(kShadeTableSize, 0x0123);
    struct Case { SHADE_TABLE darkening; uint16_t dark; };
    // Without a table each channel is halved: 31 becomes 15, which packs to 0x3DEF. The test table
    // holds 0x0123 throughout, so that result proves the table was used.
    for (const Case k : {Case{nullptr, 0x3DEF}, Case{table.data(), 0x0123}}) {
        Minimap m;
        m.Create(61, 121, &map, 0);
        for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{white.data(), 16, 16, 16};
        m.frame_shown = false;
        m.view_frame_shown = false;
        m.darkening = k.darkening;
        m.Render();
        m.Render();
        m.explored_applied = true;
        // Visibility is set per 2 x 2 block of cells, so (4, 4) covers cell (8, 8). Level 0
        // blackens, 1 darkens and 2 leaves the picture as it is.
        m.SetCellVisibility(0, 0, 0);
        m.SetCellVisibility(4, 4, 1);
        m.SetCellVisibility(7, 0, 2);
        Screen target(m.width, m.height, 0x1111);
        m.Draw(&target.surface);
        auto at = [&](int r, int c) {
            const MINIMAP_POINT p = m.MapCellToPixel(r, c);
            return target.At(p.x + m.offset_x + 1, p.y + m.offset_y + m.height / 2);
        };
        EXPECT_EQ(at(0, 0), 0);
        EXPECT_EQ(at(8, 8), k.dark);
        EXPECT_EQ(at(0, 14), 0x7FFF);
        // Outside the diamond the target keeps its fill, whereas a blackened cell is written as
        // real black over it.
        EXPECT_EQ(target.At(0, 0), 0x1111);
    }
}

// Bound with the mask applied, the mask follows the fog: at most 2.
TEST(Minimap, ExploredMaskFromTheFog) {
    MapGrid map(16, 16);
    map.Fog(2, 3) = 1;
    map.Fog(4, 4) = 7;
    Minimap m;
    m.Create(61, 121, &map, 0);
    // Has to be set before the Render that binds the map, because the mask is filled from the fog
    // there.
    m.explored_applied = true;
    m.Render();
    auto mask = [&](int r, int c) {
        const MINIMAP_POINT p = m.MapCellToPixel(r, c);
        // The mask is stored column by column, x * height + y, unlike the surfaces, which go row
        // by row.
        return m.explored[size_t(p.x + m.offset_x + 1) * m.height + size_t(p.y + m.offset_y + m.height / 2)];
    };
    EXPECT_EQ(mask(4, 6), 1);
    // Cell (9, 9) lies in fog block (4, 4), whose value 7 is capped to 2.
    EXPECT_EQ(mask(9, 9), 2);
    EXPECT_EQ(mask(0, 0), 0);
}

}  // namespace
