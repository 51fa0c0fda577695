#include <gtest/gtest.h>

#include <vector>

#include "map/map_grid.h"
#include "map/minimap.h"

namespace {

TEST(Minimap, EvenSizesGrowByOne) {
    Minimap m;
    ASSERT_TRUE(m.Create(100, 200, nullptr, 3));
    EXPECT_EQ(m.width, 201);
    EXPECT_EQ(m.height, 101);
    EXPECT_EQ(m.framed.width, 207);
    EXPECT_EQ(m.explored.size(), size_t(201) * 101);
    EXPECT_EQ(m.explored[0], 255);
}

TEST(Minimap, TallMapIsCentredByColumns) {
    MapGrid map(64, 32);
    Minimap m;
    m.Create(129, 257, &map, 2);
    m.Render();
    EXPECT_EQ(m.side, 64);
    EXPECT_EQ(m.map_pixel_width, 32 * 64 + 30);
    EXPECT_EQ(m.map_pixel_height, 16 * 64 + 16);
    const MINIMAP_POINT off = m.MapCellToPixel(0, 16);
    EXPECT_EQ(m.offset_x, off.x);
    EXPECT_EQ(m.offset_y, off.y);
    EXPECT_GT(m.offset_x, 0);
}

TEST(Minimap, CellToPixelRoundsAboveOneHalf) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 0);
    m.Render();
    // 542 x 272 map pixels onto 121 x 61.
    struct Case { int r, c; };
    for (const Case k : {Case{0, 0}, Case{3, 5}, Case{15, 0}, Case{0, 15}, Case{15, 15}}) {
        const double X = 16.0 * (k.r + k.c);
        double Y = 8.0 * (k.c - k.r);
        if (Y < 0) Y += 1;
        const double fx = X * 121 / 542, fy = Y * 61 / 272;
        const int ex = int(fx) + (fx - int(fx) > 0.5), ey = int(fy) + (fy - int(fy) > 0.5);
        const MINIMAP_POINT p = m.MapCellToPixel(k.r, k.c);
        EXPECT_EQ(p.x, ex) << k.r << "," << k.c;
        EXPECT_EQ(p.y, ey) << k.r << "," << k.c;
    }
}

TEST(Minimap, ScreenCentreAndNegativePosition) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(41, 81, &map, 2);
    m.SetScreenCentre(100, 60);
    EXPECT_EQ(m.screen_x, 100 - 85 / 2);
    EXPECT_EQ(m.screen_y, 60 - 45 / 2);
    m.Render();
    // A marked pixel in image column 10 lands at target column 0 once the position is -10.
    m.frame_shown = false;
    m.output.pixels.assign(m.output.pixels.size(), kMinimapClear);
    for (auto& p : m.framed.pixels) p = kMinimapClear;
    m.framed.At(10, 0) = 0x1234;
    m.framed.At(9, 0) = 0x4321;
    m.screen_x = -10;
    m.screen_y = 5;
    std::vector<uint16_t> target(200 * 100, 0);
    m.Draw(target.data(), 200, 200, 100);
    EXPECT_EQ(m.screen_x, 0);
    EXPECT_EQ(m.screen_y, 5);
    EXPECT_EQ(target[5 * 200 + 0], 0x1234);
    for (uint16_t p : target) EXPECT_NE(p, 0x4321);
    // Past the right and bottom edges nothing is written.
    m.screen_x = 190;
    m.screen_y = 95;
    std::vector<uint16_t> small(200 * 100 + 16, 0xAAAA);
    m.Draw(small.data(), 200, 200, 100);
    for (size_t i = 200 * 100; i < small.size(); ++i) EXPECT_EQ(small[i], 0xAAAA);
}

TEST(Minimap, PingRunsFor123Frames) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 0);
    m.Render();
    m.Ping(8, 8);
    EXPECT_EQ(m.last_alert, (MINIMAP_POINT{8, 8}));
    int frames = 0;
    while (m.DrawPulse(m.ping, kPingLimit, 0x001F)) {
        ++frames;
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 123);
    EXPECT_EQ(m.ping.counter, 0);
}

TEST(Minimap, FifteenAlertsAtOnce) {
    Minimap m;
    m.Create(11, 11, nullptr, 0);
    for (int i = 0; i < kMinimapAlerts; ++i) ASSERT_TRUE(m.AddAlert(i, i, i % 2 == 0));
    EXPECT_FALSE(m.AddAlert(20, 20, false));
    EXPECT_EQ(m.last_alert, (MINIMAP_POINT{14, 14}));
    EXPECT_TRUE(m.alerts[0].building);
}

TEST(Minimap, PickingComesBackToTheCell) {
    MapGrid map(32, 32);
    Minimap m;
    m.Create(129, 257, &map, 3);
    m.SetScreenCentre(400, 300);
    m.Render();
    struct Case { int r, c; };
    for (const Case k : {Case{0, 0}, Case{16, 16}, Case{31, 0}, Case{5, 27}}) {
        MINIMAP_POINT p = m.MapCellToPixel(k.r, k.c);
        // A pixel inside the cell's shape (its tile's middle).
        const MINIMAP_POINT mid = m.MapCellToPixel(0, 0);
        (void)mid;
        const int32_t sx = m.screen_x + m.border + p.x + m.offset_x + 3;
        const int32_t sy = m.screen_y + m.border + p.y + m.offset_y + m.height / 2;
        const MINIMAP_POINT cell = m.PickMapPoint(sx, sy);
        EXPECT_EQ(cell, (MINIMAP_POINT{k.r, k.c})) << k.r << "," << k.c;
    }
    EXPECT_EQ(m.PickMapPoint(m.screen_x - 1, m.screen_y), (MINIMAP_POINT{-1, -1}));
    EXPECT_EQ(m.PickMapPoint(m.screen_x + m.border, m.screen_y + m.border), (MINIMAP_POINT{-1, -1}));
}

// A 270 x 135 picture over 256 x 128 terrain frames reads them wrapped, never past them.
TEST(Minimap, TerrainFramesWrap) {
    MapGrid map(64, 64);
    std::vector<uint16_t> frame(256 * 128);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i & 0x7FFF);
    Minimap m;
    m.Create(135, 270, &map, 0);
    for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{frame.data(), 256, 128, 256};
    m.Render();
    EXPECT_EQ(m.terrain_frames[0].Texel(260, 130), frame[2 * 256 + 4]);
    EXPECT_EQ(m.terrain_frames[0].Texel(-1, -1), frame[127 * 256 + 255]);
    int wrapped = 0;
    for (int y = 128; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.terrain.At(x, y) != kMinimapClear) {
                EXPECT_EQ(m.terrain.At(x, y), frame[size_t(y % 128) * 256 + size_t(x % 256)]);
                ++wrapped;
            }
    EXPECT_GT(wrapped, 0);
}

TEST(Minimap, ExploredMaskDarkensAndBlackens) {
    MapGrid map(16, 16);
    Minimap m;
    m.Create(61, 121, &map, 0);
    std::vector<uint16_t> white(16 * 16, 0x7FFF);
    for (auto& f : m.terrain_frames) f = MINIMAP_TERRAIN_FRAME{white.data(), 16, 16, 16};
    m.frame_shown = false;
    m.Render();
    m.explored_applied = true;
    m.SetCellVisibility(0, 0, 0);
    m.SetCellVisibility(4, 4, 1);
    m.SetCellVisibility(7, 0, 2);
    std::vector<uint16_t> target(size_t(m.width) * m.height, 0x1111);
    m.Draw(target.data(), m.width, m.width, m.height);
    auto at = [&](int r, int c) {
        MINIMAP_POINT p = m.MapCellToPixel(r, c);
        return target[size_t(p.y + m.offset_y + m.height / 2) * m.width + size_t(p.x + m.offset_x + 1)];
    };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(8, 8), 0x3DEF);
    EXPECT_EQ(at(0, 14), 0x7FFF);
}

}  // namespace
