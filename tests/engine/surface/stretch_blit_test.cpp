#include "engine/surface/stretch_blit.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/surface/image_list.h"
#include "engine/surface/surface_kl.h"
#include "tests/engine/surface/surface_fixture.h"

using kl::test::At;
using kl::test::Number;

TEST(StretchBlitTest, EqualHeightsAreAClippedBlitAtTheDestinationCorner) {
    GSurfaceKL source;
    source.Allocate(4, 3);
    Number(source);
    GSurface16 d;
    d.Allocate(5, 5);
    // Rectangles given the wrong way round are normalised; the destination width is not used.
    EXPECT_TRUE(StretchBlit({3, 2, 1, 0}, &d, {1, 1, 2, 3}, &source, 1, false));
    EXPECT_EQ(At(d, 1, 1), 2);  // source (1, 0)
    EXPECT_EQ(At(d, 2, 2), 16 + 3);
    EXPECT_EQ(At(d, 3, 1), 0);
    EXPECT_EQ(At(d, 1, 3), 0);
}

TEST(StretchBlitTest, KeyedCopyRebuildsAChangedKeyAndSkipsTransparentPixels) {
    GSurfaceKL source;
    source.Allocate(2, 1);
    source.GetPixels()[0] = 0x09CE;
    source.GetPixels()[1] = 0x7FFF;
    source.SetColourKey(0x09CE);
    source.SetKeyChanged(true);
    GSurface16 d;
    d.Allocate(2, 1);
    d.Clear(0xFF0000);
    EXPECT_TRUE(StretchBlitAt({0, 0, 2, 1}, 2, 0, 0, &d, &source));
    EXPECT_FALSE(source.IsKeyChanged());
    EXPECT_EQ(At(d, 0, 0), 0x7C00);
    EXPECT_EQ(At(d, 1, 0), 0x7FFF);
    // Without flag 8 a changed key is left alone.
    source.GetPixels()[1] = 0x09CE;
    source.SetKeyChanged(true);
    StretchBlit({0, 0, 2, 1}, &d, {0, 0, 2, 1}, &source, 0, false);
    EXPECT_TRUE(source.IsKeyChanged());
    EXPECT_EQ(At(d, 1, 0), 0x09CE);
}

TEST(StretchBlitTest, OtherHeightsTakeTheNearestRowFromTheCorners) {
    GSurface16 source;
    source.Allocate(3, 5);
    Number(source);
    source.MarkTransparent(0);
    GSurface16 d;
    d.Allocate(4, 3);
    // Positions are not used: rows of the source's top-left go to the destination's top-left.
    EXPECT_TRUE(StretchBlit({1, 0, 3, 5}, &d, {2, 1, 4, 4}, &source, 0, false));
    EXPECT_EQ(At(d, 0, 0), 1 | 0x8000);  // copied as it is, mark and all
    EXPECT_EQ(At(d, 1, 1), 16 * 2 + 2);  // scale (5 - 1) / (3 - 1) = 2: row 2
    EXPECT_EQ(At(d, 1, 2), 16 * 4 + 2);
    EXPECT_EQ(At(d, 2, 0), 0);  // only the source width of 2
}

TEST(StretchBlitTest, DestinationOfOneRowCopiesRowZero) {
    GSurface16 source;
    source.Allocate(2, 4);
    Number(source);
    GSurface16 d;
    d.Allocate(2, 2);
    EXPECT_TRUE(StretchBlit({0, 0, 2, 4}, &d, {0, 0, 2, 1}, &source, 1, false));
    EXPECT_EQ(At(d, 0, 0), 1);
    EXPECT_EQ(At(d, 1, 0), 2);
    EXPECT_EQ(At(d, 0, 1), 0);
}

TEST(StretchBlitTest, EmptySourceRectangleDoesNothing) {
    GSurface16 source;
    source.Allocate(2, 2);
    Number(source);
    GSurface16 d;
    d.Allocate(2, 2);
    EXPECT_TRUE(StretchBlit({1, 0, 1, 2}, &d, {0, 0, 2, 2}, &source, 1, false));
    EXPECT_TRUE(StretchBlit({0, 1, 2, 1}, &d, {0, 0, 2, 2}, &source, 1, false));
    EXPECT_EQ(At(d, 0, 0), 0);
}

TEST(StretchBlitTest, MirrorReversesColumnsInsideTheRectangleAndClipsFollowIt) {
    GSurface16 source;
    source.Allocate(4, 1);
    Number(source);  // 1 2 3 4
    source.MarkTransparent(1);
    GSurface16 d;
    d.Allocate(6, 1);
    StretchBlit({0, 0, 4, 1}, &d, {1, 0, 5, 1}, &source, 8, true);
    EXPECT_EQ((std::vector<uint16_t>(d.GetPixels(), d.GetPixels() + 6)),
              (std::vector<uint16_t>{0, 4, 3, 0, 1, 0}));  // transparent 2 skipped
    // Placed at -2 the clip cuts the rectangle's left end, which is the right end of the row.
    d.Clear(0);
    StretchBlit({0, 0, 4, 1}, &d, {-2, 0, 2, 1}, &source, 1, true);
    EXPECT_EQ((std::vector<uint16_t>(d.GetPixels(), d.GetPixels() + 6)),
              (std::vector<uint16_t>{2 | 0x8000, 1, 0, 0, 0, 0}));
    // At the right edge the left end of the row is cut.
    d.Clear(0);
    StretchBlit({0, 0, 4, 1}, &d, {4, 0, 8, 1}, &source, 1, true);
    EXPECT_EQ((std::vector<uint16_t>(d.GetPixels(), d.GetPixels() + 6)),
              (std::vector<uint16_t>{0, 0, 0, 0, 4, 3}));
    // A source rectangle reaching beyond the source keeps the mirrored placement.
    d.Clear(0);
    StretchBlit({2, 0, 6, 1}, &d, {0, 0, 4, 1}, &source, 1, true);
    EXPECT_EQ((std::vector<uint16_t>(d.GetPixels(), d.GetPixels() + 6)),
              (std::vector<uint16_t>{0, 0, 4, 3, 0, 0}));
}

TEST(StretchBlitTest, MirroredStretchReversesEachRow) {
    GSurface16 source;
    source.Allocate(3, 2);
    Number(source);
    GSurface16 d;
    d.Allocate(3, 3);
    StretchBlit({0, 0, 3, 2}, &d, {0, 0, 3, 3}, &source, 0, true);
    EXPECT_EQ(At(d, 0, 0), 3);
    EXPECT_EQ(At(d, 2, 0), 1);
    EXPECT_EQ(At(d, 0, 2), 16 + 3);
}

TEST(ImageListTest, ImagesAreCentredCopiesOfTheListSize) {
    GSurface16 image;
    image.Allocate(10, 10);
    image.Clear(0xFFFFFF);
    image.MarkTransparent(0);
    GImageList list(16, 16);
    EXPECT_EQ(list.Add({&image, 4, 5}), 0);
    EXPECT_EQ(list.Add({nullptr, 0, 0}), -1);
    ASSERT_EQ(list.GetCount(), 1);
    const IMAGE_HOTSPOT* item = list.GetImage(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->hot_x, 4);
    EXPECT_EQ(item->hot_y, 5);
    GSurface* copy = item->surface;
    EXPECT_EQ(copy->GetWidth(), 16);
    EXPECT_FALSE(copy->IsOpaque(2, 3));
    EXPECT_FALSE(copy->IsOpaque(3, 3));  // the image's own transparent corner
    EXPECT_TRUE(copy->IsOpaque(4, 3));
    EXPECT_TRUE(copy->IsOpaque(12, 12));
    EXPECT_FALSE(copy->IsOpaque(13, 12));
    EXPECT_EQ(list.GetImage(1), nullptr);
}

namespace {

// A provider that counts what it made and freed.
class CountingProvider : public GSurfaceProvider {
public:
    GSurface* NewSurface() override {
        ++made;
        surfaces.push_back(new GSurfaceKL);
        return surfaces.back();
    }
    bool DeleteSurface(GSurface* surface) override {
        for (auto it = surfaces.begin(); it != surfaces.end(); ++it)
            if (*it == surface) {
                delete surface;
                surfaces.erase(it);
                ++freed;
                return true;
            }
        return false;
    }
    int made = 0;
    int freed = 0;
    std::vector<GSurface*> surfaces;
};

}  // namespace

TEST(ImageListTest, SurfacesComeFromAndGoBackToTheProvider) {
    CountingProvider provider;
    CurrentSurfaceProvider = &provider;
    GSurface16 image;
    image.Allocate(2, 2);
    {
        GImageList list(4, 4);
        list.Add({&image, 0, 0});
        list.Add({&image, 0, 0});
        EXPECT_EQ(provider.made, 2);
    }
    EXPECT_EQ(provider.freed, 2);
    // A list filled while the provider existed does not free its surfaces once the provider is
    // gone (the device freed them with its registry).
    auto* list = new GImageList(4, 4);
    list->Add({&image, 0, 0});
    CurrentSurfaceProvider = nullptr;
    for (GSurface* s : provider.surfaces) delete s;
    provider.surfaces.clear();
    delete list;
    EXPECT_EQ(provider.freed, 2);
}
