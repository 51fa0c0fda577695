#pragma once
// A started headless game with one probing scene and a probing button on it.
#include <gtest/gtest.h>

#include "tests/harness/probe.h"
#include "tests/harness/ui_driver.h"

class GameTest : public ::testing::Test {
protected:
    explicit GameTest(const TEST_GAME_OPTIONS& options = {})
        : game(::testing::UnitTest::GetInstance()->current_test_info()->name(), options),
          driver(game) {}

    void SetUp() override {
        ASSERT_TRUE(game.Start());
        scene = new ProbeScene;
        game.AddScene(scene);
        button = new Probe;
        button->Create(scene, STYLE_VISIBLE, 100, 100, 80, 30, 1);
    }

    GTestGame game;
    GUiDriver driver;
    ProbeScene* scene = nullptr;
    Probe* button = nullptr;
};
