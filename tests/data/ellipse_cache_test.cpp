/*
 * Checks ellipse outlines and the cache that numbers them by size. BuildEllipseOutline turns a
 * width and a height into the points of one quadrant. GetEllipseIndex looks a size up, height
 * first, and on a miss makes an entry holding that outline and one two larger. ToMarkerImage lends
 * an entry's points to the drawing code, which mirrors them into four quadrants. Entry 0 is empty
 * and also answers for numbers the cache does not have. The start-up test works on the global
 * cache, the others on local ones.
 */
#include "data/ellipse_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

// The count is in points while the array holds x and y in turn, so point i sits at 2 * i and 2 * i
// + 1.
Points PointsOf(const ELLIPSE_OUTLINE& outline) {
    Points out;
    for (int i = 0; i < outline.count; ++i) out.push_back({outline.points[size_t(i) * 2], outline.points[size_t(i) * 2 + 1]});
    return out;
}

TEST(EllipseCache, OutlinesFollowTheQuadrantPointByPoint) {
    struct Case {
        int width;
        int height;
        Points points;
    };
    // Heights are rounded to the nearest step. For 6 x 4 the last step t = 5.9 gives 4 * sqrt(1 -
    // (5.9 / 6)^2), about 0.73, hence (5, 1); for 4 x 2 the step t = 3.9 gives about 0.44, hence
    // (3, 0).
    const Case cases[] = {
        {2, 1, {{0, 1}, {1, 1}, {1, 0}}},
        {4, 2, {{0, 2}, {1, 2}, {2, 2}, {2, 1}, {3, 1}, {3, 0}}},
        // A column where y falls by more than one step gets a point for each.
        {6, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {4, 2}, {5, 2}, {5, 1}}},
        // The steps are k / 10 exactly: t = 3.0 starts column 3 (a sum of tenths would fall
        // short of 3 and add (2, 3)), and the last step is t = 5.9, not a sixtieth sum at 6.
        {6, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {4, 2}, {5, 2}, {5, 1}}},
        {3, 2, {{0, 2}, {1, 2}, {2, 1}}},
        {0, 5, {}},
        {-3, 5, {}},
    };
    for (const Case& c : cases) {
        ELLIPSE_OUTLINE outline;
        BuildEllipseOutline(outline, c.width, c.height);
        EXPECT_EQ(outline.width, c.width);
        EXPECT_EQ(outline.height, c.height);
        // PointsOf indexes by count, so a shorter array has to stop the test before it is read
        // past its end.
        ASSERT_EQ(outline.points.size(), size_t(outline.count) * 2);
        EXPECT_EQ(PointsOf(outline), c.points) << c.width << " x " << c.height;
    }
}

TEST(EllipseCache, EntriesHoldTheSizeAndTheOneTwoLargerAndAreMadeOnce) {
    ELLIPSE_CACHE cache;
    CreateEllipseCache(cache);
    ASSERT_EQ(cache.entries.size(), 1u);
    EXPECT_EQ(kl::GetEllipseEntry(cache, 0).inner.width, 0);
    EXPECT_EQ(kl::GetEllipseEntry(cache, 0).outer.count, 0);

    const int index = GetEllipseIndex(cache, 2, 4);  // height, width
    ASSERT_EQ(index, 1);
    const ELLIPSE_ENTRY& entry = kl::GetEllipseEntry(cache, index);
    EXPECT_EQ(entry.inner.width, 4);
    EXPECT_EQ(entry.inner.height, 2);
    EXPECT_EQ(entry.outer.width, 6);
    EXPECT_EQ(entry.outer.height, 4);
    EXPECT_EQ(PointsOf(entry.outer), (Points{{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {4, 2}, {5, 2}, {5, 1}}));

    // A known size returns its old number and adds nothing, which is why five lookups leave three
    // entries: the empty one, 2 x 4 and 4 x 2.
    EXPECT_EQ(GetEllipseIndex(cache, 2, 4), 1);
    EXPECT_EQ(GetEllipseIndex(cache, 4, 2), 2);  // the other way round is another size
    EXPECT_EQ(GetEllipseIndex(cache, 0, 0), 0);  // the empty entry
    EXPECT_EQ(GetEllipseIndex(cache, 2, 4), 1);
    EXPECT_EQ(cache.entries.size(), 3u);
    EXPECT_EQ(kl::GetEllipseEntry(cache, 3).inner.width, 0);  // a number it does not have
    EXPECT_EQ(kl::GetEllipseEntry(cache, -1).inner.width, 0);

    // Past a fixed room of 100 entries the cache grows; the early points stay where they are.
    const MARKER_IMAGE early = kl::ToMarkerImage(kl::GetEllipseEntry(cache, 1));
    // These 150 new sizes follow the three existing entries, giving 153. Width 120 is 110 places
    // after width 10, so its number is 3 + 110 = 113.
    for (int width = 10; width < 160; ++width) GetEllipseIndex(cache, width / 2, width);
    EXPECT_EQ(cache.entries.size(), 153u);
    EXPECT_EQ(GetEllipseIndex(cache, 60, 120), 113);
    // Images hold plain pointers to an entry's points, so growth must not move them. The entry is
    // fetched again by number instead of through a kept reference.
    EXPECT_EQ(kl::ToMarkerImage(kl::GetEllipseEntry(cache, 1)).points, early.points);
    EXPECT_EQ(GetEllipseIndex(cache, 2, 4), 1);
}

TEST(EllipseCache, StartUpNumbersTheMarkerEllipsesFirst) {
    GetEllipseIndex(9, 19);  // whatever came before, the start-up begins again
    const kl::MarkerEllipses markers = kl::CreateMarkerEllipses();
    // Five markers share three sizes, so the middle three have the same number.
    EXPECT_EQ(markers, (kl::MarkerEllipses{1, 2, 2, 2, 3}));
    const ELLIPSE_CACHE& cache = kl::GlobalEllipseCache();
    ASSERT_EQ(cache.entries.size(), 4u);
    struct Size {
        int height;
        int width;
        int count;
    };
    // Indexed by entry number: row 0 is the empty entry, and rows 1 to 3 are the sizes in the
    // order start-up asks for them.
    const Size sizes[] = {{0, 0, 0}, {15, 31, 41}, {21, 41, 59}, {77, 151, 215}};
    for (int i = 0; i < 4; ++i) {
        const ELLIPSE_ENTRY& entry = cache.entries[size_t(i)];
        EXPECT_EQ(entry.inner.height, sizes[i].height);
        EXPECT_EQ(entry.inner.width, sizes[i].width);
        EXPECT_EQ(entry.inner.count, sizes[i].count) << i;
        // Entry 0 has no points, and front() on an empty vector is undefined.
        if (i > 0) {
            EXPECT_EQ(PointsOf(entry.inner).front(), std::make_pair(0, sizes[i].height));
        }
    }
    EXPECT_EQ(GetEllipseIndex(21, 41), 2);
    EXPECT_EQ(GetEllipseIndex(40, 80), 4);  // the object types follow
}

TEST(EllipseCache, PointsStayInTheirBytesAndHostileSizesEnd) {
    ELLIPSE_CACHE cache;
    CreateEllipseCache(cache);
    // The frame of the widest ellipse a type can ask for reaches x = 256: it stays at the
    // edge instead of wrapping round to the centre.
    const ELLIPSE_ENTRY& wide = kl::GetEllipseEntry(cache, GetEllipseIndex(cache, 127, 255));
    const Points outer = PointsOf(wide.outer);
    ASSERT_FALSE(outer.empty());
    // The outer width is 255 + 2 = 257 and the outer height 129. The last step t = 256.9 lies in
    // column 256, held at 255, with y = 129 * sqrt(1 - (256.9 / 257)^2), about 3.6, rounded to 4.
    EXPECT_EQ(outer.back(), std::make_pair(255, 4));
    // An x that wrapped from 255 to 0 would show up here as a step backwards.
    for (size_t i = 1; i < outer.size(); ++i) EXPECT_GE(outer[i].first, outer[i - 1].first);
    for (int size : {1 << 30, INT32_MAX}) {
        const ELLIPSE_ENTRY& huge = kl::GetEllipseEntry(cache, GetEllipseIndex(cache, size, size));
        EXPECT_EQ(huge.inner.width, size);
        // The two extra units saturate at INT32_MAX. The condition also keeps the test itself from
        // computing INT32_MAX + 2.
        EXPECT_EQ(huge.outer.width, size == INT32_MAX ? INT32_MAX : size + 2);
        EXPECT_GT(huge.inner.count, 0);
        EXPECT_LE(huge.inner.count, 10240);
        // The entry keeps the full size, but its coordinates stop at 255 and the number of points
        // is bounded.
        EXPECT_EQ(PointsOf(huge.inner).front(), std::make_pair(0, 255));
    }
}

TEST(EllipseCache, MarkerImageDrawsTheEntry) {
    ELLIPSE_CACHE cache;
    CreateEllipseCache(cache);
    const ELLIPSE_ENTRY& entry = kl::GetEllipseEntry(cache, GetEllipseIndex(cache, 2, 4));
    const MARKER_IMAGE image = kl::ToMarkerImage(entry);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.count, 6);
    // The image borrows the entry's arrays instead of copying them, so the cache has to outlive
    // it.
    EXPECT_EQ(image.points, entry.inner.points.data());
    EXPECT_EQ(image.outer_width, 6);
    EXPECT_EQ(image.outer_height, 4);
    EXPECT_EQ(image.outer_count, 8);
    EXPECT_EQ(image.outer_points, entry.outer.points.data());
    const MARKER_IMAGE none = kl::ToMarkerImage(kl::GetEllipseEntry(cache, 0));
    // An empty entry must give null, which data() of an empty vector does not promise.
    EXPECT_EQ(none.points, nullptr);
    EXPECT_EQ(none.outer_points, nullptr);

    constexpr int kWidth = 16, kHeight = 10;
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight, 0);
    GetRasterState() = RASTER_STATE{};
    CSetVideoAdr(reinterpret_cast<uint8_t*>(pixels.data()));
    // The row length is in bytes, two for each 16-bit pixel.
    CSetWidthHeight(kWidth * 2, kHeight);
    CSetWindow(0, 0, kWidth, kHeight);
    TVPictPoint(8, 5, &image, 1, 0, 0x7C00, 0);
    std::set<std::pair<int, int>> drawn;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixels[size_t(y) * kWidth + x] == 0x7C00) drawn.insert({x - 8, y - 5});
    // Mirroring by sign repeats the points on the axes, for example (0, 2) for both values of sx;
    // the set absorbs the duplicates.
    std::set<std::pair<int, int>> expected;
    for (const auto& [x, y] : PointsOf(entry.inner))
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) expected.insert({sx * x, sy * y});
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(drawn.count({3, 0}) && drawn.count({-3, 0}) && drawn.count({0, 2}) && drawn.count({0, -2}));
    // The settings made for this local buffer must not reach later tests.
    GetRasterState() = RASTER_STATE{};
}

}  // namespace
