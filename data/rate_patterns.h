#pragma once
// Rate patterns: which of 100 consecutive steps are active at a given rate. Object types keep
// pointers to them and saved games store a pattern's place in the one list, so the list only
// grows, in request order, and a pattern never moves.
#include <cstdint>
#include <memory>

constexpr int kRatePatternLength = 100;
constexpr int kRatePatternRoom = 100;  // rates 1-100: every pattern fits

struct RATE_PATTERN {
    int32_t rate = -1;                   // -1: not built
    std::unique_ptr<uint8_t[]> bytes;    // kRatePatternLength bytes of 0 or 1 once built
};

struct RATE_PATTERN_LIST {
    int32_t count = 0;
    RATE_PATTERN patterns[kRatePatternRoom];
};

// Sets about rate of every 100 bytes, spread evenly from byte 0; a rate below 1 sets none.
void BuildRatePattern(RATE_PATTERN& pattern, int rate);
// Makes the list with the rate-100 pattern first; a list already made is kept.
void CreateRatePatternList();
// The pattern of the rate (outside 1-100: 100), built and appended on its first request.
const uint8_t* GetRatePattern(int rate);

namespace kl {

const RATE_PATTERN_LIST& GetRatePatternList();
// The place of a pattern in the list, as saved games store it; -1 for none or a stranger.
int RatePatternIndex(const uint8_t* pattern);
// The pattern at a stored place; none for -1 or a place the list does not have.
const uint8_t* RatePatternAt(int index);

}  // namespace kl
