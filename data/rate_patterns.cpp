/*
 * Builds each requested rate's pattern once and hands out pointers to its bytes. GetRatePattern
 * searches the list and appends on a miss, while RatePatternIndex and RatePatternAt convert
 * between a pointer and its place. The accessors create the list first, so place 0 holds rate 100.
 */
#include "data/rate_patterns.h"

#include <cstring>

namespace {

RATE_PATTERN_LIST& List() {
    static RATE_PATTERN_LIST list;
    return list;
}

}  // namespace

void BuildRatePattern(RATE_PATTERN& pattern, int rate) {
    // An existing array is reused, so pointers to it survive a rebuild.
    if (!pattern.bytes) pattern.bytes = std::make_unique<uint8_t[]>(kRatePatternLength);
    std::memset(pattern.bytes.get(), 0, kRatePatternLength);
    pattern.rate = rate;
    if (rate < 1) return;  // the step would divide by zero or walk backwards
    // Single precision, as the game computes.
    for (int j = 0; j < kRatePatternLength; ++j) {
        // Rate 50 sets bytes 0, 2, 4 and so on to 98; j = 50 gives 100 and ends the loop. Above
        // rate 100 several j fall on the same byte.
        const int index = static_cast<int>(static_cast<float>(j) * 100.0f / static_cast<float>(rate));
        if (index >= kRatePatternLength) break;
        pattern.bytes[index] = 1;
    }
}

void CreateRatePatternList() {
    RATE_PATTERN_LIST& list = List();
    if (list.count > 0) return;
    BuildRatePattern(list.patterns[0], 100);
    list.count = 1;
}

const uint8_t* GetRatePattern(int rate) {
    if (rate < 1 || rate > 100) rate = 100;
    CreateRatePatternList();
    RATE_PATTERN_LIST& list = List();
    for (int i = 0; i < list.count; ++i)
        if (list.patterns[i].rate == rate) return list.patterns[i].bytes.get();
    // Rates are 1-100 and each is built once, so the room never runs out.
    RATE_PATTERN& pattern = list.patterns[list.count++];
    BuildRatePattern(pattern, rate);
    return pattern.bytes.get();
}

namespace kl {

const RATE_PATTERN_LIST& GetRatePatternList() {
    CreateRatePatternList();
    return List();
}

int RatePatternIndex(const uint8_t* pattern) {
    if (pattern == nullptr) return -1;
    const RATE_PATTERN_LIST& list = GetRatePatternList();
    // Patterns are matched by address, so a copy with equal bytes is not found.
    for (int i = 0; i < list.count; ++i)
        if (list.patterns[i].bytes.get() == pattern) return i;
    return -1;
}

const uint8_t* RatePatternAt(int index) {
    const RATE_PATTERN_LIST& list = GetRatePatternList();
    if (index < 0 || index >= list.count) return nullptr;
    return list.patterns[index].bytes.get();
}

}  // namespace kl
