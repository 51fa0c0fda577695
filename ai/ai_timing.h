#pragma once
// The time the computer players take, summed over their outermost calls (the simulation's calls
// into them: rounds, intake, orders, hooks) while enabled; the driver's benchmark reads it. The
// calls are many and short (every idle unit asks for its order every tick), so they are counted
// in processor cycles where the processor has a cheap counter, and the reader turns cycles into
// seconds against the wall clock of the same run.
#include <chrono>
#include <cstdint>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace kl::ai {

struct AI_TIMING {
    bool enabled = false;
    int32_t depth = 0;
    uint64_t counts = 0;  // cycles (or nanoseconds without a cycle counter) of the outermost calls
};
extern AI_TIMING AiTiming;

inline uint64_t AiClockCount() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
#endif
}

// Counts per second of AiClockCount, measured over the span since `start` (counts and wall clock).
class AiClockRate {
public:
    AiClockRate() : counts_(AiClockCount()), wall_(std::chrono::steady_clock::now()) {}
    double CountsPerSecond() const {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        return seconds > 0 ? static_cast<double>(AiClockCount() - counts_) / seconds : 1.0;
    }

private:
    uint64_t counts_;
    std::chrono::steady_clock::time_point wall_;
};

// Times the call it lives in when no outer call is timed already.
class AiTimedCall {
public:
    AiTimedCall() : counted_(AiTiming.enabled) {
        if (!counted_) return;
        outer_ = AiTiming.depth++ == 0;
        if (outer_) start_ = AiClockCount();
    }
    ~AiTimedCall() {
        if (!counted_) return;
        --AiTiming.depth;
        if (outer_) AiTiming.counts += AiClockCount() - start_;
    }
    AiTimedCall(const AiTimedCall&) = delete;
    AiTimedCall& operator=(const AiTimedCall&) = delete;

private:
    bool counted_;
    bool outer_ = false;
    uint64_t start_ = 0;
};

}  // namespace kl::ai
