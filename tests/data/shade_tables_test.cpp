#include "data/shade_tables.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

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
    const Case cases[] = {
        {50, Rgb(31, 31, 31), Rgb(15, 15, 15)},
        {50, Rgb(1, 1, 1), 0},
        {30, Rgb(10, 20, 31), Rgb(3, 6, 9)},
        {99, Rgb(31, 31, 31), Rgb(30, 30, 30)},
        {1, Rgb(31, 31, 31), 0},
        {75, Rgb(4, 0, 8), Rgb(3, 0, 6)},
    };
    for (const Case& c : cases) EXPECT_EQ(GetShadeTable(c.percent)[c.colour], c.shaded) << c.percent << " " << c.colour;
}

TEST(ShadeTables, CacheKeepsRequestOrderAndBuildsEachPercentOnce) {
    const int before = ShadeTableCount();
    SHADE_TABLE a = GetShadeTable(37);
    SHADE_TABLE b = GetShadeTable(13);
    ASSERT_EQ(ShadeTableCount(), before + 2);
    EXPECT_EQ(ShadeTablePercent(before), 37);
    EXPECT_EQ(ShadeTablePercent(before + 1), 13);
    for (int percent = 2; percent <= 60; ++percent) GetShadeTable(percent);  // the cache grows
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
    BuildShadeTable(entry, 0);
    ASSERT_NE(entry.colours, nullptr);
    EXPECT_EQ(entry.colours[Rgb(31, 31, 31)], 0);
    BuildShadeTable(entry, 200);
    EXPECT_EQ(entry.percent, 0);
}

TEST(ShadeTables, MinimapDarkensWithTheFifthTableOrTheClosedShadow) {
    if (ShadeTableCount() < 5) {
        SHADE_TABLE closed = GetMinimapDarkeningTable(40);
        EXPECT_EQ(closed, GetShadeTable(40));
        EXPECT_NE(closed[Rgb(31, 31, 31)], Rgb(31, 31, 31));  // it darkens
    }
    for (int percent = 71; percent <= 75; ++percent) GetShadeTable(percent);
    ASSERT_GE(ShadeTableCount(), 5);
    EXPECT_EQ(GetMinimapDarkeningTable(40), GetShadeTable(ShadeTablePercent(4)));
}

}  // namespace
