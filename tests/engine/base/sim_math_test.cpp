/*
 * Pins down the float arctangent and the float-to-integer conversions that the game state depends
 * on. The arctangent is checked three ways: its error over many samples, its special values, and
 * its exact result bits. The conversions are checked for direction, for saturation and for NaN.
 */
#include "engine/base/sim_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

TEST(SimMath, AtanStaysNearTheExactValueOverASeededSample) {
    std::mt19937 rng(20261219);
    // Uniform near 0 and over the reduction boundaries, then log-uniform out to large ratios.
    std::uniform_real_distribution<float> near(-4.0f, 4.0f);
    std::uniform_real_distribution<float> exponent(-8.0f, 8.0f);
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
        // Odd draws are uniform. Even draws spread over magnitudes from 1e-8 to 1e8, and every
        // second one of them is negative.
        float x = i % 2 ? near(rng) : std::pow(10.0f, exponent(rng)) * (i % 4 == 0 ? -1.0f : 1.0f);
        worst = std::max(worst, std::abs(double(kl::SimAtan(x)) - std::atan(double(x))));
    }
    EXPECT_LT(worst, 2e-6);
}

TEST(SimMath, AtanEdgeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        double expected;
    };
    // The last large values are tan(π/8) and tan(3π/8), whose angles are known exactly.
    const Case cases[] = {{0.0f, 0.0}, {1.0f, M_PI / 4}, {-1.0f, -M_PI / 4}, {inf, M_PI / 2}, {-inf, -M_PI / 2},
                          {0.41421357f, M_PI / 8}, {2.4142137f, 3 * M_PI / 8}, {1e-30f, 1e-30}};
    for (const Case& c : cases) EXPECT_NEAR(kl::SimAtan(c.x), c.expected, 2e-7) << c.x;
    EXPECT_TRUE(std::isnan(kl::SimAtan(std::numeric_limits<float>::quiet_NaN())));
    // Odd: the negative side is the mirror bit for bit.
    for (float x : {0.3f, 0.7f, 3.0f, 1e5f}) EXPECT_EQ(kl::SimAtan(-x), -kl::SimAtan(x));
}

// The game state depends on these exact bits: a change of the polynomial, its evaluation order
// or the compiler's contraction of products shows here first.
TEST(SimMath, AtanBitsArePinned) {
    struct Case {
        float x;
        uint32_t bits;
    };
    // The pairs 0.41 and 0.42, and 2.41 and 2.42, lie on either side of tan(π/8) and tan(3π/8).
    const Case cases[] = {{0.25f, 0x3E7ADBAFu},    {0.5f, 0x3EED6338u},  {2.0f, 0x3F8DB70Du},
                          {-5000.0f, 0xBFC9094Du}, {0.0002f, 0x3951B717u}, {0.41f, 0x3EC737C0u},
                          {0.42f, 0x3ECB95E5u},    {2.41f, 0x3F96B7A4u},  {2.42f, 0x3F96E79Au}};
    for (const Case& c : cases) {
        const float r = kl::SimAtan(c.x);
        uint32_t bits;
        // Copies the representation, since reading a float through an integer pointer is undefined
        // in C++.
        std::memcpy(&bits, &r, sizeof bits);
        EXPECT_EQ(bits, c.bits) << c.x;
    }
}

TEST(SimMath, TruncateAndRoundHalfUp) {
    struct Case {
        float x;
        int32_t truncated, rounded;
    };
    // Exactly 0.5 gives 0 and only more than that gives 1, while -1.6 gives -1 both ways. Values
    // beyond int32_t stop at its limits.
    const Case cases[] = {{6.4f, 6, 6},    {4.8f, 4, 5},   {0.5f, 0, 0},     {0.50001f, 0, 1}, {-0.7f, 0, 0},
                          {-1.6f, -1, -1}, {3e9f, INT32_MAX, INT32_MAX},      {-3e9f, INT32_MIN, INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(kl::SimTruncate(c.x), c.truncated) << c.x;
        EXPECT_EQ(kl::SimRoundHalfUp(c.x), c.rounded) << c.x;
    }
    // A plain cast of NaN to an integer is undefined, so the function has to give a fixed answer.
    EXPECT_EQ(kl::SimTruncate(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
