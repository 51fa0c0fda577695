/*
 * Checks the tables that map a 16-bit colour to the same colour at a percentage of its strength.
 * GetShadeTable hands out one cached table per percentage and fills it for the screen depth held
 * in the raster state, so tests that depend on a depth set it through ScreenBits first. The cache
 * is shared between tests, so positions are measured from the count found at a test's start.
 */
#include "data/shade_tables.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/raster/raster.h"

namespace {

// The channels are not masked: a value above 31 would spill into its neighbour. Bit 15 stays
// clear.
constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
// Green has six bits here, so it may reach 63 while red and blue stop at 31.
constexpr uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

// The screen's colour layout for the duration of a test.
class ScreenBits {
public:
    // The old depth is read in the initialiser list, before the body overwrites it. The object
    // needs a name in the test, since an unnamed temporary would restore the depth at once.
    explicit ScreenBits(int bits) : saved_(GetRasterState().bits_per_pixel) { GetRasterState().bits_per_pixel = bits; }
    ~ScreenBits() { GetRasterState().bits_per_pixel = saved_; }

private:
    int saved_;
};

TEST(ShadeTables, HundredPercentIsTheIdentityAndTakesEveryPercentOutOfRange) {
    SHADE_TABLE full = GetShadeTable(100);
    ASSERT_NE(full, nullptr);
    for (int i = 0; i < kShadeTableSize; ++i) ASSERT_EQ(full[i], i) << i;
    EXPECT_EQ(GetShadeTable(0), full);
    EXPECT_EQ(GetShadeTable(-5), full);
    EXPECT_EQ(GetShadeTable(150), full);
}

TEST(ShadeTables, ScaleEachChannelAndTruncate) {
    struct Case {
        int percent;
        uint16_t colour;
        uint16_t shaded;
    };
    // Each channel is multiplied by the percentage and rounded down: 30 percent of (10, 20, 31) is
    // 3, 6 and 9.3, stored as 3, 6, 9.
    const Case cases[] = {
        {50, Rgb(31, 31, 31), Rgb(15, 15, 15)},
        {50, Rgb(1, 1, 1), 0},
        {30, Rgb(10, 20, 31), Rgb(3, 6, 9)},
        {99, Rgb(31, 31, 31), Rgb(30, 30, 30)},
        {1, Rgb(31, 31, 31), 0},
        {75, Rgb(4, 0, 8), Rgb(3, 0, 6)},
        {70, Rgb(10, 10, 20), Rgb(7, 7, 14)},  // no share of a step lost to a binary fraction
        {50, 0xFFFF, Rgb(15, 15, 15)},          // bit 15 is no colour in 5:5:5
    };
    for (const Case& c : cases) EXPECT_EQ(GetShadeTable(c.percent)[c.colour], c.shaded) << c.percent << " " << c.colour;
}

TEST(ShadeTables, SixteenBitScreensScaleTheSixBitGreen) {
    const ScreenBits screen(16);
    SHADE_TABLE full = GetShadeTable(100);
    for (int i = 0; i < kShadeTableColours; ++i) ASSERT_EQ(full[i], i) << i;
    struct Case {
        int percent;
        uint16_t colour;
        uint16_t shaded;
    };
    // Half of (31, 63, 31) is (15, 31, 15), which packs to 0x7BEF.
    const Case cases[] = {
        {50, 0xFFFF, 0x7BEF},
        {50, Rgb565(31, 63, 31), Rgb565(15, 31, 15)},
        {30, Rgb565(10, 41, 31), Rgb565(3, 12, 9)},
        {1, 0xFFFF, 0},
        {99, Rgb565(0, 63, 0), Rgb565(0, 62, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(GetShadeTable(c.percent)[c.colour], c.shaded) << c.percent << " " << c.colour;
}

TEST(ShadeTables, ATableFollowsTheScreenInPlace) {
    SHADE_TABLE half = nullptr;
    {
        const ScreenBits screen(15);
        half = GetShadeTable(50);
        EXPECT_EQ(half[0xFFFF], Rgb(15, 15, 15));
        for (int i = kShadeTableSize; i < kShadeTableColours; ++i) ASSERT_EQ(half[i], half[i - kShadeTableSize]) << i;
    }
    {
        const ScreenBits screen(16);
        // The address stays while the contents are refilled for the new depth, so a holder of the
        // old pointer sees the new shades.
        EXPECT_EQ(GetShadeTable(50), half);
        EXPECT_EQ(half[0xFFFF], 0x7BEF);
    }
    const ScreenBits screen(15);
    EXPECT_EQ(GetShadeTable(50), half);
    EXPECT_EQ(half[0xFFFF], Rgb(15, 15, 15));
}

TEST(ShadeTables, CacheKeepsRequestOrderAndBuildsEachPercentOnce) {
    const int before = ShadeTableCount();
    SHADE_TABLE a = GetShadeTable(37);
    SHADE_TABLE b = GetShadeTable(13);
    ASSERT_EQ(ShadeTableCount(), before + 2);
    EXPECT_EQ(ShadeTablePercent(before), 37);
    EXPECT_EQ(ShadeTablePercent(before + 1), 13);
    for (int percent = 2; percent <= 60; ++percent) GetShadeTable(percent);  // the cache grows past 30
    // 2 to 60 are 59 percentages; tables from other tests may add to them.
    EXPECT_GE(ShadeTableCount(), 59);
    EXPECT_EQ(GetShadeTable(37), a);
    EXPECT_EQ(GetShadeTable(13), b);
    EXPECT_EQ(ShadeTablePercent(before), 37);
    EXPECT_EQ(ShadeTablePercent(-1), -1);
    EXPECT_EQ(ShadeTablePercent(ShadeTableCount()), -1);
}

TEST(ShadeTables, BuildLeavesATableAloneAbove100) {
    SHADE_TABLE_ENTRY entry;
    BuildShadeTable(entry, 101);
    EXPECT_EQ(entry.colours, nullptr);
    // Building for 0 gives an all-black table, whereas GetShadeTable(0) answers with the full one.
    BuildShadeTable(entry, 0);
    ASSERT_NE(entry.colours, nullptr);
    EXPECT_EQ(entry.colours[Rgb(31, 31, 31)], 0);
    BuildShadeTable(entry, 200);
    EXPECT_EQ(entry.percent, 0);
}

TEST(ShadeTables, MinimapDarkensWithTheFifthTableOrTheClosedShadow) {
    // With fewer than five tables cached, the percentage passed in decides. Tests that ran earlier
    // may have filled the cache already, and then this part is skipped.
    if (ShadeTableCount() < 5) {
        SHADE_TABLE closed = GetMinimapDarkeningTable(40);
        EXPECT_EQ(closed, GetShadeTable(40));
        EXPECT_NE(closed[Rgb(31, 31, 31)], Rgb(31, 31, 31));  // it darkens
    }
    // Five different percentages guarantee a fifth table, at position 4, whatever ran before.
    for (int percent = 71; percent <= 75; ++percent) GetShadeTable(percent);
    ASSERT_GE(ShadeTableCount(), 5);
    EXPECT_EQ(GetMinimapDarkeningTable(40), GetShadeTable(ShadeTablePercent(4)));
}

}  // namespace
