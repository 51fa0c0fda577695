/*
 * Checks the arithmetic that places a game picture on a screen: it is centred at its own size if
 * it fits, and otherwise shrunk with its proportions kept.
 */
#include "engine/device/frame_fit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char* what;
    int game_width, game_height, screen_width, screen_height;
    FRAME_FIT expected;
};

TEST(FrameFitTest, CentresOneToOneAndScalesDownOnly) {
    // In "narrower, then still too high" the width alone would give 1000 x 750, above 700, so the
    // height decides: 1024 x 700 / 768 = 933, with (1000 - 933) / 2 = 33 on the left. An empty
    // game or screen gives an all-zero fit that is not scaled.
    const FitCase cases[] = {
        {"larger desktop", 1024, 768, 1920, 1080, {448, 156, 1024, 768, false}},
        {"equal desktop", 1024, 768, 1024, 768, {0, 0, 1024, 768, false}},
        {"smaller in both", 1024, 768, 800, 600, {0, 0, 800, 600, true}},
        {"smaller in height only", 1024, 768, 1280, 720, {160, 0, 960, 720, true}},
        {"smaller in width only", 1024, 768, 900, 1200, {0, 262, 900, 675, true}},
        {"narrower, then still too high", 1024, 768, 1000, 700, {33, 0, 933, 700, true}},
        {"odd borders round down", 1024, 768, 1025, 769, {0, 0, 1024, 768, false}},
        {"taller picture", 600, 800, 1920, 1080, {660, 140, 600, 800, false}},
        {"empty game", 0, 768, 1920, 1080, {0, 0, 0, 0, false}},
        {"empty screen", 1024, 768, 0, 0, {0, 0, 0, 0, false}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FRAME_FIT fit = FitFrame(c.game_width, c.game_height, c.screen_width, c.screen_height);
        EXPECT_EQ(fit.left, c.expected.left);
        EXPECT_EQ(fit.top, c.expected.top);
        EXPECT_EQ(fit.width, c.expected.width);
        EXPECT_EQ(fit.height, c.expected.height);
        EXPECT_EQ(fit.scaled, c.expected.scaled);
        // Never enlarged, always inside the screen.
        EXPECT_LE(fit.width, c.game_width);
        EXPECT_LE(fit.height, c.game_height);
        EXPECT_LE(fit.left + fit.width, c.screen_width);
        EXPECT_LE(fit.top + fit.height, c.screen_height);
    }
}

}  // namespace
