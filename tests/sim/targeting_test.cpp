#include "sim/targeting.h"

#include <gtest/gtest.h>

#include "sim/object_geometry.h"

namespace kl::test {
namespace {

TEST(TargetingDirections, StepsGiveTheEightFacings) {
    struct CASE {
        double dx, dy;
        int facing;
    };
    const CASE cases[] = {
        {0, 0, 5},      // both zero: a thousandth each way, base 5 at 45 degrees -> 6
        {0, 10, 7},     // straight down the column: dx counts as 0.001, base 5 + 2
        {0, -10, 3},    // straight up: base 5 - 2
        {5, 0, 5},      // along x
        {-5, 0, 1},     // against x: base 1
        {-1, 10, 7},    // base 1 - 2 wraps to 7
        {-1, -10, 3},   // base 1 + 2
        {4, 2, 6},      // atan(0.5) = 0.46: base + 1
        {4, -2, 4},     // base - 1
        {-4, 2, 0},     // base 1 - 1
        {10, 3, 5},     // atan(0.3) = 0.29: base
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        if (c.dx == 0 && c.dy == 0) {
            EXPECT_EQ(DirectionOfStep(c.dx, c.dy), 6);
            continue;
        }
        EXPECT_EQ(DirectionOfStep(c.dx, c.dy), c.facing);
    }
}

}  // namespace
}  // namespace kl::test
