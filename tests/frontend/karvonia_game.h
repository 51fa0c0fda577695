#pragma once
// GGameKarvonia on the test platform (a manual clock, a copy of the sample data as the program
// folder) and a memory device whose desktop has the given size; the shown frame as a PNG; and
// the fixture of the tests that start it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "data/catalogue.h"
#include "data/error_log.h"
#include "engine/gui/item.h"
#include "engine/platform/main_window.h"
#include "engine/platform/tick_clock.h"
#include "engine/surface/surface16.h"
#include "frontend/game_karvonia.h"
#include "frontend/result_table.h"
#include "frontend/scene_results.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/frontend/sample_data_copy.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_platform.h"

namespace kl::test {

class GTestKarvonia final : public GGameKarvonia {
public:
    GTestKarvonia(std::string folder, GManualTickClock& clock, int desktop_width, int desktop_height)
        : GGameKarvonia(0, 0, 0, 0), folder_(std::move(folder)), clock_(clock), width_(desktop_width),
          height_(desktop_height) {}
    GDevice* CreateDevice(void*) override { return new GTestDevice(width_, height_); }
    GPlatform* CreatePlatform(GGame* game, const CMagicString& name) override {
        auto* platform = new GTestPlatform(game, name.c_str(), folder_.c_str(), &clock_);
        SetErrorLogFolder(platform->GetDataFolder());
        return platform;
    }
    GTestDevice* Device() const { return static_cast<GTestDevice*>(device_); }

private:
    std::string folder_;
    GManualTickClock& clock_;
    int width_, height_;
};

inline bool WriteFramePng(const GMemoryFrameSink& sink, const std::string& path) {
    GSurface16 picture;
    if (sink.GetFrameCount() == 0 || !picture.Allocate(sink.GetWidth(), sink.GetHeight())) return false;
    std::copy(sink.GetPixels().begin(), sink.GetPixels().end(), picture.GetPixels());
    return WriteSurfacePng(picture, path);
}

// A test that starts the game on its own copy of the sample data: the catalogue, the game object,
// ticks of 17 ms on the manual clock, and the lobby's road into "Duel".
class KarvoniaGameTest : public ::testing::Test {
protected:
    explicit KarvoniaGameTest(const char* tag = "flow") : folder_(tag) {}
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(KL_PROGRAM_DIR) / "cursor.png")) << "no sample data (the sample_data test writes it)";
        document_ = std::make_unique<CEditKLDoc>();
        CurrentDocument = document_.get();
    }
    void TearDown() override {
        game_.reset();
        document_.reset();
        CurrentDocument = nullptr;
        GameMode = kGameModeMap;
        RUNNING_OPTIONS = RUNNING_OPTIONS_RECORD();
        DEMO_SESSION = 0;
        LOCAL_PLAYER = 0;
    }
    // A start of the game on the copy (made on the first start, with or without the demo).
    GTestKarvonia& Start(int width = 1024, int height = 768, bool demo = false) {
        if (!copied_) {
            CopySampleData(root_, demo);
            copied_ = true;
        }
        game_.reset();
        document_ = std::make_unique<CEditKLDoc>();
        CurrentDocument = document_.get();
        game_ = std::make_unique<GTestKarvonia>(root_.string(), clock_, width, height);
        EXPECT_TRUE(game_->Init(nullptr));
        return *game_;
    }
    void Tick() {
        clock_.Advance(17);
        game_->Tick();
    }
    // Ticks until the session's game tick reaches `tick` (at most `limit` ticks of the game).
    void TickToGameTick(int32_t tick, int limit = 5000) {
        for (int i = 0; i < limit && GAME_TICK < tick && SESSION_RUNNING; ++i) Tick();
    }
    // The lobby's Start for "Duel": the map chosen and described, its slots filled, mode 1.
    void ChooseDuel() {
        const int duel = document_->FindMap("Duel");
        ASSERT_GE(duel, 0);
        GameMode = kGameModeMap;
        document_->SelectMap(duel, LOBBY_SETTINGS{LOCAL_PLAYER, GameMode});
        document_->SetProfileMap(duel);
        RUNNING_OPTIONS.screenMode = document_->profile.settings.screenMode;
    }
    PLAYER_PROFILE& Profile() { return document_->profile; }
    GAME_RESULT& ShownResult() {
        return static_cast<GSceneResultsAdvanced*>(game_->GetScene(kSceneResultsAdvanced))->HeldResult();
    }
    GComponent* MenuButton(int id) { return GComponent::FindChildById(game_->GetScene(kSceneMenuMain), id); }
    // Pointer and buttons through the game's input, as the main window hands them over; a tick
    // after each press.
    void MoveTo(int x, int y) { game_->OnRawMouseMove(x - game_->GetMouseX(), y - game_->GetMouseY()); }
    void ClickAt(int x, int y, int button = 0) {
        MoveTo(x, y);
        PressMouseButton(*game_, button);
        ReleaseMouseButton(*game_, button);
        Tick();
    }
    void DoubleClickAt(int x, int y) {
        MoveTo(x, y);
        PressMouseButton(*game_, 0);
        ReleaseMouseButton(*game_, 0);
        DoubleClickMouseButton(*game_, 0);
        ReleaseMouseButton(*game_, 0);
        Tick();
    }
    // A point of a component (from its outer corner; the middle without one).
    static void ScreenPoint(GComponent* c, int& x, int& y, int dx = -1, int dy = -1) {
        c->GetScreenPosition(x, y);
        x += dx < 0 ? c->GetWidth() / 2 : dx;
        y += dy < 0 ? c->GetHeight() / 2 : dy;
    }
    // The screen point of a row's column (its middle), as a press would find it.
    void RowPoint(GResults& list, int row, int column, int& x, int& y) {
        int sx = 0, sy = 0;
        list.GetScreenPosition(sx, sy);
        int cx = 0, cy = 0;
        list.GetClientOffset(cx, cy);
        GItem* item = list.GetFirstItem();
        for (int i = 0; i < row && item; ++i) item = item->GetNext();
        int left = 0;
        for (int c = 0; c < column; ++c) left += list.GetColumnWidth(c);
        x = sx + cx + left + list.GetColumnWidth(column) / 2;
        y = sy + cy + (item ? item->GetY() + item->GetHeight() / 2 : 0);
    }
    void PressRow(GResults& list, int row, int column) {
        int x = 0, y = 0;
        RowPoint(list, row, column, x, y);
        ClickAt(x, y);
    }
    void ClickOn(GComponent* c, int dx = -1, int dy = -1) {
        ASSERT_NE(c, nullptr);
        int x = 0, y = 0;
        ScreenPoint(c, x, y, dx, dy);
        ClickAt(x, y);
    }

    kl::TestFolder folder_;
    std::filesystem::path root_ = folder_.Path();
    bool copied_ = false;
    GManualTickClock clock_{1000};
    std::unique_ptr<CEditKLDoc> document_;
    std::unique_ptr<GTestKarvonia> game_;
};

}  // namespace kl::test
