/*
 * Checks how textures are packed into the pages of an atlas: where each one lands, what is copied,
 * and when a page is closed or a texture refused. Surfaces are filled with a pattern computed from
 * position and seed, and returned texel addresses are turned back into page, column and row for
 * comparison. Plain textures stack on one another by a skyline. Wrapped ones carry margins and may
 * be cut at the end of a page, with the rest continued on the next.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "map/texture_atlas.h"
#include "engine/surface/surface_kl.h"

namespace {

// Bit 15 stays clear, so the tests can use it as the transparent mark.
uint16_t Pattern(int x, int y, int seed) { return static_cast<uint16_t>((x * 7 + y * 131 + seed * 1009) & 0x7FFF); }

void FillPattern(GSurface& surface, int seed) {
    const SURFACE_LOCK& view = surface.Lock();
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x) kl::PixelRow(view, y)[x] = Pattern(x, y, seed);
}

// The pointer goes straight into the page, so it is valid only as long as the atlas keeps that
// page.
uint16_t* PageTexel(const TextureAtlas& atlas, int page, int x, int y) {
    const SURFACE_LOCK& view = atlas.GetPageSurface(page)->Lock();
    return kl::PixelRow(view, y) + x;
}

// Where a texel address lies: page, column and row.
struct WHERE {
    // A page of -1 means that the address lies in no page.
    int page = -1, x = -1, y = -1;
    bool operator==(const WHERE&) const = default;
};
// Dividing by the page width relies on rows without padding, that is a pitch of twice the width.
// In a page 64 wide, an offset of 660 texels is column 20 of row 10.
WHERE Locate(const TextureAtlas& atlas, const uint16_t* texel) {
    for (int p = 0; p < atlas.GetPageCount(); ++p) {
        const uint16_t* start = PageTexel(atlas, p, 0, 0);
        const ptrdiff_t at = texel - start;
        const int width = atlas.GetPageWidth();
        if (at >= 0 && at < ptrdiff_t(width) * atlas.GetPageHeight())
            return {p, static_cast<int>(at % width), static_cast<int>(at / width)};
    }
    return {};
}

// Every pixel of the surface is at (x, y) of the page.
void ExpectCopied(const TextureAtlas& atlas, WHERE where, GSurface& surface, int seed) {
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x)
            ASSERT_EQ(*PageTexel(atlas, where.page, where.x + x, where.y + y), Pattern(x, y, seed))
                << x << ", " << y;
}

// Returns the surface it was given, so that filling it can stand inside the call to Allocate.
GSurfaceKL& Texture(GSurfaceKL& surface, int width, int height, int seed) {
    EXPECT_TRUE(surface.Allocate(width, height));
    FillPattern(surface, seed);
    return surface;
}

TEST(TextureAtlas, PlainTextureIsCopiedIntoAFilledPage) {
    TextureAtlas atlas(100, 128);
    GSurfaceKL a;
    uint16_t* texel = atlas.Allocate(Texture(a, 10, 5, 1));
    ASSERT_NE(texel, nullptr);
    ASSERT_EQ(atlas.GetPageCount(), 1);
    EXPECT_EQ(atlas.GetPageWidth(), 64);
    // The page pitch is in bytes: 128 bytes are 64 columns of 16-bit pixels.
    EXPECT_EQ(atlas.GetPageSurface(0)->Lock().pitch, 128);
    EXPECT_EQ(Locate(atlas, texel), (WHERE{0, 0, 0}));
    ExpectCopied(atlas, {0, 0, 0}, a, 1);
    EXPECT_EQ(*PageTexel(atlas, 0, 10, 0), TextureAtlas::kFillColour);
    EXPECT_EQ(*PageTexel(atlas, 0, 0, 5), TextureAtlas::kFillColour);
    EXPECT_EQ(*PageTexel(atlas, 0, 63, 99), TextureAtlas::kFillColour);
    EXPECT_EQ(atlas.GetPageCursor(0), 10);

    // A rectangle reaching out of its source is cut to it; transparent marks are copied.
    GSurfaceKL b;
    Texture(b, 6, 6, 2);
    // This marks pixel (0, 0), which the next rectangle, beginning at row 2, does not contain; the
    // one-row rectangle further down is there to copy it.
    b.Lock().pixels[0] |= 0x8000;
    ATLAS_PLACE place;
    // Three columns lie left of the source and the far edges lie beyond it, so columns 0 to 5 and
    // rows 2 to 5 remain. They go to column 10, where the cursor stood.
    ASSERT_TRUE(atlas.Allocate(place, b, {-3, 2, 20, 20}, 0));
    EXPECT_EQ(place.first_width, 6);
    EXPECT_EQ(place.second, nullptr);
    EXPECT_EQ(place.pitch, 128);
    EXPECT_EQ(Locate(atlas, place.first), (WHERE{0, 10, 0}));
    EXPECT_EQ(*PageTexel(atlas, 0, 10, 0), Pattern(0, 2, 2));
    ATLAS_PLACE whole;
    ASSERT_TRUE(atlas.Allocate(whole, b, {0, 0, 6, 1}, 0));
    EXPECT_EQ(*whole.first, Pattern(0, 0, 2) | 0x8000);
}

TEST(TextureAtlas, TexturesStackOnTheSkylineAndNeverOverlap) {
    TextureAtlas atlas(100, 128);  // pages of 64 x 100
    GSurfaceKL a, b, c, d;
    const uint16_t* pa = atlas.Allocate(Texture(a, 20, 50, 1));
    const uint16_t* pb = atlas.Allocate(Texture(b, 20, 10, 2));
    // No room right of the cursor: the leftmost lowest column where 30 fit is 20, on top of b.
    // The lower columns beside b rise with c, so d does not go into c's rows at column 40.
    const uint16_t* pc = atlas.Allocate(Texture(c, 30, 10, 3));
    // After c, columns 20 to 49 are filled down to row 20. A start at column 40 would also rest on
    // row 20, so the leftmost one, column 20, is taken.
    const uint16_t* pd = atlas.Allocate(Texture(d, 24, 10, 4));
    EXPECT_EQ(Locate(atlas, pa), (WHERE{0, 0, 0}));
    EXPECT_EQ(Locate(atlas, pb), (WHERE{0, 20, 0}));
    EXPECT_EQ(Locate(atlas, pc), (WHERE{0, 20, 10}));
    EXPECT_EQ(Locate(atlas, pd), (WHERE{0, 20, 20}));
    ExpectCopied(atlas, {0, 0, 0}, a, 1);
    ExpectCopied(atlas, {0, 20, 0}, b, 2);
    ExpectCopied(atlas, {0, 20, 10}, c, 3);
    ExpectCopied(atlas, {0, 20, 20}, d, 4);
    EXPECT_EQ(atlas.GetPageCount(), 1);

    // Nothing fits any more: the page is closed and a new one takes it.
    GSurfaceKL e;
    // The best start for 40 columns rests on row 30, and 30 + 80 exceeds the page height of 100. A
    // cursor of -1 marks the closed page.
    const uint16_t* pe = atlas.Allocate(Texture(e, 40, 80, 5));
    EXPECT_EQ(Locate(atlas, pe), (WHERE{1, 0, 0}));
    EXPECT_EQ(atlas.GetPageCursor(0), -1);
    EXPECT_EQ(atlas.GetPageCursor(1), 40);
    ExpectCopied(atlas, {0, 20, 10}, c, 3);
    ExpectCopied(atlas, {0, 20, 20}, d, 4);

    atlas.Release();
    EXPECT_EQ(atlas.GetPageCount(), 0);
    EXPECT_EQ(atlas.GetPageSurface(0), nullptr);
}

TEST(TextureAtlas, TexturesThatCannotGoInAreRefusedWithoutAPage) {
    struct CASE {
        const char* what;
        int page_height, page_pitch, width, height, wrap;
    };
    // The two margin cases sit exactly on the limit: 160 columns or 32 rows leave nothing inside
    // the margins. A pitch of one byte gives a page of no columns.
    const CASE cases[] = {
        {"taller than a page", 100, 128, 10, 101, 0},
        {"wider than a page", 100, 128, 65, 10, 0},
        {"wrapped, wider than two parts can take", 128, 512, 600, 128, 32},
        {"wrapped, no larger than its margins", 128, 2048, 160, 128, 32},
        {"wrapped, not taller than its margins", 128, 2048, 256, 32, 32},
        {"no page width", 100, 1, 10, 10, 0},
        {"no page height", 0, 128, 10, 10, 0},
        {"empty", 100, 128, 0, 10, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        TextureAtlas atlas(c.page_height, c.page_pitch);
        GSurfaceKL source;
        if (c.width > 0) Texture(source, c.width, c.height, 1);
        ATLAS_PLACE place;
        // A value left over from earlier use shows that a refusal resets the place.
        place.first_width = 99;
        EXPECT_FALSE(atlas.Allocate(place, source, {0, 0, c.width, c.height}, c.wrap));
        EXPECT_EQ(place.first, nullptr);
        EXPECT_EQ(place.first_width, 0);
        EXPECT_EQ(atlas.GetPageCount(), 0);
    }
}

TEST(TextureAtlas, WrappedTextureAnswersTheTexelInsideItsMargins) {
    TextureAtlas atlas(128, 2048);
    GSurfaceKL frame;
    ATLAS_PLACE place;
    ASSERT_TRUE(atlas.Allocate(place, Texture(frame, 256, 128, 1), {0, 0, 256, 128}, 32));
    // The answered texel lies 32 columns and 16 rows into the copy, whose margins are in the page
    // as well. Of the 256 columns, 256 - 128 = 128 can be asked for.
    EXPECT_EQ(Locate(atlas, place.first), (WHERE{0, 32, 16}));
    EXPECT_EQ(place.first_width, 128);
    EXPECT_EQ(place.second, nullptr);
    ExpectCopied(atlas, {0, 0, 0}, frame, 1);
}

TEST(TextureAtlas, WrappedTextureIsCutAtThePageEnd) {
    // Pages as tall as the textures leave no room for stacking, so the second texture can only go
    // to the right of the first.
    TextureAtlas atlas(128, 2 * 448);
    GSurfaceKL first, second;
    ATLAS_PLACE a, b;
    ASSERT_TRUE(atlas.Allocate(a, Texture(first, 256, 128, 1), {0, 0, 256, 128}, 32));
    // 192 columns remain: six units. The first part keeps them, answers for 192 - 16 - 128;
    // the rest of the texture from there goes to a new page.
    ASSERT_TRUE(atlas.Allocate(b, Texture(second, 256, 128, 2), {0, 0, 256, 128}, 32));
    EXPECT_EQ(Locate(atlas, b.first), (WHERE{0, 256 + 32, 16}));
    EXPECT_EQ(b.first_width, 48);
    ASSERT_NE(b.second, nullptr);
    EXPECT_EQ(Locate(atlas, b.second), (WHERE{1, 32, 16}));
    for (int y = 0; y < 128; ++y) {
        // Columns 48 to 191 are stored on both pages. The first part answers for texture columns
        // 32 to 79, and the second starts at 48 + 32 = 80, so reading continues without a gap.
        for (int x = 0; x < 192; ++x) ASSERT_EQ(*PageTexel(atlas, 0, 256 + x, y), Pattern(x, y, 2));
        for (int x = 48; x < 256; ++x) ASSERT_EQ(*PageTexel(atlas, 1, x - 48, y), Pattern(x, y, 2));
    }
    // Fewer than four units left: no cut, the texture waits for the next page.
    TextureAtlas narrow(128, 2 * 376);
    ASSERT_TRUE(narrow.Allocate(a, first, {0, 0, 256, 128}, 32));
    ASSERT_TRUE(narrow.Allocate(b, second, {0, 0, 256, 128}, 32));
    EXPECT_EQ(b.second, nullptr);
    EXPECT_EQ(Locate(narrow, b.first), (WHERE{1, 32, 16}));
}

}  // namespace
