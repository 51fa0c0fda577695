/*
 * Draws ellipse markers and percentage bars on a small canvas and compares the resulting pixels. A
 * marker supplies one quadrant as coordinate pairs, the drawing reflects it into the other three,
 * and the pixels of one colour are gathered into a set, so the order of drawing does not matter.
 * Target and window live in the global raster state. A reset therefore comes first, and the canvas
 * made after it selects itself and its whole area as the window.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/raster/raster.h"
#include "tests/engine/raster/raster_test_support.h"

namespace {

using namespace kl::raster_test;

constexpr uint16_t kBackground = 0x1111;

// One quadrant of a small ellipse, and a larger one outside it.
struct Marker {
    // The image points into the arrays of this same object, so a copied Marker would still refer
    // to the arrays of the one it was copied from.
    Marker() {
        image.width = 3;  // half-axes: the reach of the points from the centre
        image.height = 3;
        image.count = 3;
        image.points = points;
        image.outer_width = 4;
        image.outer_height = 4;
        image.outer_count = 2;
        image.outer_points = outer;
    }
    // Three (x, y) pairs, distances from the centre: (0, 3), (2, 2) and (3, 0). The count in the
    // image is in pairs, not bytes.
    uint8_t points[6] = {0, 3, 2, 2, 3, 0};
    uint8_t outer[4] = {0, 4, 4, 0};
    MARKER_IMAGE image;
};

// The points (x, y) of the canvas holding colour c.
std::set<std::pair<int, int>> PointsOf(const Canvas& canvas, uint16_t c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.At(x, y) == c) out.insert({x, y});
    return out;
}

// Bit 0 of the answer says whether the marker is visible, and the bits from 8 up carry the number
// of the remembered window. Asking again under an unchanged window gives the same number; another
// window gets another.
TEST(RasterMarkersTest, MarkerRemembersItsWindow) {
    ResetRasterState();
    Canvas canvas(40, 30, 0, kBackground);
    Marker marker;
    CSetWindow(0, 0, 40, 30);
    const int first = IfOnWindowMarker(10, 10, &marker.image, nullptr, 0);
    EXPECT_EQ(first & 1, 1);
    EXPECT_EQ(IfOnWindowMarker(20, 12, &marker.image, nullptr, 0), first);  // same window
    CSetWindow(5, 5, 10, 10);
    const int second = IfOnWindowMarker(10, 10, &marker.image, nullptr, 0);
    EXPECT_EQ(second & 1, 1);
    EXPECT_NE(second >> 8, first >> 8);
    // Out of the window: not visible; the larger ellipse reaches 4 pixels from the centre.
    EXPECT_EQ(IfOnWindowMarker(30, 25, &marker.image, nullptr, 0) & 1, 0);
    // The window covers 5 to 14 both ways. From centre 1 the larger ellipse reaches 1 + 4 = 5, the
    // first column inside, and from 0 only 4. At the bottom 18 - 4 = 14 is still inside and 19 - 4
    // = 15 is not.
    EXPECT_EQ(IfOnWindowMarker(1, 10, &marker.image, nullptr, 0) & 1, 1);
    EXPECT_EQ(IfOnWindowMarker(0, 10, &marker.image, nullptr, 0) & 1, 0);
    EXPECT_EQ(IfOnWindowMarker(10, 18, &marker.image, nullptr, 0) & 1, 1);
    EXPECT_EQ(IfOnWindowMarker(10, 19, &marker.image, nullptr, 0) & 1, 0);
    // CSetWin selects the remembered windows again; an unknown number changes nothing.
    CSetWin(first >> 8);
    EXPECT_EQ(GetRasterState().clip_width, 40);
    CSetWin(second >> 8);
    EXPECT_EQ(GetRasterState().clip_x, 5);
    EXPECT_EQ(GetRasterState().clip_width, 10);
    CSetWin(200);
    EXPECT_EQ(GetRasterState().clip_width, 10);
    EXPECT_EQ(IfOnWindowMarker(10, 10, nullptr, nullptr, 0), 0);
}

TEST(RasterMarkersTest, MarkerStylesDrawTheirPoints) {
    // Around (20, 15) the pair (2, 2) gives four points, while (0, 3) and (3, 0) lie on an axis
    // and give two each, eight in all.
    const std::set<std::pair<int, int>> inner = {{20, 18}, {20, 12}, {22, 17}, {18, 17},
                                                 {22, 13}, {18, 13}, {23, 15}, {17, 15}};
    // Style 0 leaves out the pair (2, 2), so only the four points on the axes remain.
    const std::set<std::pair<int, int>> sparse = {{20, 18}, {20, 12}, {23, 15}, {17, 15}};
    const std::set<std::pair<int, int>> outer = {{20, 19}, {20, 11}, {24, 15}, {16, 15}};
    Marker marker;
    for (int style : {1, 0, 2}) {
        ResetRasterState();
        Canvas canvas(40, 30, 0, kBackground);
        TVPictPoint(20, 15, &marker.image, style, 0, 0x7C00, 0x03E0);
        if (style == 1) {
            EXPECT_EQ(PointsOf(canvas, 0x7C00), inner);
        } else if (style == 0) {
            EXPECT_EQ(PointsOf(canvas, 0x7C00), sparse);
        } else {
            // Style 2 draws both ellipses: the outer one in the first colour, the inner one in the
            // second.
            EXPECT_EQ(PointsOf(canvas, 0x03E0), inner);
            EXPECT_EQ(PointsOf(canvas, 0x7C00), outer);
        }
    }
    // Cut by the window.
    ResetRasterState();
    Canvas canvas(40, 30, 0, kBackground);
    // The window begins at column 19, so the three points in columns 17 and 18 are lost and five
    // remain.
    CSetWindow(19, 0, 10, 30);
    TVPictPoint(20, 15, &marker.image, 1, 0, 0x7C00, 0);
    EXPECT_EQ(PointsOf(canvas, 0x7C00),
              (std::set<std::pair<int, int>>{{20, 18}, {20, 12}, {22, 17}, {22, 13}, {23, 15}}));
}

TEST(RasterMarkersTest, StatusBarFillsToItsPercentInsideItsFrame) {
    struct BAR_CASE {
        int percent;
        int filled;  // of the 8 inner pixels
    };
    // The filled length is 8 * percent / 100 rounded down and held within 0 to 8: 99 percent gives
    // 7.92, so 7 pixels, and 150 percent still gives 8.
    for (const BAR_CASE& c : {BAR_CASE{50, 4}, {100, 8}, {150, 8}, {0, 0}, {-5, 0}, {99, 7}}) {
        ResetRasterState();
        Canvas canvas(20, 10, 0, kBackground);
        TVAmpula(5, 4, 10, 3, 3, 1, c.percent, 0, 0, 0x03E0, 0x7FFF, 0);
        for (int x = 5; x < 15; ++x) {
            EXPECT_EQ(canvas.At(x, 4), 0x7FFF);
            EXPECT_EQ(canvas.At(x, 6), 0x7FFF);
        }
        EXPECT_EQ(canvas.At(5, 5), 0x7FFF);
        EXPECT_EQ(canvas.At(14, 5), 0x7FFF);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(canvas.At(6 + i, 5), i < c.filled ? 0x03E0 : 0x0000) << c.percent;
        EXPECT_EQ(canvas.At(4, 5), kBackground);
        EXPECT_EQ(canvas.At(15, 5), kBackground);
        EXPECT_EQ(canvas.At(5, 3), kBackground);
        EXPECT_EQ(canvas.At(5, 7), kBackground);
    }
    // Cut by the window and by the target.
    ResetRasterState();
    Canvas canvas(20, 10, 0, kBackground);
    CSetWindow(0, 0, 8, 10);
    TVAmpula(5, 4, 10, 3, 3, 1, 100, 0, 0, 0x03E0, 0x7FFF, 0);
    EXPECT_EQ(canvas.At(7, 5), 0x03E0);
    EXPECT_EQ(canvas.At(8, 5), kBackground);
    // This window is larger than the canvas, so only the bounds of the target can stop the bar,
    // which spans columns 15 to 44 and rows 8 to 10 on a 20 x 10 canvas. An overrun past the last
    // row would hit the guard bytes.
    CSetWindow(-100, -100, 300, 300);
    TVAmpula(15, 8, 30, 3, 3, 1, 100, 0, 0, 0x03E0, 0x7FFF, 0);
    EXPECT_EQ(canvas.At(19, 9), 0x03E0);
    EXPECT_TRUE(canvas.GuardsIntact());
}

}  // namespace
