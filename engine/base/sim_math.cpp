#include "engine/base/sim_math.h"

namespace kl {

namespace {

constexpr float kHalfPi = 1.5707963267948966f;
constexpr float kQuarterPi = 0.7853981633974483f;
constexpr float kTan3PiOver8 = 2.414213562373095f;
constexpr float kTanPiOver8 = 0.4142135623730950f;

}  // namespace

float SimAtan(float x) {
    if (x != x) return x;
    const bool negative = x < 0.0f;
    float a = negative ? -x : x;
    // Reduce to |a| <= tan(pi/8), where the odd polynomial below is accurate.
    float offset = 0.0f;
    if (a > kTan3PiOver8) {
        offset = kHalfPi;
        a = -1.0f / a;
    } else if (a > kTanPiOver8) {
        offset = kQuarterPi;
        a = (a - 1.0f) / (a + 1.0f);
    }
    const float z = a * a;
    float p = 8.05374449538e-2f;
    p = p * z;
    p = p - 1.38776856032e-1f;
    p = p * z;
    p = p + 1.99777106478e-1f;
    p = p * z;
    p = p - 3.33329491539e-1f;
    p = p * z;
    p = p * a;
    float result = offset + (p + a);
    return negative ? -result : result;
}

int32_t SimTruncate(float x) {
    if (x != x) return 0;
    if (x >= 2147483520.0f) return INT32_MAX;  // the largest float below 2^31
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(x);
}

int32_t SimRoundHalfUp(float x) {
    const int32_t whole = SimTruncate(x);
    // From 2^23 on a float has no fraction (and the held ends have none to add).
    if (!(x > -8388608.0f && x < 8388608.0f)) return whole;
    return x - static_cast<float>(whole) > 0.5f ? whole + 1 : whole;
}

}  // namespace kl
