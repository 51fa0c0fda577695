/*
 * Tests animated textures along their whole path: sizes are derived from a length and a height,
 * frames are loaded from picture files or else from sprites, tinted copies are appended, and the
 * frames are packed into an atlas and read back texel by texel. The plain tests build frames in
 * memory from a numeric pattern, while the fixture tests work on a program folder with a small
 * archive written before each one. Expected pixels are computed again from position and seed, so a
 * wrong frame, row or column shows as a wrong value. The sprite manager's search counter tells
 * which source a load used.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "engine/base/error_sink.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "map/texture_animation.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_folder.h"
#include "tests/harness/test_platform.h"

namespace {

namespace fs = std::filesystem;

// The seed tells frames apart: Pattern(2, 1, 1) is 14 + 131 + 1009 = 1154. The mask keeps bit 15
// clear, so a test can set that bit by hand and see its effect. Pattern(0, 0, 0) is 0, the same
// value as black.
uint16_t Pattern(int x, int y, int seed) { return static_cast<uint16_t>((x * 7 + y * 131 + seed * 1009) & 0x7FFF); }

uint16_t PixelOf(GSurface& surface, int x, int y) { return kl::PixelRow(surface.Lock(), y)[x]; }

// The caller owns the surface; MakeFrames hands it over to an animation. Allocation is checked
// with EXPECT because gtest's ASSERT macros need a function returning void.
GSurface* PatternFrame(int width, int height, int seed) {
    auto* frame = new GSurfaceKL;
    EXPECT_TRUE(frame->Allocate(width, height));
    const SURFACE_LOCK& view = frame->Lock();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) kl::PixelRow(view, y)[x] = Pattern(x, y, seed);
    return frame;
}

// Every pixel of the frame shows the pattern (or, outside its width x height, is black).
void ExpectPattern(GSurface& frame, int seed, int width, int height) {
    // A mismatch ends this helper at the first wrong pixel, but the calling test goes on. Passing
    // 0 x 0 as the size demands a frame that is black throughout.
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x)
            ASSERT_EQ(PixelOf(frame, x, y), x < width && y < height ? Pattern(x, y, seed) : 0)
                << x << ", " << y;
}

// Length and height are first limited to 32..8192 and 16..8192, then the periods are rounded down
// to multiples of 32 and 16. The texture adds 160 columns and 32 rows to the periods.
TEST(TextureGeometry, PeriodsAndSizesFollowLengthAndHeight) {
    struct CASE {
        int32_t length, height;
        TEXTURE_GEOMETRY expected;
    };
    // For 200 x 50 the periods are 192 and 48, so the texture is 192 + 160 = 352 by 48 + 32 = 80.
    // At 96 x 96 nothing is rounded off, and the largest input stops at 8192, giving 8352 x 8224.
    const CASE cases[] = {
        {100, 100, {100, 100, 96, 96, 256, 128}},
        {96, 96, {96, 96, 96, 96, 256, 128}},
        {200, 50, {200, 50, 192, 48, 352, 80}},
        // Below 32 and 16 the periods would be 0.
        {31, 15, {32, 16, 32, 16, 192, 48}},
        {0, -7, {32, 16, 32, 16, 192, 48}},
        {INT32_MAX, INT32_MAX, {8192, 8192, 8192, 8192, 8352, 8224}},
    };
    for (const CASE& c : cases) {
        const TEXTURE_GEOMETRY g = TextureGeometryOf(c.length, c.height);
        SCOPED_TRACE(std::to_string(c.length) + " x " + std::to_string(c.height));
        EXPECT_EQ(g.length, c.expected.length);
        EXPECT_EQ(g.height, c.expected.height);
        EXPECT_EQ(g.period_x, c.expected.period_x);
        EXPECT_EQ(g.period_y, c.expected.period_y);
        EXPECT_EQ(g.texture_width, c.expected.texture_width);
        EXPECT_EQ(g.texture_height, c.expected.texture_height);
    }
    // The overload taking the configuration must give, for default values, the same texture size
    // as 100 x 100.
    const TEXTURE_GEOMETRY defaults = TextureGeometryOf(GAME_CONFIG_VALUES{});
    EXPECT_EQ(defaults.texture_width, 256);
    EXPECT_EQ(defaults.texture_height, 128);
}

// A position is reduced by the periods, and the column then chooses the part: below first_width it
// reads the first, otherwise the second at column minus first_width. Row 0 of a period is replaced
// by row H - 9.
TEST(AnimatedTexel, PositionsWrapIntoTheTwoParts) {
    // Pitch counts bytes while texel addresses step in 16-bit pixels, so one row is 200 / 2 = 100
    // texels.
    constexpr int kPitch = 200;  // bytes
    std::vector<uint16_t> first_page(100 * 100), second_page(100 * 100);
    // The differing offsets of 5 and 7 make sure that each part is addressed from its own start
    // and not from that of its page.
    ATLAS_PLACE place{first_page.data() + 5, 48, second_page.data() + 7, kPitch};
    const TEXTURE_GEOMETRY g = TextureGeometryOf(100, 100);  // periods 96, H - 9 = 91
    struct CASE {
        int x, y;
        bool second;
        int column, row;
    };
    // x = 96 * 7 + 50 leaves 50, which is column 2 of the second part since the first answers for
    // 48; y = 20005 leaves 37. Negative positions wrap upwards too: x = -1 becomes 95, column 47
    // of the second part, and y = -1 becomes row 95.
    const CASE cases[] = {
        {0, 1, false, 0, 1},    {47, 5, false, 47, 5},  {48, 5, true, 0, 5},
        {95, 5, true, 47, 5},   {96, 5, false, 0, 5},   {96 * 7 + 50, 20005, true, 2, 37},
        {10, 96, false, 10, 91}, {10, 0, false, 10, 91}, {10, 20160, false, 10, 91},
        {-1, 5, true, 47, 5},   {5, -96, false, 5, 91}, {5, -1, false, 5, 95},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const uint16_t* base = c.second ? place.second : place.first;
        EXPECT_EQ(GetAnimatedTexel(c.x, place, c.y, g), base + c.row * (kPitch / 2) + c.column);
    }
    // A texture that was not cut reads its first part only.
    ATLAS_PLACE whole{first_page.data(), 128, nullptr, kPitch};
    EXPECT_EQ(GetAnimatedTexel(95, whole, 3, g), whole.first + 3 * 100 + 95);
    EXPECT_EQ(GetAnimatedTexel(1, ATLAS_PLACE{}, 1, g), nullptr);
    // The smallest settings still give periods: 32 across, 16 down, row 16 - 9.
    const TEXTURE_GEOMETRY small = TextureGeometryOf(0, 0);
    // With a period of 32, x = 33 leaves column 1; y = 32 is a multiple of 16 and so takes row 16
    // - 9 = 7.
    EXPECT_EQ(GetAnimatedTexel(33, whole, 32, small), whole.first + 7 * 100 + 1);
}

// A program folder with an "Image" folder, and a sprite manager over an archive holding the
// water sprites "Water00".."Water02" (4 x 3 pictures) and one other sprite.
class TextureAnimationTest : public ::testing::Test {
protected:
    static constexpr int kSpriteFrames = 3;

    // The archive must be on disk before the manager loads it, and the platform is created first
    // with the same program folder. The sprite count at the end proves that the archive was really
    // read, as otherwise the tests for sprites as frames would fail for the wrong reason.
    void SetUp() override {
        // The sink is a plain function pointer, so the lambda cannot capture the fixture and
        // writes to a static list instead.
        kl::SetErrorLineSink([](const char* line) { error_lines().push_back(line); });
        platform_ = std::make_unique<GTestPlatform>(nullptr, "GameKL", program_.Path().c_str(), &clock_);
        fs::create_directories(program_.Path() + "Image");
        fs::create_directories(program_.Path() + "Object");
        kl::GiaArchiveWriter writer(15);
        writer.AddPalette(palette_);
        for (int i = 0; i < kSpriteFrames; ++i) writer.AddImage(Header("Water0" + std::to_string(i)), Picture(i));
        writer.AddImage(Header("Wave"), Picture(7));
        ASSERT_TRUE(writer.WriteFile(program_.Path() + "Object/water.gia"));
        ASSERT_TRUE(device_.Init());
        manager_ = std::make_unique<SpriteManager>();
        manager_->Setup(&device_, false);
        manager_->SetArchiveFolder(program_.Path() + "Object");
        manager_->AllocateSpriteTables();
        manager_->LoadSpriteArchives();
        ASSERT_EQ(manager_->GetSpriteCount(), kSpriteFrames + 1);
        // Lines reported during the setup are dropped, so a test counts just those of its own
        // loads.
        error_lines().clear();
    }
    // The frames go before the manager and the platform. The sink is removed last, so lines
    // written while these are torn down still have somewhere to go.
    void TearDown() override {
        animation_.Release();
        manager_.reset();
        platform_.reset();
        kl::SetErrorLineSink(nullptr);
    }

    static std::vector<std::string>& error_lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static kl::GIA_SPRITE_HEADER Header(const std::string& name) {
        kl::GIA_SPRITE_HEADER header;
        header.name = name;
        header.width = 4;
        header.height = 3;
        return header;
    }
    // Sprite i: palette index 1 + (x + y + i) % 3 at each pixel.
    static kl::CODE_IMAGE Picture(int i) {
        // Indices run from 1 to 3, never 0: palette entry 0 is black and could not be told from
        // the cleared area around a sprite.
        kl::CODE_IMAGE image;
        image.width = 4;
        image.height = 3;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Each pixel names palette 0, the single one added to the archive.
                image.palette.push_back(0);
                image.index.push_back(static_cast<uint8_t>(1 + (x + y + i) % 3));
            }
        return image;
    }
    // Repeats the index formula of Picture, so the two must change together. Sprite 1 at (2, 1)
    // has index 1 + 4 % 3 = 2, colour 0x03E0.
    uint16_t SpriteColour(int i, int x, int y) const { return palette_[1 + (x + y + i) % 3]; }

    void WriteFrameFile(const std::string& name, int seed, int width, int height) {
        std::unique_ptr<GSurface> picture(PatternFrame(width, height, seed));
        ASSERT_TRUE(kl::test::WriteSurfacePng(*picture, program_.Path() + "Image/" + name));
    }

    const std::vector<uint16_t> palette_ = {0x0000, 0x7C00, 0x03E0, 0x001F};
    // Members are destroyed in reverse order, so the folder, declared before the platform, manager
    // and animation, outlives them.
    kl::TestFolder program_{"texanim"};
    GManualTickClock clock_;
    std::unique_ptr<GTestPlatform> platform_;
    GTestDevice device_{160, 120};
    std::unique_ptr<SpriteManager> manager_;
    TextureAnimation animation_;
};

// Picture files win over sprites of the same name. An unchanged search count proves that the
// archives were not even looked at, though they hold three matching sprites.
TEST_F(TextureAnimationTest, PngFramesAreReadWithoutAskingTheArchives) {
    for (int i = 0; i < 3; ++i) WriteFrameFile("Water0" + std::to_string(i) + ".png", i, 20, 10);
    WriteFrameFile("Water1.png", 9, 4, 4);  // another number's frames are not counted
    const int searches = manager_->GetSearchCount();
    EXPECT_EQ(CountAnimationFrameFiles("Water", 0), 3);
    // The frames are larger than the 20 x 10 pictures: a picture is copied to the top left corner
    // unscaled, and the remaining columns and rows are black.
    ASSERT_TRUE(animation_.Load("Water", 0, 24, 12));
    EXPECT_EQ(manager_->GetSearchCount(), searches);
    ASSERT_EQ(animation_.frame_count, 3);
    ASSERT_EQ(animation_.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(animation_.frames[i], nullptr);
        EXPECT_EQ(animation_.frames[i]->GetWidth(), 24);
        ExpectPattern(*animation_.frames[i], i, 20, 10);
    }
    EXPECT_TRUE(error_lines().empty());
}

// The folder holds no pictures here, so the load falls back to the sprites. They are 4 x 3 inside
// frames of 8 x 5, and the rest of each frame must be black.
TEST_F(TextureAnimationTest, WithoutFilesTheSpritesAreTheFrames) {
    const int searches = manager_->GetSearchCount();
    ASSERT_TRUE(animation_.Load("Water", 0, 8, 5));
    // One count, one first sprite, one lookup per frame.
    EXPECT_EQ(manager_->GetSearchCount(), searches + 2 + kSpriteFrames);
    ASSERT_EQ(animation_.frame_count, kSpriteFrames);
    for (int i = 0; i < kSpriteFrames; ++i) {
        GSurface& frame = *animation_.frames[i];
        EXPECT_TRUE(frame.GetOpaqueFlag());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(PixelOf(frame, x, y), x < 4 && y < 3 ? SpriteColour(i, x, y) : 0) << i;
    }
    // Nothing of either kind: no frames, and still one count and one first-sprite lookup.
    TextureAnimation none;
    // The failed load also asks the archives, which adds two searches to the five of the first
    // load.
    EXPECT_FALSE(none.Load("Sand", 0, 8, 5));
    EXPECT_EQ(none.frame_count, 0);
    EXPECT_EQ(manager_->GetSearchCount(), searches + 2 + kSpriteFrames + 2);
}

// A slot is filled only by a picture that was read, so the pictures after a bad one move down. The
// frame count still follows the number of files found.
TEST_F(TextureAnimationTest, FrameFileThatCannotBeReadLeavesItsSlotToTheNext) {
    WriteFrameFile("Water00.png", 0, 16, 8);
    // The name matches and the file is counted, but its content is not a picture. Slot 1 therefore
    // receives Water02.png, with pattern 2, and slot 2 stays without a picture.
    std::ofstream(program_.Path() + "Image/Water01.png") << "not a picture";
    WriteFrameFile("Water02.png", 2, 16, 8);
    ASSERT_TRUE(animation_.Load("Water", 0, 16, 8));
    ASSERT_EQ(animation_.frame_count, 3);
    ExpectPattern(*animation_.frames[0], 0, 16, 8);
    ExpectPattern(*animation_.frames[1], 2, 16, 8);
    // The counted slot left over is a cleared frame.
    ASSERT_NE(animation_.frames[2], nullptr);
    ExpectPattern(*animation_.frames[2], 0, 0, 0);
    EXPECT_TRUE(animation_.frames[2]->GetOpaqueFlag());
    ASSERT_EQ(error_lines().size(), 1u);
    EXPECT_NE(error_lines()[0].find("Water01.png"), std::string::npos);

    // Loading again reuses the frames and clears the leftover slot of the old picture.
    WriteFrameFile("Water01.png", 5, 16, 8);
    fs::remove(program_.Path() + "Image/Water02.png");
    // Comparing the address shows that the second load draws into the surface it already has
    // instead of allocating another. The list itself shrinks from three frames to two.
    GSurface* kept = animation_.frames[0];
    ASSERT_TRUE(animation_.Load("Water", 0, 16, 8));
    ASSERT_EQ(animation_.frame_count, 2);
    ASSERT_EQ(animation_.frames.size(), 2u);
    EXPECT_EQ(animation_.frames[0], kept);
    ExpectPattern(*animation_.frames[1], 5, 16, 8);
}

// Tinted copies are appended behind the existing frames, and the sources keep their pixels. The
// second argument limits how many frames from the start are copied, with 0 standing for the whole
// list.
TEST_F(TextureAnimationTest, TintedFramesMapEveryPixelThroughTheTable) {
    for (int i = 0; i < 3; ++i) WriteFrameFile("Water0" + std::to_string(i) + ".png", i, 8, 4);
    ASSERT_TRUE(animation_.Load("Water", 0, 8, 4));
    // Pixel (2, 1) holds 145, and table[145] is 436. Were bit 15 part of the index, the lookup
    // would land in the upper half of the table and give 0xFFFF.
    kl::PixelRow(animation_.frames[0]->Lock(), 1)[2] |= 0x8000;  // bit 15 does not index
    std::vector<uint16_t> table(65536);
    for (size_t p = 0; p < table.size(); ++p) table[p] = static_cast<uint16_t>(p < 0x8000 ? (p * 3 + 1) & 0x7FFF : 0xFFFF);
    auto tinted = [&](int source, int x, int y) { return table[Pattern(x, y, source)]; };

    animation_.AddTintedFrames(table.data(), 1);
    ASSERT_EQ(animation_.frame_count, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf(*animation_.frames[3], x, y), tinted(0, x, y));
    ExpectPattern(*animation_.frames[1], 1, 8, 4);

    // The four frames double to eight: 4 to 6 are tints of 0 to 2, and 7 is a tint of frame 3,
    // which was tinted already.
    animation_.AddTintedFrames(table.data(), 0);  // every frame, the tinted one too
    ASSERT_EQ(animation_.frame_count, 8);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf(*animation_.frames[4 + i], x, y), tinted(i, x, y));
    // Pixel (0, 0) passes through the table twice: 0 becomes 1, then 1 becomes 4.
    EXPECT_EQ(PixelOf(*animation_.frames[7], 0, 0), table[tinted(0, 0, 0)]);

    // A null table adds nothing, so the count is still 8 when the next call asks for 100 and gets
    // 8 more.
    animation_.AddTintedFrames(nullptr, 1);
    animation_.AddTintedFrames(table.data(), 100);  // no more than there are
    EXPECT_EQ(animation_.frame_count, 16);
    animation_.Release();
    EXPECT_EQ(animation_.frame_count, 0);
    EXPECT_TRUE(animation_.frames.empty());
}

// Three frames of the full texture size with patterns 0, 1, 2.
void MakeFrames(TextureAnimation& animation, const TEXTURE_GEOMETRY& g) {
    // The animation takes over the surfaces. The frame count has to be set by hand because the
    // frames do not come through Load.
    for (int i = 0; i < 3; ++i) animation.frames.push_back(PatternFrame(g.texture_width, g.texture_height, i));
    animation.frame_count = 3;
}

// The picture of frame seed after the wrap-around copy: period L across and H down.
uint16_t Wrapped(int x, int y, int seed, const TEXTURE_GEOMETRY& g) {
    // With a length of 100, column 130 of the texture shows column 30 of the picture again.
    return Pattern(x % g.length, y % g.height, seed);
}

// Every position of two periods reads the texel of the wrapped frame inside its margins.
void ExpectTexels(const ATLAS_PLACE& place, int seed, const TEXTURE_GEOMETRY& g) {
    // Going over two periods makes each texel come up twice, so the wrap at the period is tested
    // together with the plain read.
    for (int y = 0; y < 2 * g.period_y; ++y)
        for (int x = 0; x < 2 * g.period_x; ++x) {
            const uint16_t* texel = GetAnimatedTexel(x, place, y, g);
            ASSERT_NE(texel, nullptr);
            // For a height of 100 and a period of 96, y = 96 reads row 91. With the margin of 16
            // this is texture row 107, which shows picture row 7.
            const int row = y % g.period_y == 0 ? g.height - 9 : y % g.period_y;
            // A place starts 32 columns and 16 rows inside the texture, so both margins are added
            // before the pattern is wrapped.
            ASSERT_EQ(*texel, Wrapped(32 + x % g.period_x, 16 + row, seed, g)) << x << ", " << y;
        }
}

TEST(TextureFrames, WrapCopyRepeatsAtLengthAndHeight) {
    const TEXTURE_GEOMETRY g = TextureGeometryOf(100, 100);
    // The page is exactly as tall as a texture; one row less and the atlas would refuse the
    // frames. Its pitch is in bytes, so 2048 makes 1024 columns, enough for the packed frames side
    // by side.
    TextureAtlas atlas(g.texture_height, 2048);
    TextureAnimation animation;
    MakeFrames(animation, g);
    animation.BuildFrameRects(atlas, g, true);
    // Kept: every surface stays; only the first and the last frame are packed.
    ASSERT_EQ(animation.frames.size(), 3u);
    ASSERT_EQ(animation.places.size(), 3u);
    EXPECT_NE(animation.places[0].first, nullptr);
    EXPECT_EQ(animation.places[1].first, nullptr);
    EXPECT_NE(animation.places[2].first, nullptr);
    for (int y = 0; y < g.texture_height; ++y)
        for (int x = 0; x < g.texture_width; ++x) {
            ASSERT_EQ(PixelOf(*animation.frames[0], x, y), Wrapped(x, y, 0, g)) << x << ", " << y;
            // The middle frame was not packed, so its surface keeps the plain pattern with no
            // repeat at column or row 100.
            ASSERT_EQ(PixelOf(*animation.frames[1], x, y), Pattern(x, y, 1));  // not packed
        }
    EXPECT_EQ(animation.places[0].first_width, g.texture_width - 128);
    ExpectTexels(animation.places[2], 2, g);
    // L = H = 100 with periods of 96: a y on a period's multiple reads row H - 9.
    EXPECT_EQ(GetAnimatedTexel(0, animation.places[0], 96, g),
              GetAnimatedTexel(0, animation.places[0], 91, g));
}

TEST(TextureFrames, PackedFramesReadAcrossTheCut) {
    const TEXTURE_GEOMETRY g = TextureGeometryOf(96, 96);
    // The pitch of 896 bytes gives 448 columns. The first frame takes 256 of them and leaves 192
    // for the second.
    TextureAtlas atlas(g.texture_height, 2 * 448);  // the second frame is cut after 192 columns
    TextureAnimation animation;
    MakeFrames(animation, g);
    // Without the keep flag all three frames are packed, the middle one too, and their surfaces
    // are given up; from here on the texels exist only in the atlas.
    animation.BuildFrameRects(atlas, g, false);
    EXPECT_TRUE(animation.frames.empty());
    ASSERT_EQ(animation.places.size(), 3u);
    EXPECT_EQ(animation.places[0].second, nullptr);
    ASSERT_NE(animation.places[1].second, nullptr);
    EXPECT_EQ(animation.places[1].first_width, 48);
    // The remainder of the second frame takes 256 - 48 = 208 columns of the second page. The 240
    // left there are too few for the whole third frame, so a third page is needed.
    EXPECT_EQ(atlas.GetPageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectTexels(animation.places[i], i, g);
    }
}

TEST(TextureFrames, FramesTheAtlasCannotTakeGetNoPlace) {
    const TEXTURE_GEOMETRY g = TextureGeometryOf(100, 100);
    // Pages one row shorter than the texture make the atlas turn down each frame without opening a
    // page.
    TextureAtlas atlas(g.texture_height - 1, 2048);
    TextureAnimation animation;
    MakeFrames(animation, g);
    // The list holds plain pointers that it owns, so a surface has to be deleted before its slot
    // is overwritten.
    delete animation.frames[1];
    animation.frames[1] = nullptr;  // a slot without a surface is passed over
    animation.BuildFrameRects(atlas, g, false);
    // A place exists for each slot, packed or not, which keeps the indices of places and frames
    // equal. A place without a texel makes the lookup answer null.
    ASSERT_EQ(animation.places.size(), 3u);
    for (const ATLAS_PLACE& place : animation.places) {
        EXPECT_EQ(place.first, nullptr);
        EXPECT_EQ(GetAnimatedTexel(5, place, 5, g), nullptr);
    }
    EXPECT_EQ(atlas.GetPageCount(), 0);

    // A frame smaller than the texture would be read past its end.
    TextureAtlas room(g.texture_height, 2048);
    TextureAnimation small;
    MakeFrames(small, g);
    delete small.frames[1];
    // One column short is enough for this frame to be left out, and its neighbours are packed all
    // the same.
    small.frames[1] = PatternFrame(g.texture_width - 1, g.texture_height, 1);
    small.BuildFrameRects(room, g, false);
    EXPECT_NE(small.places[0].first, nullptr);
    EXPECT_EQ(small.places[1].first, nullptr);
    EXPECT_NE(small.places[2].first, nullptr);
}

}  // namespace
