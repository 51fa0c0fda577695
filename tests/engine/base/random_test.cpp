#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Int = __int128;
using UInt = unsigned __int128;

constexpr uint32_t kMultiplier = 0x6487ED55u;
constexpr uint32_t kIncrement = 0x361962E9u;

// An exact value num × 2^exp.
struct Exact {
    Int num;
    int exp;
};

int BitLength(UInt v) {
    int n = 0;
    while (v != 0) {
        v >>= 1;
        ++n;
    }
    return n;
}

UInt Pow2(int n) { return UInt{1} << n; }

// num / den rounded to the nearest value with `bits` significant bits, ties to even, worked
// out on the integers themselves.
Exact RoundQuotient(Int num, UInt den, int bits) {
    if (num == 0) return {0, 0};
    const bool negative = num < 0;
    const UInt a = negative ? UInt(-num) : UInt(num);
    // 2^e <= a / den < 2^(e+1)
    int e = BitLength(a) - BitLength(den);
    const auto at_least = [&](int k) { return k >= 0 ? a >= den * Pow2(k) : a * Pow2(-k) >= den; };
    while (!at_least(e)) --e;
    while (at_least(e + 1)) ++e;
    // m = a × 2^(bits-1-e) / den with its remainder
    const int shift = bits - 1 - e;
    UInt n = a;
    UInt d = den;
    if (shift >= 0)
        n *= Pow2(shift);
    else
        d *= Pow2(-shift);
    UInt m = n / d;
    const UInt rest = n % d;
    if (2 * rest > d || (2 * rest == d && (m & 1) != 0)) ++m;
    int exp = -shift;
    if (m == Pow2(bits)) {
        m >>= 1;
        ++exp;
    }
    return {negative ? -Int(m) : Int(m), exp};
}

// a × 2^ea + b × 2^eb as one fraction over a power of two.
Exact Sum(Exact a, Exact b) {
    const int exp = std::min(a.exp, b.exp);
    return {a.num * Int(Pow2(a.exp - exp)) + b.num * Int(Pow2(b.exp - exp)), exp};
}

Exact Round(Exact v, int bits) {
    return v.exp >= 0 ? RoundQuotient(v.num * Int(Pow2(v.exp)), 1, bits) : RoundQuotient(v.num, Pow2(-v.exp), bits);
}

// What the generator answers for the state it has just stepped to.
int Reference(uint32_t state, int high, int low, int bits) {
    const Exact q = RoundQuotient(state, 4294967295u, bits);
    const Int width = Int(high) - Int(low) + 1;
    const Exact m = Round({q.num * width, q.exp}, bits);
    const Exact r = Round(Sum(m, {Int(low), 0}), bits);
    Int value = r.exp >= 0 ? r.num * Int(Pow2(r.exp)) : r.num / Int(Pow2(-r.exp));  // toward zero
    if (value > high) value = high;
    if (value < low) value = low;
    return static_cast<int>(value);
}

uint32_t Step(uint32_t s) { return static_cast<uint32_t>((uint64_t{s} * kMultiplier + kIncrement) & 0xFFFFFFFFu); }

// The state from which one step leads to target.
uint32_t StateBefore(uint32_t target) {
    uint32_t inverse = kMultiplier;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
    return (target - kIncrement) * inverse;
}

struct Range {
    int high;
    int low;
};

const Range kRanges[] = {
    {100, 0}, {5, 5}, {0, -5}, {10, -10}, {-3, -7}, {1, 0}, {999, 0}, {30000, 0},
    {21600, 7200}, {18720, 12960}, {120, 48}, {3000000, 0}, {99999999, -99999999},
    {INT_MAX, 0}, {0, INT_MIN}, {INT_MAX, INT_MIN}, {-1000000000, -2000000000},
};

TEST(RandomInt, FirstStatesFromZero) {
    RANDOM_STATE = 0;
    RandomInt(100, 0);
    EXPECT_EQ(RANDOM_STATE, 907633385u);
    RandomInt(100, 0);
    EXPECT_EQ(RANDOM_STATE, static_cast<uint32_t>((907633385ull * 1686629717ull + 907633385ull) % 4294967296ull));
}

TEST(RandomInt, MatchesExactRoundingForSeedsAndRanges) {
    for (const uint32_t seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        for (const Range& range : kRanges) {
            RANDOM_STATE = seed;
            uint32_t expected_state = seed;
            for (int i = 0; i < 300; ++i) {
                expected_state = Step(expected_state);
                const int value = RandomInt(range.high, range.low);
                ASSERT_EQ(RANDOM_STATE, expected_state);
                ASSERT_EQ(value, Reference(expected_state, range.high, range.low, 24))
                    << "seed " << seed << " draw " << i << " range " << range.low << ".." << range.high;
                ASSERT_GE(value, range.low);
                ASSERT_LE(value, range.high);
            }
        }
    }
}

// States whose quotient lies next to a rounding boundary of single precision, where
// rounding through double first would go wrong, and the states at both ends.
TEST(RandomInt, MatchesExactRoundingAtHardStates) {
    const uint32_t states[] = {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFD7Fu, 0xFFFFFF7Fu,
                               0xFFFFFF7Eu, 0xFFFFFF80u, 0xFFFFFF00u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (const uint32_t state : states) {
        for (const Range& range : kRanges) {
            RANDOM_STATE = StateBefore(state);
            const int value = RandomInt(range.high, range.low);
            ASSERT_EQ(RANDOM_STATE, state);
            EXPECT_EQ(value, Reference(state, range.high, range.low, 24)) << std::hex << state;
        }
    }
}

TEST(RandomInt, LargestStatesAreHeldAtHigh) {
    // 0xFFFFFFFF / 4294967295 is 1, so the formula gives 101; a run of states just below
    // rounds to 1.0 in single precision too.
    for (uint32_t state = 0xFFFFFFFFu; state >= 0xFFFFFF00u; --state) {
        RANDOM_STATE = StateBefore(state);
        const int value = RandomInt(100, 0);
        ASSERT_LE(value, 100) << std::hex << state;
        ASSERT_EQ(value, Reference(state, 100, 0, 24));
    }
    RANDOM_STATE = StateBefore(0xFFFFFFFFu);
    EXPECT_EQ(RandomInt(100, 0), 100);
}

TEST(RandomInt, NeverBelowALowThatIsNoFloat) {
    // -99999999 is no float: -99999999 + 0.05 rounds to -100000000 in single precision.
    RANDOM_STATE = StateBefore(1);
    EXPECT_EQ(RandomInt(99999999, -99999999), -99999999);
    for (uint32_t state = 1; state < 2000; ++state) {
        RANDOM_STATE = StateBefore(state);
        ASSERT_GE(RandomInt(99999999, -99999999), -99999999) << state;
    }
}

TEST(RandomInt, EqualBoundsAnswerThemAndStillStep) {
    RANDOM_STATE = 77;
    for (int i = 0; i < 50; ++i) {
        const uint32_t before = RANDOM_STATE;
        EXPECT_EQ(RandomInt(5, 5), 5);
        EXPECT_EQ(RANDOM_STATE, Step(before));
    }
    RANDOM_STATE = StateBefore(0xFFFFFFFFu);
    EXPECT_EQ(RandomInt(-9, -9), -9);
}

TEST(RandomInt, DoublePrecisionMatchesExactRounding) {
    // Quotients not far below 1, so the exact reference stays inside 128 bits.
    for (const Range& range : kRanges) {
        RANDOM_STATE = 0xDEADBEEFu;
        uint32_t state = RANDOM_STATE;
        for (int i = 0; i < 200; ++i) {
            state = Step(state);
            const int value = RandomInt(range.high, range.low, RandomPrecision::kDouble);
            if (state < 0x10000u) continue;
            ASSERT_EQ(value, Reference(state, range.high, range.low, 53)) << std::hex << state;
        }
    }
    // Where the precisions part: the product 88717.99... rounds up to 88718 in single precision.
    RANDOM_STATE = StateBefore(3810408886u);
    EXPECT_EQ(RandomInt(99999, 0, RandomPrecision::kDouble), 88717);
    RANDOM_STATE = StateBefore(3810408886u);
    EXPECT_EQ(RandomInt(99999, 0), 88718);
    EXPECT_EQ(Reference(3810408886u, 99999, 0, 24), 88718);
    EXPECT_EQ(Reference(3810408886u, 99999, 0, 53), 88717);
}

TEST(RandomDrawSum, WrapsLikeASignedSum) {
    RANDOM_DRAW_SUM = 0xFFFFFFFFu;
    AddRandomDraw(1);
    EXPECT_EQ(RANDOM_DRAW_SUM, 0u);
    AddRandomDraw(-1);
    EXPECT_EQ(RANDOM_DRAW_SUM, 0xFFFFFFFFu);
    RANDOM_DRAW_SUM = 0x7FFFFFFFu;
    AddRandomDraw(1);
    EXPECT_EQ(static_cast<int32_t>(RANDOM_DRAW_SUM), INT32_MIN);
    RANDOM_DRAW_SUM = 0;
}

}  // namespace
