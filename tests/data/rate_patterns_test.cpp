/*
 * Checks the 100-byte patterns that spread a rate over 100 steps, and the shared list that hands
 * them out. SetBytes turns a pattern into the positions of its nonzero bytes, so the expected
 * values read as step numbers. The list outlives a single test, so the last test measures
 * positions from the count it finds at its start, and then fills the list up to its room.
 */
#include "data/rate_patterns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> SetBytes(const uint8_t* pattern) {
    std::vector<int> out;
    for (int i = 0; i < kRatePatternLength; ++i)
        if (pattern[i] != 0) out.push_back(i);
    return out;
}

TEST(RatePatterns, RateHundredComesFirstAndTakesEveryRateOutOfRange) {
    const uint8_t* full = kl::RatePatternAt(0);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(kl::GetRatePatternList().patterns[0].rate, 100);
    EXPECT_EQ(SetBytes(full).size(), 100u);
    for (int rate : {100, 0, -3, 101, 250}) EXPECT_EQ(GetRatePattern(rate), full) << rate;
    EXPECT_EQ(kl::RatePatternIndex(full), 0);
}

TEST(RatePatterns, SpreadTheActiveStepsEvenlyFromTheFirst) {
    struct Case {
        int rate;
        std::vector<int> set;
    };
    std::vector<int> even, fourth, all_but_last;
    for (int i = 0; i < 100; i += 2) even.push_back(i);
    for (int i = 0; i < 100; i += 4) fourth.push_back(i);
    for (int i = 0; i < 99; ++i) all_but_last.push_back(i);
    // Active step k lies at k * 100 / rate rounded down. For rate 7 a step is about 14.29, giving
    // 0, 14, 28, 42, 57, 71 and 85.
    const Case cases[] = {
        {50, even}, {25, fourth}, {99, all_but_last}, {1, {0}}, {3, {0, 33, 66}}, {7, {0, 14, 28, 42, 57, 71, 85}},
    };
    for (const Case& c : cases) EXPECT_EQ(SetBytes(GetRatePattern(c.rate)), c.set) << c.rate;
    // Every rate sets exactly that many of the 100 bytes; a rate below 1 sets none.
    for (int rate = -1; rate <= 100; ++rate) {
        RATE_PATTERN pattern;
        BuildRatePattern(pattern, rate);
        ASSERT_NE(pattern.bytes, nullptr);
        EXPECT_EQ(pattern.rate, rate);
        // The rate of -1 is clamped to 0 before the cast, which would otherwise turn it into a
        // huge unsigned count.
        EXPECT_EQ(SetBytes(pattern.bytes.get()).size(), static_cast<size_t>(rate < 0 ? 0 : rate)) << rate;
    }
}

TEST(RatePatterns, NewRatesAreAppendedInRequestOrderAndKeepTheirPlace) {
    // Neither 37 nor 13 may have been requested earlier in the process, or the count would grow by
    // less than 2.
    const int before = kl::GetRatePatternList().count;
    const uint8_t* a = GetRatePattern(37);
    const uint8_t* b = GetRatePattern(13);
    EXPECT_EQ(GetRatePattern(37), a);
    ASSERT_EQ(kl::GetRatePatternList().count, before + 2);
    EXPECT_EQ(kl::RatePatternIndex(a), before);
    EXPECT_EQ(kl::RatePatternIndex(b), before + 1);
    EXPECT_EQ(kl::RatePatternAt(before), a);
    EXPECT_EQ(kl::RatePatternAt(before + 1), b);
    // Making the list again keeps it, so the pointers object types hold stay good.
    CreateRatePatternList();
    EXPECT_EQ(kl::GetRatePatternList().count, before + 2);
    EXPECT_EQ(GetRatePattern(13), b);
    // Every rate fits in the room, each once.
    for (int rate = 1; rate <= 100; ++rate) GetRatePattern(rate);
    EXPECT_EQ(kl::GetRatePatternList().count, kRatePatternRoom);
    EXPECT_EQ(kl::RatePatternIndex(a), before);
    // Places the list does not have, and patterns it does not hold.
    const uint8_t stranger[kRatePatternLength] = {};
    EXPECT_EQ(kl::RatePatternAt(-1), nullptr);
    // The list is full here, so this is the first index past its end.
    EXPECT_EQ(kl::RatePatternAt(kRatePatternRoom), nullptr);
    EXPECT_EQ(kl::RatePatternIndex(nullptr), -1);
    EXPECT_EQ(kl::RatePatternIndex(stranger), -1);
}

}  // namespace
