#include <gtest/gtest.h>

#include "tests/engine/game/game_fixture.h"

namespace {

// Asks for the repeat of the left button on every press, as the scroller's arrows do.
class ArrowProbe : public Probe {
public:
    void HandleLeftDown(int f, int x, int y) override {
        Probe::HandleLeftDown(f, x, y);
        if (GKeyRepeatSource* repeats = CurrentComponentHost->GetKeyRepeatSource()) repeats->StartKeyRepeat(GGame::kKeyLeftButton);
    }
};

TEST_F(GameTest, AHeldButtonWhoseRepeatWasAskedForIsPressedAgainWhileHeld) {
    auto* arrow = new ArrowProbe;
    arrow->Create(scene, STYLE_VISIBLE, 300, 300, 20, 20, 2);
    driver.MoveTo(305, 305);
    const uint32_t t0 = game.GetClock().GetTime();
    driver.Press();
    EXPECT_EQ(arrow->Count("LeftDown"), 1);
    for (uint32_t t = 17; t <= 1000; t += 17) driver.TickAt(t0 + t);
    // At least one press every 75 ms after the first 350 ms.
    EXPECT_GE(arrow->Count("LeftDown"), 1 + (1000 - 350) / 75 - 1);
    EXPECT_EQ(game.GetCapture(), arrow);

    driver.Release();
    EXPECT_EQ(arrow->Count("LeftUp"), 1);
    EXPECT_EQ(game.GetRepeatKey(), -1);
    const int downs = arrow->Count("LeftDown");
    for (uint32_t t = 1017; t <= 1500; t += 17) driver.TickAt(t0 + t);
    EXPECT_EQ(arrow->Count("LeftDown"), downs);
    EXPECT_FALSE(game.IsKeyDown(GGame::kKeyLeftButton));
}

}  // namespace
