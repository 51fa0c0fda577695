#include "engine/base/random.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

uint32_t RANDOM_STATE = 0;
uint32_t RANDOM_DRAW_SUM = 0;

namespace {

constexpr uint32_t kMultiplier = 1686629717u;  // 0x6487ED55
constexpr uint32_t kIncrement = 907633385u;    // 0x361962E9
constexpr double kDivisor = 4294967295.0;

// Every step's exact result has to be rounded once to the working precision. Double
// arithmetic gives the result rounded to double plus the sign of what was lost; rounding the
// double result to odd with that sign and then to float is the same as rounding the exact
// value to float once (53 bits are more than 24 + 2), where a plain cast would round twice
// and be wrong for a few states (0xFFFFFD7F, for one).
double Narrow(double rounded, double lost, RandomPrecision precision) {
    if (precision == RandomPrecision::kDouble) return rounded;
    if (lost != 0.0 && (std::bit_cast<uint64_t>(rounded) & 1) == 0)
        rounded = std::nextafter(rounded, lost > 0.0 ? std::numeric_limits<double>::infinity()
                                                     : -std::numeric_limits<double>::infinity());
    return static_cast<float>(rounded);
}

double Divide(double x, double d, RandomPrecision precision) {
    const double q = x / d;
    return Narrow(q, std::fma(-q, d, x), precision);  // the remainder is exact
}

double Multiply(double a, double b, RandomPrecision precision) {
    const double p = a * b;
    return Narrow(p, std::fma(a, b, -p), precision);  // the product's error is exact
}

double Add(double a, double b, RandomPrecision precision) {
    const double s = a + b;
    const double bb = s - a;
    return Narrow(s, (a - (s - bb)) + (b - bb), precision);  // exact error of the sum
}

}  // namespace

int RandomInt(int high, int low, RandomPrecision precision) {
    RANDOM_STATE = RANDOM_STATE * kMultiplier + kIncrement;
    // The width in 64 bits: exact for every pair of bounds, where 32 bits would overflow.
    const int64_t width = int64_t{high} - int64_t{low} + 1;
    const double q = Divide(static_cast<double>(RANDOM_STATE), kDivisor, precision);
    const double r = Add(Multiply(q, static_cast<double>(width), precision), static_cast<double>(low), precision);
    // |r| stays below 2^33 here, so the truncation to 64 bits is defined.
    const int64_t value = static_cast<int64_t>(r);
    if (value > high) return high;
    // A low beyond 2^24 need not be a float, and the sum can round below it.
    if (value < low) return low;
    return static_cast<int>(value);
}
