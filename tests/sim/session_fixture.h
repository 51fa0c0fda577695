#pragma once
// The session's tests: every global the session touches put back to its starting value, a
// folder of the test's own for the logs, a manual clock, and recording fakes of the view, the
// computer players and the command stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "data/error_log.h"
#include "data/game_config.h"
#include "engine/base/random.h"
#include "engine/platform/tick_clock.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "data/game_mission.h"
#include "data/object_type.h"
#include "sim/session_mission.h"

namespace kl::test {

// A type list of the given kinds: each type named "type<i>", 100 hit points for every player.
template <size_t N>
void FillTestTypes(OBJECT_TYPE_LIST& list, const uint8_t (&kinds)[N]) {
    list.types.resize(N);
    list.typeCount = static_cast<int32_t>(N);
    for (size_t i = 0; i < N; ++i) {
        OBJECT_TYPE& t = list.types[i];
        t.kind = kinds[i];
        t.maxLife.Fill(100);
        t.maxLife.base = 100;
        t.name = String(("type" + std::to_string(i)).c_str());
    }
}

// Every call the simulation makes of the view or the computer players, in order.
using CallLog = std::vector<std::string>;

class RecordingView : public SessionView {
public:
    explicit RecordingView(CallLog& log) : log_(log) {}
    bool InitScreenSurfaces() override { return surfaces_ok; }
    void ReleasePanels() override { log_.push_back("ReleasePanels"); }
    void ReleaseTerrainTextures() override { log_.push_back("ReleaseTerrainTextures"); }
    void LoadTerrainTextures() override { log_.push_back("LoadTerrainTextures"); }
    void DrawGameFrame(const VIEW_RECT&) override { log_.push_back("DrawGameFrame"); }
    void BeginFrame(const VIEW_RECT&) override { log_.push_back("BeginFrame"); }
    void DrawInterface() override { log_.push_back("DrawInterface"); }
    void ValidateSelection() override { log_.push_back("ValidateSelection"); }
    void TakeMinimapMarkBatch() override { log_.push_back("TakeMarks"); }
    void DropMinimapMarkBatch() override { log_.push_back("DropMarks"); }
    bool surfaces_ok = true;

private:
    CallLog& log_;
};

class RecordingIntellect : public Intellect {
public:
    RecordingIntellect(CallLog& log, int player) : log_(log), player_(player) {}
    void BeginRound() override { log_.push_back("BeginRound " + std::to_string(player_) + " " + std::to_string(GAME_TICK)); }
    void Think() override { log_.push_back("Think " + std::to_string(player_)); }
    void ReleaseGuards() override { log_.push_back("ReleaseGuards " + std::to_string(player_)); }
    void SetAttackGroupCountdown(int32_t rounds) override { countdown = rounds; }
    int32_t countdown = -1;

private:
    CallLog& log_;
    int player_;
};

class RecordingStream : public CommandStream {
public:
    void RunTurnOrders() override { ++turn_orders; }
    uint32_t GetPacketHeader(int slot) const override { return headers[slot]; }
    void SetPacketHeader(int slot, uint32_t header) override { headers[slot] = header; }
    void CopyTurnPacket(int from, int to) override { headers[to] = headers[from]; }
    int turn_orders = 0;
    uint32_t headers[18] = {};
};

// A clean session state for each test, with the fakes installed and "error.log" in a folder of
// the test's own.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kl_session_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(folder_);
        SetErrorLogFolder((folder_.string() + "/").c_str());
        SESSION_DATA_FOLDER = String((folder_.string() + "/").c_str());
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        SetSessionView(&view_);
        SetCommandStream(&stream_);
        SetSessionClock(&clock_);
        ResetSessionServices();
        GetSessionServices().switchScene = [this](int scene) { scenes.push_back(scene); };
        GAME_MODE = 1;
        GAME_SPEED = 2;
        LOCAL_PLAYER = 0;
        SESSION_MAP_FILE = String();
        SESSION_CAMPAIGN_NAME = String();
        SESSION_MISSION_NAME = String();
        SAVE_LOAD_PATH = String();
        UI_REQUEST = 0;
        MENU_PAUSE = 0;
        EditorMode = false;
        for (PLAYER_STATE& record : PLAYERS) {
            ClearPlayerState(record);
            record.isRemote = 0;
            record.state = kPlayerPlaying;
        }
    }
    void TearDown() override {
        FreeSession();
        for (auto& ai : PLAYER_AI) ai.reset();
        SetSessionView(nullptr);
        SetCommandStream(nullptr);
        SetSessionClock(nullptr);
        ResetSessionServices();
        SESSION_DATA_FOLDER = String();
        SetErrorLogFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string ReadFile(const char* name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int ErrorLogLines() const {
        const std::string log = ReadFile("error.log");
        int lines = 0;
        for (char c : log) lines += c == '\n';
        return lines;
    }
    // Starts a session without a mission on the given path.
    void StartEmptySession(bool split) {
        SPLIT_FRAME_PATH = split;
        ASSERT_TRUE(StartSession());
        // Without a mission the default rules would make player 0, alone, the winner at once;
        // these sessions play on as a mission whose laws decide the victory.
        NO_VICTORY_ACTION = false;
    }
    int Count(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : calls) n += e == entry;
        return n;
    }

    CallLog calls;
    std::vector<int> scenes;
    RecordingView view_{calls};
    RecordingStream stream_;
    GManualTickClock clock_{1000};
    std::filesystem::path folder_;
    static inline int counter_ = 0;
};

}  // namespace kl::test
