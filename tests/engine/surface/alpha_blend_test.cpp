// The alpha blend of blits in every instruction-set form against the plain float form it must
// match pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/surface/colour.h"
#include "engine/surface/surface16.h"

namespace {

// The blend in its plain form: both pixels to float channels through the table, a linear mix,
// each channel limited to 0..1, x 31 + 0.5 and truncated. Alpha 0 keeps the destination, 1
// copies the source as it is.
uint16_t ExactBlend(uint16_t below, uint16_t above, float t) {
    if (t == 0) return below;
    if (t == 1) return above;
    uint16_t result = 0;
    for (int shift : {10, 5, 0}) {
        const float b = FiveBitToFloat[below >> shift & 31];
        const float a = FiveBitToFloat[above >> shift & 31];
        const float mixed = (1 - t) * b + t * a;
        const float v = mixed > 1 ? 1.0f : mixed < 0 ? 0.0f : mixed;
        result = static_cast<uint16_t>(result | static_cast<uint16_t>(v * 31.0f + 0.5f) << shift);
    }
    return result;
}

// Alphas as the pictures give them (bytes / 255, the edges 0, 1, 254 and 255 often), any float
// in 0..1, and a few beyond it that the limit must catch.
float RandomAlpha(std::mt19937& random) {
    static const float kEdges[] = {0.0f, 1.0f / 255, 254.0f / 255, 1.0f,
                                   0.5f, -0.0f,       -0.25f,       1.25f};
    switch (random() % 4) {
    case 0: return kEdges[random() % std::size(kEdges)];
    case 1: return float(random() % 256) / 255.0f;
    case 2: return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    default: return kEdges[random() % 4];
    }
}

struct BlendCase {
    int width;
    int height;
    uint32_t seed;
};

class AlphaBlendTest : public ::testing::TestWithParam<BlendCase> {};

// A seeded source (marks included) with a random alpha plane blitted over a seeded destination,
// compared with the plain form pixel by pixel.
TEST_P(AlphaBlendTest, BlitMatchesThePlainFormOnEveryPixel) {
    const BlendCase c = GetParam();
    std::mt19937 random(c.seed);
    GSurface16 source;
    GSurface16 target;
    ASSERT_TRUE(source.Allocate(c.width, c.height));
    ASSERT_TRUE(target.Allocate(c.width, c.height));
    source.FadeAlpha(0);  // an alpha plane, and no longer opaque
    ASSERT_TRUE(source.HasAlphaPlane());
    const size_t pixels = size_t(c.width) * c.height;
    for (size_t i = 0; i < pixels; ++i) {
        source.GetPixels()[i] = uint16_t(random());
        target.GetPixels()[i] = uint16_t(random());
        source.GetAlphaPlane()[i] = RandomAlpha(random);
    }
    std::vector<uint16_t> expected(target.GetPixels(), target.GetPixels() + pixels);
    for (size_t i = 0; i < pixels; ++i)
        expected[i] = ExactBlend(expected[i], source.GetPixels()[i], source.GetAlphaPlane()[i]);
    target.Blit(&source, 0, 0, 0, 0, 0, 0, true);
    for (size_t i = 0; i < pixels; ++i)
        ASSERT_EQ(target.GetPixels()[i], expected[i])
            << "pixel " << i % c.width << "," << i / c.width << " alpha "
            << source.GetAlphaPlane()[i];
}

INSTANTIATE_TEST_SUITE_P(Sizes, AlphaBlendTest,
                         ::testing::Values(BlendCase{1, 1, 1}, BlendCase{7, 3, 2},
                                           BlendCase{8, 2, 3}, BlendCase{9, 5, 4},
                                           BlendCase{17, 13, 5}, BlendCase{33, 7, 6},
                                           BlendCase{255, 9, 7}));

// Every form this machine has, on rows of every length up to a few vector widths, including a
// destination that lies before its source in the same row.
TEST(AlphaBlendRowTest, EveryFormMatchesThePlainForm) {
    std::mt19937 random(20261219);
    for (kl::BlendForm form :
         {kl::BlendForm::Scalar, kl::BlendForm::Sse2, kl::BlendForm::Avx2, kl::BlendForm::Best}) {
        for (int count = 0; count <= 40; ++count) {
            for (int offset : {-1, 0, 1, 3, 9}) {  // -1: separate buffers
                const int size = count + 10;
                std::vector<uint16_t> row(size);
                std::vector<uint16_t> other(size);
                std::vector<float> alpha(size);
                for (int i = 0; i < size; ++i) {
                    row[i] = uint16_t(random());
                    other[i] = uint16_t(random());
                    alpha[i] = RandomAlpha(random);
                }
                const uint16_t* source = offset < 0 ? other.data() : row.data() + offset;
                std::vector<uint16_t> expected = row;
                const std::vector<uint16_t> source_copy(source, source + count);
                // In order, as the blit goes: a self blit reads what it has not written yet.
                for (int i = 0; i < count; ++i)
                    expected[i] = ExactBlend(expected[i], offset < 0 ? source_copy[i]
                                                                      : expected[offset + i],
                                             alpha[i]);
                std::vector<uint16_t> actual = row;
                const uint16_t* actual_source = offset < 0 ? other.data() : actual.data() + offset;
                if (!kl::BlendAlphaRow(actual.data(), actual_source, alpha.data(), count, form))
                    break;  // not on this machine
                ASSERT_EQ(actual, expected) << "form " << int(form) << " count " << count
                                            << " offset " << offset;
            }
        }
    }
}

}  // namespace
