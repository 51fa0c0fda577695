// The fast forms against the plain ones on random scenes: sprites in all three forms (whole,
// mirrored, cut by the window and the target, now and then with damaged data), random modes,
// shade tables, textures, masks and depth. Both must leave the same target and depth buffer
// and answer the same, and neither may touch anything outside the clip window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"
#include "tests/engine/raster/raster_test_support.h"

namespace {

using namespace kl::raster_test;

constexpr int kWidth = 192;
constexpr int kHeight = 32;

struct Scene {
    explicit Scene(std::mt19937& rng) : rng_(rng) {}

    int Random(int n) { return static_cast<int>(rng_() % uint32_t(n)); }
    int Range(int lo, int hi) { return lo + Random(hi - lo + 1); }
    bool Chance(int percent) { return Random(100) < percent; }
    uint16_t Colour() { return static_cast<uint16_t>(rng_() & 0x7FFF); }

    std::vector<uint16_t> ShadeTable() {
        std::vector<uint16_t> table(kShadeTableSize);
        const int shift = Range(0, 3);
        const int add = Range(0, 0x7FFF);
        for (int c = 0; c < kShadeTableSize; ++c)
            table[c] = static_cast<uint16_t>(((c >> shift) + add) & 0x7FFF);
        return table;
    }

    std::mt19937& rng_;
};

// A table scaling each channel by numerator / denominator, truncated, in 5:6:5 or 5:5:5.
std::vector<uint16_t> ChannelTable(int numerator, int denominator, bool wide_green) {
    std::vector<uint16_t> table(kShadeTableSize);
    const auto scale = [&](int channel) { return channel * numerator / denominator; };
    for (int c = 0; c < kShadeTableSize; ++c)
        table[c] = static_cast<uint16_t>(
            wide_green ? scale(c >> 11 & 0x1F) << 11 | scale(c >> 5 & 0x3F) << 5 | scale(c & 0x1F)
                       : scale(c >> 10 & 0x1F) << 10 | scale(c >> 5 & 0x1F) << 5 | scale(c & 0x1F));
    return table;
}

// Shade tables made once: they are large. channel_scales: tables that scale each channel, as the
// game makes them (percentages in either layout, eighths, the identity), and a few that are
// nearly such tables but for one entry or a channel's rounding.
struct Tables {
    explicit Tables(Scene& scene, bool channel_scales = false) {
        if (!channel_scales) {
            for (int i = 0; i < 10; ++i) tables.push_back(scene.ShadeTable());
            return;
        }
        const bool wide = scene.Chance(50);
        tables = {ChannelTable(70, 100, wide), ChannelTable(100, 100, wide), ChannelTable(3, 8, wide),
                  ChannelTable(37, 100, wide), ChannelTable(1, 8, wide), ChannelTable(99, 100, wide),
                  ChannelTable(0, 100, wide), ChannelTable(55, 100, wide)};
        std::vector<uint16_t> off = ChannelTable(50, 100, wide);
        off[size_t(scene.Range(1, kShadeTableSize - 1))] ^= 1;
        tables.push_back(off);
        std::vector<uint16_t> rounded = ChannelTable(50, 100, wide);
        for (int c = 0; c < kShadeTableSize; ++c)
            rounded[size_t(c)] = static_cast<uint16_t>(rounded[size_t(c)] | (((c & 0x1F) * 50 + 99) / 100 - (c & 0x1F) * 50 / 100));
        tables.push_back(rounded);
    }
    std::vector<std::vector<uint16_t>> tables;
};

IMAGE RandomShape(Scene& scene, int width, int height) {
    IMAGE image;
    image.width = width;
    image.height = height;
    const int holes = scene.Range(0, 60);
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(scene.Chance(holes) ? kEmpty
                                                   : static_cast<uint16_t>(scene.Range(0, 255)));
    // Now and then long opaque rows, for runs at the 255-pixel limit.
    if (scene.Chance(30)) {
        const int y = scene.Random(height);
        for (int x = 0; x < width; ++x)
            image.pixels[size_t(y) * width + x] = static_cast<uint16_t>(1 + x % 200);
    }
    return image;
}

void Damage(Scene& scene, std::vector<uint8_t>& data) {
    if (data.empty()) return;
    if (scene.Chance(50)) data.resize(scene.Random(int(data.size())));
    const int flips = scene.Range(1, 6);
    for (int i = 0; i < flips && !data.empty(); ++i)
        data[scene.Random(int(data.size()))] = static_cast<uint8_t>(scene.rng_());
}

// A scene drawn twice, once by each form, into copies of the same target and depth buffer.
struct TWO_DRAWS {
    Canvas canvas[2] = {Canvas(kWidth, kHeight, 6), Canvas(kWidth, kHeight, 6)};
    std::vector<uint16_t> depth[2];
    int answer[2] = {};
};

// object_runs: pixel runs in the modes the landscape draws its objects with (plain or shaded,
// writing depth), beside the hit test.
void DrawBothForms(uint32_t seed, bool object_runs, bool channel_scales = false) {
    std::mt19937 rng(seed);
    Scene scene(rng);
    Tables tables(scene, channel_scales);
    const int sprite_modes[] = {0x000, 0x010, 0x020, 0x030, 0x040, 0x050, 0x060, 0x070, 0x0F0,
                                0x100, 0x110, 0x120, 0x130, 0x140, 0x150, 0x160, 0x170, 0x200};
    int hits = 0;
    int drawn = 0;
    TWO_DRAWS run;
    for (int trial = 0; trial < 1500; ++trial) {
        ResetRasterState();
        run.canvas[0].Select();
        // Background, depth buffer (sometimes narrower than the target), palettes.
        const int depth_pitch = scene.Chance(80) ? run.canvas[0].pitch() : 2 * scene.Range(1, 200);
        uint32_t noise = static_cast<uint32_t>(rng()) | 1;  // cheaper than the engine per pixel
        const auto next_noise = [&noise] {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            return noise;
        };
        std::vector<uint16_t> depth_start(size_t(depth_pitch / 2) * kHeight);
        for (auto& d : depth_start) d = static_cast<uint16_t>(next_noise() % 25);
        std::vector<uint16_t> start_pixels(size_t(kWidth) * kHeight);
        for (auto& c : start_pixels) c = static_cast<uint16_t>(next_noise() & 0x7FFF);
        run.canvas[0].Fill(start_pixels);
        run.canvas[1].Fill(start_pixels);
        run.depth[0] = run.depth[1] = depth_start;

        std::vector<std::vector<uint16_t>> palette_colours(4);
        uint16_t* palettes[4] = {};
        uint16_t sizes[4] = {};
        for (int i = 0; i < 4; ++i) {
            sizes[i] = static_cast<uint16_t>(scene.Chance(70) ? 256 : scene.Range(0, 255));
            palette_colours[i].resize(sizes[i] + 1);
            for (auto& c : palette_colours[i]) c = scene.Colour();
            if (!scene.Chance(15)) palettes[i] = palette_colours[i].data();
        }
        CSetPalitra(palettes, sizes, 4);
        SHADE_TABLE list[kGradationRows * kGradationColumns] = {};
        for (int i = 0; i < kGradationColumns; ++i)
            if (!scene.Chance(20)) list[i] = tables.tables[scene.Random(10)].data();
        CSetGradations(list);
        CSetTransparents(scene.Chance(85) ? tables.tables[scene.Random(10)].data() : nullptr,
                         scene.Chance(85) ? tables.tables[scene.Random(10)].data() : nullptr);
        CSetColor(scene.Colour());

        // The sprite.
        const int width = scene.Chance(10) ? scene.Range(250, 300) : scene.Range(1, 40);
        const int height = scene.Range(1, 20);
        const IMAGE shape = RandomShape(scene, width, height);
        IMAGE colours = shape;
        for (auto& v : colours.pixels)
            if (v != kEmpty) v = static_cast<uint16_t>(scene.Colour() | 0x4000);
        const int form = object_runs ? 2 : scene.Random(3);  // codes, shape runs, pixel runs
        const bool mirror = scene.Chance(40);
        const int lift = scene.Range(-3, 5);
        const int pitch = run.canvas[0].pitch();
        // The target's pitch, a wider one, or one narrower than four widths (whose offsets
        // need the general split).
        const int run_pitch = scene.Chance(50)   ? pitch
                              : scene.Chance(60) ? 2 * (2 * width + scene.Range(1, 500))
                                                 : 2 * scene.Range(1, 2 * width);
        std::vector<uint8_t> bytes;
        if (form == 0) {
            kl::CODE_IMAGE codes;
            codes.width = width;
            codes.height = height;
            for (uint16_t v : shape.pixels) {
                codes.palette.push_back(
                    static_cast<int16_t>(v == kEmpty ? -1 : scene.Range(-1, 4)));
                codes.index.push_back(static_cast<uint8_t>(v));
            }
            bytes = kl::EncodePixelCodes(codes);
        } else {
            // Mostly the runs that match the placement; now and then the other ones.
            const bool mirrored_runs = scene.Chance(90) ? mirror : !mirror;
            bytes =
                EncodeRuns(form == 1 ? shape : colours, lift, run_pitch, form == 1, mirrored_runs);
        }
        if (scene.Chance(15)) Damage(scene, bytes);
        const ExactBytes data(bytes);
        SPRITE_GEOMETRY g = Geometry(width, height, scene.Range(-5, width + 5),
                                     scene.Range(-5, height + 5), lift, data,
                                     form == 0   ? kFormCodes
                                     : form == 1 ? kFormShapeRuns
                                                 : kFormPixelRuns,
                                     run_pitch);
        g.palette_base = scene.Range(-1, 1);

        // Texture and mask covering exactly the image; sometimes missing or misaligned.
        const int texture_pitch = 2 * (width + scene.Range(0, 3));
        std::vector<uint16_t> texture(size_t(texture_pitch / 2) * height);
        std::vector<uint16_t> mask(texture.size());
        for (auto& t : texture) t = scene.Colour();
        for (auto& m : mask)
            m = scene.Chance(10) ? kEmpty : static_cast<uint16_t>(scene.Range(0, 9));
        const uint16_t texturing =
            scene.Chance(50) ? texture[scene.Random(int(texture.size()))] : kEmpty;
        for (auto& t : texture)
            if (scene.Chance(10)) t = texturing;
        CSetTexturingColor(texturing);
        const void* a = texture.data();
        int b = texture_pitch;
        if (scene.Chance(10)) a = nullptr;
        if (scene.Chance(3)) b += 1;

        // Window (the target, more than it, or a part), placement near it, hit point, mode.
        if (scene.Chance(20)) {
            CSetWindow(-5, -5, kWidth + 10, kHeight + 10);
        } else if (!scene.Chance(20)) {
            CSetWindow(scene.Range(-20, kWidth - 20), scene.Range(-10, kHeight - 5),
                       scene.Range(0, kWidth), scene.Range(0, kHeight + 10));
        }
        const RASTER_STATE& s = GetRasterState();
        const int left = scene.Range(s.clip_x - width, s.clip_x + s.clip_width);
        const int top = scene.Range(s.clip_y - height, s.clip_y + s.clip_height);
        const int x = mirror ? left + width - g.anchor_x : left + g.anchor_x;
        const int y = top + g.anchor_y + lift;
        const int clip[4] = {s.clip_x, s.clip_y, s.clip_width, s.clip_height};
        const int key = scene.Chance(50) ? 0 : scene.Range(1, 23);
        int mode = 0;
        if (form == 0) {
            mode = sprite_modes[scene.Random(int(std::size(sprite_modes)))] | (mirror ? 1 : 0);
            if (scene.Chance(30)) mode |= 8;
        } else {
            mode = scene.Chance(15) ? 52 : object_runs ? scene.Range(40, 47) : scene.Range(0, 70);
        }
        const intptr_t texture_key =
            mode >= 24 && mode <= 39 ? reinterpret_cast<intptr_t>(mask.data()) : intptr_t(key);
        IfOnWindow(mirror ? 1 : 0, &g, x, y, nullptr, 0);
        int begin[2];
        GetBeginWindow(begin);
        const int hit_x = begin[0] + scene.Range(-2, width + 1);
        const int hit_y = begin[1] + scene.Range(-2, height + 1);
        CSetIfKrd(hit_x, hit_y);
        // Often the depth the hit test asks for.
        if (hit_x >= 0 && hit_x < depth_pitch / 2 && hit_y >= 0 && hit_y < kHeight &&
            scene.Chance(50)) {
            run.depth[0][size_t(hit_y) * (depth_pitch / 2) + hit_x] =
                static_cast<uint16_t>(key + 1);
            run.depth[1] = run.depth[0];
            depth_start = run.depth[0];
        }

        for (int f = 0; f < 2; ++f) {
            CSetVideoAdr(run.canvas[f].Target());
            CSetZ(run.depth[f].data());
            CSetWidthZ(depth_pitch);
            run.answer[f] = form == 0 ? kForms[f].sprite(mode, key)
                                      : kForms[f].texture(mode, a, b, texture_key);
        }
        const std::string what = "trial " + std::to_string(trial) + " form " +
                                 std::to_string(form) + " mode " + std::to_string(mode);
        ASSERT_EQ(run.answer[0], run.answer[1]) << what;
        ASSERT_TRUE(run.canvas[0].SameAs(run.canvas[1])) << what;
        ASSERT_EQ(run.depth[0], run.depth[1]) << what;
        ASSERT_TRUE(run.canvas[0].GuardsIntact()) << what;
        hits += run.answer[0] & 1;
        // Nothing changed outside the clip window.
        const auto inside = [&](int px, int py) {
            return px >= clip[0] && px < clip[0] + clip[2] && py >= clip[1] &&
                   py < clip[1] + clip[3];
        };
        const auto after = run.canvas[0].Pixels();
        int escaped = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const size_t i = size_t(py) * kWidth + px;
                drawn += after[i] != start_pixels[i];
                escaped += after[i] != start_pixels[i] && !inside(px, py);
            }
        for (size_t i = 0; i < depth_start.size(); ++i) {
            const int columns = depth_pitch / 2;
            escaped +=
                run.depth[0][i] != depth_start[i] && !inside(int(i) % columns, int(i) / columns);
        }
        ASSERT_EQ(escaped, 0) << what;
    }
    // The scenes did draw and hit something.
    EXPECT_GT(hits, 10);
    EXPECT_GT(drawn, 20000);
}

TEST(RasterAgreementTest, FastAndPlainFormsDrawTheSame) { DrawBothForms(20240611, false); }

TEST(RasterAgreementTest, ObjectRunsDrawTheSame) { DrawBothForms(20240612, true); }

// Shade tables that scale the channels are computed instead of looked up: the same pixels.
TEST(RasterAgreementTest, ObjectRunsWithChannelScalesDrawTheSame) { DrawBothForms(20240613, true, true); }

// Offsets at the edges of the steps the fast walk tells apart without a division: the same
// row or the next, two widths either side, for pitches just above four widths and beyond.
TEST(RasterAgreementTest, StepEdgesAgree) {
    for (int width : {1, 2, 5, 16}) {
        for (int run_pitch : {4 * width, 4 * width + 1, 4 * width + 2, 4 * width + 4, 200}) {
            std::vector<int32_t> offsets;
            for (int base : {0, run_pitch})
                for (int edge : {-2 * width, 2 * width})
                    for (int d = -2; d <= 2; ++d) offsets.push_back(base + edge + d);
            for (int shape = 0; shape < 2; ++shape) {
                for (size_t first = 0; first < offsets.size(); ++first) {
                    std::vector<uint8_t> bytes;
                    // A start inside the image, then every edge offset in turn.
                    for (size_t i = 0; i < offsets.size(); ++i) {
                        const int n = 1 + int(i % 3);
                        bytes.push_back(static_cast<uint8_t>(n));
                        PutI32(bytes,
                               i == 0 ? 2 * run_pitch : offsets[(first + i) % offsets.size()]);
                        if (!shape)
                            for (int k = 0; k < 2 * n; ++k)
                                bytes.push_back(static_cast<uint8_t>(i * 7 + k));
                    }
                    bytes.push_back(0);
                    const ExactBytes data(bytes);
                    Canvas canvas[2] = {Canvas(48, 40, 0, 0x1111), Canvas(48, 40, 0, 0x1111)};
                    for (int f = 0; f < 2; ++f) {
                        ResetRasterState();
                        canvas[f].Select();
                        CSetColor(0x2222);
                        SPRITE_GEOMETRY g =
                            Geometry(width, 30, 0, 0, 0, data,
                                     shape ? kFormShapeRuns : kFormPixelRuns, run_pitch);
                        IfOnWindow(0, &g, 20, 2, nullptr, 0);
                        kForms[f].texture(56, nullptr, 0, 0);
                    }
                    ASSERT_TRUE(canvas[0].SameAs(canvas[1]))
                        << "width " << width << " pitch " << run_pitch << " first " << first;
                }
            }
        }
    }
}

TEST(RasterAgreementTest, FastOffsetSplitMatchesTheRule) {
    std::mt19937 rng(5);
    const int32_t edges[] = {0,
                             1,
                             -1,
                             2,
                             -2,
                             std::numeric_limits<int32_t>::max(),
                             std::numeric_limits<int32_t>::min(),
                             4096,
                             -4096,
                             4095,
                             -4097};
    for (int trial = 0; trial < 150000; ++trial) {
        const int32_t pitch = trial % 7 == 0 ? int32_t(1 + rng() % 4) : int32_t(1 + rng() % 5000);
        const int32_t width = int32_t(rng() % 700);
        int32_t offset = static_cast<int32_t>(rng());
        if (trial % 3 == 0) offset = int32_t(rng() % (6 * pitch + 1)) - 3 * pitch;
        if (trial % 11 == 0) offset = edges[rng() % std::size(edges)];
        const kl::RUN_STEP want = kl::SplitRunOffset(offset, pitch, width);
        const kl::raster_detail::STEP64 got =
            kl::raster_detail::SplitRunOffsetFast(offset, pitch, width);
        ASSERT_EQ(got.rows, want.rows) << offset << " " << pitch << " " << width;
        ASSERT_EQ(got.columns, want.columns) << offset << " " << pitch << " " << width;
    }
}

}  // namespace

// The same few shapes drawn again and again, as the ground is, so that what the fast form keeps
// of a shape is used: placed inside the window and across each of its edges, mirrored or not,
// with textures holding the texturing colour or not; now and then a shape's bytes are changed
// in place, its size cut, or the target or texture pitch changed, and the next draw must see it.
TEST(RasterAgreementTest, ShapesDrawnAgainAgree) {
    std::mt19937 rng(7031);
    Scene scene(rng);
    ResetRasterState();
    Canvas canvas[2][2] = {{Canvas(kWidth, kHeight, 0), Canvas(kWidth, kHeight, 0)},
                           {Canvas(kWidth, kHeight, 10), Canvas(kWidth, kHeight, 10)}};
    const int pitch0 = canvas[0][0].pitch();
    struct SHAPE {
        int width, height;
        std::vector<uint8_t> bytes;  // as encoded; `data` holds a copy of exactly its size
        std::unique_ptr<uint8_t[]> data;
    };
    const auto diamond = [] {
        IMAGE image{32, 16, std::vector<uint16_t>(32 * 16, kEmpty)};
        for (int y = 0; y < 16; ++y) {
            const int half = y < 8 ? 2 * (y + 1) : 2 * (16 - y);
            for (int x = 16 - half; x < 16 + half; ++x) image.pixels[size_t(y) * 32 + x] = 1;
        }
        return image;
    };
    std::vector<IMAGE> images = {diamond(), RandomShape(scene, 20, 6), RandomShape(scene, 40, 12),
                                 RandomShape(scene, 3, 2)};
    images.push_back(IMAGE{300, 1, std::vector<uint16_t>(300, 1)});  // a run at the 255 limit
    std::vector<SHAPE> shapes;
    for (const IMAGE& image : images) {
        SHAPE s{image.width, image.height, EncodeRuns(image, 0, pitch0, true), nullptr};
        s.data.reset(new uint8_t[s.bytes.size()]);
        std::memcpy(s.data.get(), s.bytes.data(), s.bytes.size());
        shapes.push_back(std::move(s));
    }
    // The end of the diamond's runs at a 0 byte with spare bytes after it.
    shapes[0].bytes.insert(shapes[0].bytes.end(), {0, 0, 0, 0, 7, 7});
    shapes[0].data.reset(new uint8_t[shapes[0].bytes.size()]);
    std::memcpy(shapes[0].data.get(), shapes[0].bytes.data(), shapes[0].bytes.size());

    const int texture_pitch = 2 * 310;
    std::vector<uint16_t> texture(size_t(texture_pitch / 2) * 16);
    int kept_cut = 0;
    for (int draw = 0; draw < 4000; ++draw) {
        const size_t which = size_t(scene.Random(int(shapes.size())));
        SHAPE& shape = shapes[which];
        const size_t size = shape.bytes.size();
        // Changes under the same address.
        if (scene.Chance(3)) {
            shape.data[size_t(scene.Random(int(size)))] = static_cast<uint8_t>(rng());
        } else if (scene.Chance(3)) {
            std::memcpy(shape.data.get(), shape.bytes.data(), size);
        }
        const uint32_t data_size = scene.Chance(4) ? uint32_t(scene.Random(int(size))) : uint32_t(size);
        kept_cut += data_size != size;
        const int target = scene.Chance(10) ? 1 : 0;
        const int pitch = canvas[target][0].pitch();
        const int run_pitch = scene.Chance(90) ? pitch0 : pitch;
        const ExactBytes unused({});
        SPRITE_GEOMETRY g = Geometry(shape.width, shape.height, 0, 0, 0, unused, kFormShapeRuns,
                                     run_pitch);
        g.pixels = shape.data.get();
        g.data_size = data_size;

        const bool keyed = scene.Chance(30);
        const uint16_t texturing = keyed ? scene.Colour() : kEmpty;
        for (auto& t : texture) {
            t = scene.Colour();
            if (t == kEmpty || (keyed && scene.Chance(10))) t = texturing;
        }
        CSetTexturingColor(texturing);
        const int b = scene.Chance(5) ? texture_pitch - 2 * scene.Range(0, 5) : texture_pitch;

        // Mostly inside the window, often across one of its edges.
        if (scene.Chance(70))
            CSetWindow(0, 0, kWidth, kHeight);
        else
            CSetWindow(scene.Range(0, 20), scene.Range(0, 6), scene.Range(kWidth - 40, kWidth),
                       scene.Range(kHeight - 10, kHeight));
        const RASTER_STATE& s = GetRasterState();
        const int left = scene.Chance(60)
                             ? scene.Range(s.clip_x, s.clip_x + s.clip_width - shape.width)
                             : scene.Range(s.clip_x - shape.width, s.clip_x + s.clip_width);
        const int top = scene.Chance(60)
                            ? scene.Range(s.clip_y, s.clip_y + s.clip_height - shape.height)
                            : scene.Range(s.clip_y - shape.height, s.clip_y + s.clip_height);
        const bool mirror = scene.Chance(20);
        const int x = mirror ? left + shape.width : left;
        const int modes[] = {16, 8, 21, 23, 56, 0, 40, 52};
        const int mode = scene.Chance(80) ? 16 : modes[scene.Random(int(std::size(modes)))];
        int answer[2] = {};
        for (int f = 0; f < 2; ++f) {
            CSetVideoAdr(canvas[target][f].Target());
            CSetWidthHeight(pitch, kHeight);
            IfOnWindow(mirror ? 1 : 0, &g, x, top, nullptr, 0);
            CSetIfKrd(left + 2, top + 1);
            answer[f] = kForms[f].texture(mode, texture.data(), b, 0);
        }
        const std::string what = "draw " + std::to_string(draw) + " shape " +
                                 std::to_string(which) + " mode " + std::to_string(mode);
        ASSERT_EQ(answer[0], answer[1]) << what;
        ASSERT_TRUE(canvas[target][0].SameAs(canvas[target][1])) << what;
        ASSERT_TRUE(canvas[target][0].GuardsIntact()) << what;
    }
    EXPECT_GT(kept_cut, 20);
}

// Masked textures on shapes drawn again and again, as fog edges are: mask pixels within the
// shade columns and beyond them, missing shade tables, texels of the texturing colour, a mask
// that cannot be read, placements inside the window and across its edges. in_stretches: the
// mask pixels come in stretches of shaded and unshaded ones, as on real fog edges, so that
// whole groups of texels go unshaded. every_table: no shade table is missing, as in play.
// held: within a shaded stretch each mask value is held for up to that many pixels.
namespace {

void DrawMaskedShapesAgain(uint32_t seed, bool in_stretches, bool every_table = false, int held = 1,
                           bool channel_scales = false) {
    std::mt19937 rng(seed);
    Scene scene(rng);
    Tables tables(scene, channel_scales);
    ResetRasterState();
    Canvas canvas[2] = {Canvas(kWidth, kHeight, 0), Canvas(kWidth, kHeight, 0)};
    const int pitch = canvas[0].pitch();
    IMAGE diamond{32, 16, std::vector<uint16_t>(32 * 16, kEmpty)};
    for (int y = 1; y < 16; ++y) {
        const int dy = y < 8 ? 8 - y : y - 8;
        for (int x = 2 * dy; x <= 31 - 2 * dy; ++x) diamond.pixels[size_t(y) * 32 + x] = 1;
    }
    const IMAGE images[] = {diamond, RandomShape(scene, 40, 12), RandomShape(scene, 5, 3)};
    std::vector<std::vector<uint8_t>> shapes;
    for (const IMAGE& image : images) shapes.push_back(EncodeRuns(image, 0, pitch, true));

    const int texture_pitch = 2 * 48;
    std::vector<uint16_t> texture(size_t(texture_pitch / 2) * 16);
    std::vector<uint16_t> mask(texture.size() + 1);  // + 1: a misaligned mask stays inside
    int shaded = 0;
    for (int draw = 0; draw < 1500; ++draw) {
        const size_t which = size_t(scene.Random(int(std::size(images))));
        const IMAGE& image = images[which];
        const ExactBytes unused({});
        SPRITE_GEOMETRY g =
            Geometry(image.width, image.height, 0, 0, 0, unused, kFormShapeRuns, pitch);
        g.pixels = shapes[which].data();
        g.data_size = uint32_t(shapes[which].size());

        SHADE_TABLE list[kGradationRows * kGradationColumns] = {};
        for (int i = 0; i < kGradationColumns; ++i)
            if (every_table || !scene.Chance(15))
                list[i] = tables.tables[size_t(scene.Random(int(tables.tables.size()) - (channel_scales && scene.Chance(80) ? 2 : 0)))].data();
        CSetGradations(list);
        const uint16_t texturing = scene.Chance(50) ? scene.Colour() : kEmpty;
        for (auto& t : texture) t = scene.Chance(8) ? texturing : scene.Colour() | (scene.Chance(5) ? 0x8000 : 0);
        if (in_stretches) {
            size_t at = 0;
            while (at < mask.size()) {
                const bool shade = scene.Chance(50);
                const size_t end = std::min(mask.size(), at + size_t(scene.Range(1, 40)));
                uint16_t value = 0;
                int left = 0;
                for (; at < end; ++at) {
                    if (left-- <= 0) {
                        value = static_cast<uint16_t>(shade ? scene.Range(0, 7) : scene.Range(8, 0xFFFF));
                        left = held > 1 ? scene.Range(1, held) - 1 : 0;
                    }
                    mask[at] = value;
                    shaded += shade;
                }
            }
        } else {
            for (auto& m : mask) {
                m = static_cast<uint16_t>(scene.Chance(10) ? scene.Range(8, 0xFFFF) : scene.Range(0, 7));
                shaded += m < 8;
            }
        }
        CSetTexturingColor(texturing);
        const auto* mask_at = reinterpret_cast<const uint8_t*>(mask.data()) + (scene.Chance(5) ? 1 : 0);

        if (scene.Chance(70))
            CSetWindow(0, 0, kWidth, kHeight);
        else
            CSetWindow(scene.Range(0, 20), scene.Range(0, 6), scene.Range(kWidth - 40, kWidth),
                       scene.Range(kHeight - 10, kHeight));
        const RASTER_STATE& s = GetRasterState();
        const int left = scene.Range(s.clip_x - image.width, s.clip_x + s.clip_width);
        const int top = scene.Range(s.clip_y - image.height, s.clip_y + s.clip_height);
        const int mode = scene.Chance(50) ? 24 : scene.Range(24, 39);
        for (int f = 0; f < 2; ++f) {
            CSetVideoAdr(canvas[f].Target());
            IfOnWindow(0, &g, left, top, nullptr, 0);
            kForms[f].texture(mode, texture.data(), texture_pitch, reinterpret_cast<intptr_t>(mask_at));
        }
        const std::string what = "draw " + std::to_string(draw) + " shape " + std::to_string(which);
        ASSERT_TRUE(canvas[0].SameAs(canvas[1])) << what;
        ASSERT_TRUE(canvas[0].GuardsIntact()) << what;
    }
    EXPECT_GT(shaded, 1000);
}

}  // namespace

TEST(RasterAgreementTest, MaskedShapesDrawnAgainAgree) { DrawMaskedShapesAgain(4409, false); }

TEST(RasterAgreementTest, MaskedShapesWithMaskStretchesAgree) { DrawMaskedShapesAgain(4410, true); }

TEST(RasterAgreementTest, MaskedShapesWithEveryShadeTableAgree) {
    DrawMaskedShapesAgain(4411, false, true);
    DrawMaskedShapesAgain(4412, true, true);
}

// Mask values held over several pixels, as on fog edges, so that groups of texels take one
// shade table for each half.
TEST(RasterAgreementTest, MaskedShapesWithHeldMaskValuesAgree) {
    DrawMaskedShapesAgain(4413, true, true, 4);
    DrawMaskedShapesAgain(4414, true, true, 9);
    DrawMaskedShapesAgain(4415, true, false, 6);
}

// Fog edges whose shade tables scale the channels, mostly all of them, sometimes with one that
// does not quite.
TEST(RasterAgreementTest, MaskedShapesWithChannelScalesAgree) {
    DrawMaskedShapesAgain(4416, true, true, 4, true);
    DrawMaskedShapesAgain(4417, false, true, 1, true);
    DrawMaskedShapesAgain(4418, true, false, 6, true);
}

// A table made again in place under the same address (another colour layout, another
// percentage) is not drawn with the scale found for what it held before.
TEST(RasterAgreementTest, TableMadeAgainInPlaceIsScaledAnew) {
    Canvas canvas[2] = {Canvas(kWidth, kHeight, 0), Canvas(kWidth, kHeight, 0)};
    ResetRasterState();
    canvas[0].Select();
    IMAGE diamond{32, 16, std::vector<uint16_t>(32 * 16, kEmpty)};
    for (int y = 1; y < 16; ++y) {
        const int dy = y < 8 ? 8 - y : y - 8;
        for (int x = 2 * dy; x <= 31 - 2 * dy; ++x) diamond.pixels[size_t(y) * 32 + x] = 1;
    }
    const std::vector<uint8_t> runs = EncodeRuns(diamond, 0, canvas[0].pitch(), true);
    const ExactBytes unused({});
    SPRITE_GEOMETRY g = Geometry(32, 16, 0, 0, 0, unused, kFormShapeRuns, canvas[0].pitch());
    g.pixels = runs.data();
    g.data_size = uint32_t(runs.size());
    const int texture_pitch = 2 * 32;
    std::vector<uint16_t> texture(32 * 16), mask(32 * 16);
    for (size_t i = 0; i < texture.size(); ++i) {
        texture[i] = static_cast<uint16_t>((i * 2654435761u >> 7) & 0x7FFF);
        mask[i] = static_cast<uint16_t>(i % 9);
    }
    const std::vector<uint16_t> layouts[] = {ChannelTable(60, 100, true), ChannelTable(60, 100, false),
                                             ChannelTable(25, 100, false)};
    std::vector<uint16_t> tables[kGradationColumns];
    for (auto& t : tables) t = layouts[0];
    SHADE_TABLE list[kGradationRows * kGradationColumns] = {};
    for (int i = 0; i < kGradationColumns; ++i) list[i] = tables[i].data();
    CSetGradations(list);
    CSetTexturingColor(kEmpty);
    for (const auto& layout : layouts) {
        for (auto& t : tables) std::copy(layout.begin(), layout.end(), t.begin());
        for (int f = 0; f < 2; ++f) {
            CSetVideoAdr(canvas[f].Target());
            IfOnWindow(0, &g, 40, 8, nullptr, 0);
            kForms[f].texture(24, texture.data(), texture_pitch, reinterpret_cast<intptr_t>(mask.data()));
        }
        ASSERT_NE(canvas[0].At(56, 16), 0x1111);
        ASSERT_TRUE(canvas[0].SameAs(canvas[1]));
    }
}

// Batches of tiles against the placement and the plain form tile by tile: diamonds and other
// shapes (now and then changed under the same address), black, plain and masked tiles with their
// own texturing colours, overlapping one another, inside the window and across its edges, with
// a texture or mask that cannot be read now and then.
TEST(RasterAgreementTest, TileBatchesDrawAsTheirTilesOneByOne) {
    std::mt19937 rng(90817);
    Scene scene(rng);
    Tables tables(scene);
    ResetRasterState();
    Canvas canvas[2] = {Canvas(kWidth, kHeight, 4), Canvas(kWidth, kHeight, 4)};
    const int pitch = canvas[0].pitch();
    IMAGE diamond{32, 16, std::vector<uint16_t>(32 * 16, kEmpty)};
    for (int y = 1; y < 16; ++y) {
        const int dy = y < 8 ? 8 - y : y - 8;
        for (int x = 2 * dy; x <= 31 - 2 * dy; ++x) diamond.pixels[size_t(y) * 32 + x] = 1;
    }
    const IMAGE images[] = {diamond, RandomShape(scene, 40, 12), RandomShape(scene, 5, 3),
                            IMAGE{300, 1, std::vector<uint16_t>(300, 1)}};
    struct SHAPE {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> data;  // what the sprite holds now
        SPRITE_GEOMETRY geometry;
    };
    std::vector<SHAPE> shapes;
    for (const IMAGE& image : images) {
        SHAPE s;
        s.bytes = EncodeRuns(image, 0, pitch, true);
        s.data = s.bytes;
        const ExactBytes unused({});
        s.geometry = Geometry(image.width, image.height, 0, 0, 0, unused, kFormShapeRuns, pitch);
        shapes.push_back(std::move(s));
    }
    shapes[1].geometry.anchor_x = 3;
    shapes[1].geometry.anchor_y = 5;
    shapes[1].geometry.lift = 2;

    const int texture_pitch = 2 * 320;
    std::vector<uint16_t> texture(size_t(texture_pitch / 2) * (kHeight + 2));
    std::vector<uint16_t> mask(texture.size() + 1);
    int fast_tiles = 0;
    for (int batch = 0; batch < 300; ++batch) {
        for (SHAPE& s : shapes) {
            if (scene.Chance(5)) {
                s.data[size_t(scene.Random(int(s.data.size())))] = static_cast<uint8_t>(rng());
            } else if (scene.Chance(10)) {
                s.data = s.bytes;
            }
            s.geometry.pixels = s.data.data();
            s.geometry.data_size = uint32_t(s.data.size());
        }
        SHADE_TABLE list[kGradationRows * kGradationColumns] = {};
        for (int i = 0; i < kGradationColumns; ++i)
            if (!scene.Chance(10)) list[i] = tables.tables[scene.Random(10)].data();
        CSetGradations(list);
        const uint16_t texturing = scene.Chance(50) ? scene.Colour() : kEmpty;
        CSetTexturingColor(texturing);
        for (auto& t : texture) t = scene.Chance(6) ? texturing : scene.Colour();
        for (auto& m : mask) m = static_cast<uint16_t>(scene.Chance(30) ? scene.Range(8, 0xFFFF) : scene.Range(0, 7));
        if (scene.Chance(70))
            CSetWindow(0, 0, kWidth, kHeight);
        else
            CSetWindow(scene.Range(0, 20), scene.Range(0, 6), scene.Range(kWidth - 40, kWidth),
                       scene.Range(kHeight - 10, kHeight));
        const RASTER_STATE& s = GetRasterState();

        std::vector<LANDSCAPE_TILE> tiles(size_t(scene.Range(1, 40)));
        for (LANDSCAPE_TILE& t : tiles) {
            const size_t which = size_t(scene.Chance(70) ? 0 : scene.Random(int(shapes.size())));
            const SPRITE_GEOMETRY& g = shapes[which].geometry;
            t.geometry = scene.Chance(2) ? nullptr : &g;
            t.x = scene.Chance(80) ? scene.Range(s.clip_x, s.clip_x + s.clip_width - 32)
                                   : scene.Range(s.clip_x - 40, s.clip_x + s.clip_width + 8);
            t.y = scene.Chance(80) ? scene.Range(s.clip_y, s.clip_y + s.clip_height - 16)
                                   : scene.Range(s.clip_y - 20, s.clip_y + s.clip_height + 4);
            const int kind = scene.Random(10);
            const int at = scene.Range(0, 2 * 32);
            t.texels = kind == 0 ? nullptr
                                 : reinterpret_cast<const uint8_t*>(texture.data() + at) + (scene.Chance(3) ? 1 : 0);
            t.mask = kind < 5 ? nullptr
                              : reinterpret_cast<const uint8_t*>(mask.data() + at) + (scene.Chance(3) ? 1 : 0);
            t.skip = scene.Chance(20) ? 0x8000 : texturing;
        }
        const int b = scene.Chance(5) ? texture_pitch - 2 : texture_pitch;
        canvas[0].Select();
        AsmLandscapeTiles(tiles.data(), tiles.size(), b);
        const IF_ON_WINDOW_DATA placed = s.placement;
        const uint16_t colour_after = s.texturing_colour;
        canvas[1].Select();
        for (const LANDSCAPE_TILE& t : tiles) {
            if (t.geometry == nullptr) continue;
            if ((IfOnWindow(0, t.geometry, t.x, t.y, nullptr, 0) & 1) == 0) continue;
            fast_tiles += (s.placement.visible & 2) == 0;
            CSetTexturingColor(t.skip);
            const int mode = t.texels == nullptr ? 0 : t.mask == nullptr ? 16 : 24;
            kl::raster_reference::AsmLandscapeTexture(mode, t.texels, b, reinterpret_cast<intptr_t>(t.mask));
        }
        CSetTexturingColor(texturing);
        const std::string what = "batch " + std::to_string(batch);
        ASSERT_TRUE(canvas[0].SameAs(canvas[1])) << what;
        ASSERT_TRUE(canvas[0].GuardsIntact()) << what;
        ASSERT_EQ(colour_after, texturing) << what;
        ASSERT_EQ(placed.geometry, s.placement.geometry) << what;
        ASSERT_EQ(placed.origin_x, s.placement.origin_x) << what;
        ASSERT_EQ(placed.origin_y, s.placement.origin_y) << what;
        ASSERT_EQ(placed.visible, s.placement.visible) << what;
    }
    EXPECT_GT(fast_tiles, 3000);
}
