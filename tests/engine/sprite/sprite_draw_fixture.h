#pragma once
// A sprite manager over one small archive written into a test folder, with a memory device: the
// sprites the drawing, run-form and surface tests share, and what each pixel should show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/raster/pixel_codes.h"
#include "engine/raster/raster.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_folder.h"

namespace kl::sprite_test {

// Palette 0 of the archive; entry 0 is the team-colour slot.
inline const std::vector<uint16_t> kPalette = {0x0000, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210};
constexpr uint16_t kRed = 0x7C00;

enum SpriteNumber { kRing, kStone, kWide, kTeam, kEmpty, kSpriteCount };

// An image of palette indices; -1 is empty.
struct PICTURE {
    GIA_SPRITE_HEADER header;
    std::vector<int> index;  // width x height
    int At(int x, int y) const { return index[size_t(y) * header.width + x]; }
};

inline PICTURE MakePicture(const char* name, int width, int height, int anchor_x, int anchor_y,
                           int lift, int (*pixel)(int x, int y)) {
    PICTURE p;
    p.header.name = name;
    p.header.width = width;
    p.header.height = height;
    p.header.anchor_x = anchor_x;
    p.header.anchor_y = anchor_y;
    p.header.lift = lift;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.index.push_back(pixel(x, y));
    return p;
}

// The pictures of the archive, in sprite-number order.
inline std::vector<PICTURE> MakePictures() {
    std::vector<PICTURE> pictures;
    // An 8 x 8 ring: a 4 x 4 hole in the middle, team colour in two corners.
    pictures.push_back(MakePicture("Ring", 8, 8, 3, 5, 2, [](int x, int y) {
        if (x >= 2 && x < 6 && y >= 2 && y < 6) return -1;
        if ((x == 0 && y == 0) || (x == 7 && y == 7)) return 0;
        return 1 + (x + y) % 4;
    }));
    pictures.push_back(MakePicture("Stone", 10, 20, 5, 18, 0,
                                   [](int x, int y) { return 1 + (y % 4 + x % 2) % 5; }));
    pictures.push_back(MakePicture("Wide", 300, 2, 0, 0, 0,
                                   [](int x, int y) { return 1 + (x / 7 + y) % 5; }));
    // Team colour scattered through a small sprite, with gaps.
    pictures.push_back(MakePicture("Team", 6, 4, 0, 0, 0, [](int x, int y) {
        if (x == 2 && y != 3) return -1;
        return (x + 2 * y) % 3 == 0 ? 0 : 2;
    }));
    pictures.push_back(MakePicture("Empty", 0, 0, 0, 0, 0, [](int, int) { return -1; }));
    return pictures;
}

inline CODE_IMAGE ToCodeImage(const PICTURE& p) {
    CODE_IMAGE image;
    image.width = p.header.width;
    image.height = p.header.height;
    for (int i : p.index) {
        image.palette.push_back(static_cast<int16_t>(i < 0 ? -1 : 0));
        image.index.push_back(static_cast<uint8_t>(i < 0 ? 0 : i));
    }
    return image;
}

class SpriteDrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pictures_ = MakePictures();
        GiaArchiveWriter writer(15);
        writer.AddPalette(kPalette);
        for (const PICTURE& p : pictures_) writer.AddImage(p.header, ToCodeImage(p));
        ASSERT_TRUE(writer.WriteFile(folder_.Path() + "test.gia"));
        ASSERT_TRUE(device_.Init());
        manager_ = std::make_unique<SpriteManager>();
        manager_->Setup(&device_, false);
        manager_->SetArchiveFolder(folder_.Path());
        manager_->AllocateSpriteTables();
        manager_->LoadSpriteArchives();
        ASSERT_EQ(manager_->GetSpriteCount(), kSpriteCount);
        LandscapePitch = 0;
        FramePitch = 0;
    }

    void TearDown() override {
        FreeConversionSurface(*manager_);
        manager_.reset();
        CSetVideoAdr(nullptr);
        CSetWidthHeight(0, 0);
        CSetZ(nullptr);
        LandscapePitch = 0;
        FramePitch = 0;
    }

    Sprite& SpriteAt(int n) { return *manager_->GetSprite(n); }

    // The colour the picture shows at (x, y) with the palette as it stands; empty pixels are
    // the transparent colour.
    uint16_t Expected(int n, int x, int y) const {
        const int i = pictures_[n].At(x, y);
        if (i < 0) return kTransparentColour;
        if (i == 0) return manager_->GetPalette(0) ? manager_->GetPalette(0)[0] : kPalette[0];
        return kPalette[i];
    }
    bool IsTeamPixel(int n, int x, int y) const { return pictures_[n].At(x, y) == 0; }

    // The sprite's image in a surface of its size, for comparison.
    static uint16_t PixelOf(GSurface& surface, int x, int y) {
        const SURFACE_LOCK& view = surface.Lock();
        return PixelRow(view, y)[x];
    }
    static void Fill(GSurface& surface, uint16_t value) {
        const SURFACE_LOCK& view = surface.Lock();
        for (int y = 0; y < surface.GetHeight(); ++y)
            for (int x = 0; x < surface.GetWidth(); ++x) PixelRow(view, y)[x] = value;
    }

    TestFolder folder_{"spritedraw"};
    GTestDevice device_{160, 120};
    std::unique_ptr<SpriteManager> manager_;
    std::vector<PICTURE> pictures_;
};

}  // namespace kl::sprite_test
