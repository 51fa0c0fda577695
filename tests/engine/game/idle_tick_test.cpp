// An idle tick (nothing changes but the time) allocates nothing.
#include <gtest/gtest.h>

#include "engine/game/scene.h"
#include "tests/harness/allocation_counter.h"
#include "tests/harness/ui_driver.h"

namespace {

TEST(IdleTick, AnIdleTickAllocatesNothing) {
    GTestGame game("idle");
    GUiDriver driver(game);
    ASSERT_TRUE(game.Start());
    auto* scene = new GScene;
    game.AddScene(scene);
    for (int i = 0; i < 40; ++i) {
        auto* c = new GComponent;
        c->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 20 * i, 10 * i, 100, 40, i + 1);
    }
    driver.MoveTo(300, 200);
    for (int i = 0; i < 80; ++i) driver.Tick();  // warm up: lists and frames at their size
    kl::allocation_counting = true;
    kl::allocation_count = 0;
    for (int i = 0; i < 100; ++i) driver.Tick();
    kl::allocation_counting = false;
    EXPECT_EQ(kl::allocation_count, 0);
    EXPECT_EQ(driver.GetFrameCount(), 180);
}

}  // namespace
