// The game's start-up on a copy of the generated data: a first run writes its control files,
// copies the Init folder and ends in the main menu with the player "Player"; later runs copy
// nothing; the loading bar shows only with the splash setting on; the real program starts,
// reaches its loop and ends with status 0 when its window is closed; the loading scene's frames
// are shown; the window's pointer moves the cursor.
#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/catalogue.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/device/device_karvonia_dx9.h"
#include "engine/game/scene.h"
#include "engine/gui/component.h"
#include "engine/platform/main_window.h"
#include "engine/platform/tick_clock.h"
#include "frontend/game_karvonia.h"
#include "frontend/loading_progress.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scenes.h"
#include "map/game_resources.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_folder.h"
#include "tests/frontend/sample_data_copy.h"

namespace {

namespace fs = std::filesystem;

using kl::test::CopySampleData;
using kl::test::ReadText;

// A fatal assertion returns only from the function it stands in, so a failed write ends this
// helper and marks the test failed, while the calling test runs on.
void WriteText(const fs::path& path, const std::string& text) {
    ASSERT_TRUE(kl::WriteTextFile(path.string(), text)) << path;
}

// Kept at file level because the observer is a plain function with no pointer to the fixture.
// SetUp empties it, so a test sees only the reports of its own starts.
std::vector<std::string> progress_seen;
// Empty means that no picture is wanted. TearDown empties it again, so a later test does not
// overwrite the file.
std::string loading_picture_path;
// Receives picture names as well as percentages, all as text, and keeps them in order of arrival.
// At "50" the back surface holds a half-loaded screen, which is saved if a path is set and the
// surface exists.
void RecordProgress(GGame* game, const char* text) {
    progress_seen.emplace_back(text);
    if (progress_seen.back() == "50" && !loading_picture_path.empty() && game->GetBackSurface())
        kl::test::WriteSurfacePng(*game->GetBackSurface(), loading_picture_path);
}

class StartupFirstRun : public ::testing::Test {
protected:
    // The document and the observer have to be in place before a test calls Start, because Init
    // already reports progress while it runs.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(KL_PROGRAM_DIR) / "cursor.png")) << "no sample data (the sample_data test writes it)";
        CopySampleData(root_);
        document_ = std::make_unique<CEditKLDoc>();
        CurrentDocument = document_.get();
        progress_seen.clear();
        SetLoadingProgressObserver(RecordProgress);
    }
    // Runs before the fixture's members are destroyed, so CurrentDocument is cleared while
    // document_ still exists and never dangles between tests.
    void TearDown() override {
        SetLoadingProgressObserver(nullptr);
        loading_picture_path.clear();
        CurrentDocument = nullptr;
    }
    // A failed Init is recorded but does not stop the test, and the game is returned all the same.
    // The game keeps a pointer to clock_, so it must not outlive the fixture; the tests hold it in
    // a local variable.
    std::unique_ptr<GGameKarvonia_DX9> Start() {
        auto game = std::make_unique<GGameKarvonia_DX9>(root_.string(), &clock_);
        EXPECT_TRUE(game->Init(nullptr));
        return game;
    }
    // Must be called before Start, which reads the settings. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE, since the assertion inside would otherwise leave the test running
    // with the splash still off.
    void TurnSplashOn() {
        // The search compares bytes, so both the old and the new text pass through the _cp literal
        // to match the encoding of game.cfg.
        const std::string off = "Использовать заставку = Нет"_cp.c_str();
        std::string config = ReadText(root_ / "game.cfg");
        const size_t at = config.find(off);
        ASSERT_NE(at, std::string::npos);
        config.replace(at, off.size(), "Использовать заставку = Да"_cp.c_str());
        WriteText(root_ / "game.cfg", config);
    }
    // Looks the button up by its id in the menu scene. In the tests below, 4 is the button
    // captioned with the player's name and 6 the one that opens the quit box.
    GComponent* MenuButton(GGame& game, int id) {
        return GComponent::FindChildById(game.GetScene(kSceneMenuMain), id);
    }

    // The order of declaration matters: root_ is initialised from folder_, and members are
    // destroyed in reverse, so the folder is deleted after the document is gone.
    kl::TestFolder folder_{"startup"};
    fs::path root_ = folder_.Path();
    GManualTickClock clock_{1000};
    std::unique_ptr<CEditKLDoc> document_;
};

TEST_F(StartupFirstRun, EmptyDataFolderEndsInTheMainMenuForPlayer) {
    // The file is put in Init only, so finding it in the root afterwards shows that the start
    // copied it.
    WriteText(root_ / "Init" / "defaults.txt", "first-run default");
    auto game = Start();
    ASSERT_EQ(game->GetSceneCount(), kSceneCount);
    EXPECT_EQ(game->GetCurrentSceneIndex(), kSceneMenuMain);
    EXPECT_TRUE(fs::exists(root_ / "nofirst.ctl"));
    EXPECT_TRUE(fs::exists(root_ / "Users" / "Player" / "control.usr"));
    EXPECT_TRUE(fs::exists(root_ / "menu.ctl"));
    EXPECT_EQ(ReadText(root_ / "defaults.txt"), "first-run default");
    EXPECT_EQ(ReadText(root_ / "language.ctl"), ReadText(root_ / "Init" / "language.ctl"));
    // Without the splash setting (the generated default) no progress is shown.
    EXPECT_TRUE(progress_seen.empty());
    EXPECT_EQ(game->GetTimer().period, 17u);

    EXPECT_STREQ(game->GetPlatform()->GetUserName().c_str(), "Player");
    ASSERT_NE(MenuButton(*game, 4), nullptr);
    EXPECT_STREQ(MenuButton(*game, 4)->GetCaption().c_str(), "Player");
    for (int id : {1, 2, 3, 102, 5, 6}) {
        ASSERT_NE(MenuButton(*game, id), nullptr) << id;
        EXPECT_TRUE(MenuButton(*game, id)->IsEnabled()) << id;
    }
    for (int state = 0; state < kCampaignStateIconCount; ++state) EXPECT_GE(game->GetIconIndex(state), 0) << state;
    EXPECT_NE(game->GetDefaultCursor(), nullptr);

    // Painting comes first so that the back surface holds the finished menu when it is saved as a
    // picture.
    game->PaintDirtyComponents();
    ASSERT_NE(game->GetBackSurface(), nullptr);
    EXPECT_TRUE(kl::test::WriteSurfacePng(*game->GetBackSurface(), std::string(KL_TEST_OUTPUT_DIR) + "/main-menu.png"));
    // The game is destroyed before the log is checked, so that an error line written during
    // shutdown fails the test too.
    game.reset();
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadText(root_ / "error.log");
}

TEST_F(StartupFirstRun, LaterStartCopiesTheInitFolderNoMore) {
    WriteText(root_ / "Init" / "defaults.txt", "first-run default");
    // Destroys the first game at once, so that two games never share the folder or the global
    // state.
    Start().reset();
    // With the copied file removed, the second start would bring it back if it still copied Init.
    // Its absence afterwards is the proof.
    fs::remove(root_ / "defaults.txt");
    auto game = Start();
    EXPECT_EQ(game->GetCurrentSceneIndex(), kSceneMenuMain);
    EXPECT_FALSE(fs::exists(root_ / "defaults.txt"));
    EXPECT_STREQ(MenuButton(*game, 4)->GetCaption().c_str(), "Player");
    // The second start replays the first one's sprite look-ups: no line, no rewritten .que.
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadText(root_ / "error.log");
}

TEST_F(StartupFirstRun, PrintScreenInTheMainMenuWritesAScreenshot) {
    auto game = Start();
    game->OnKeyPressed(GGame::kKeyPrintScreen, 0);
    EXPECT_TRUE(fs::exists(root_ / "Users" / "Player" / "00000000.tga"));
}

// Counts presented frames against a baseline: two idle repaints add 0, a cursor move makes it
// shown + 1, a dirty component shown + 2, and two repaints with the frame rate on shown + 4.
TEST_F(StartupFirstRun, MainMenuPresentsNoUnchangedFrame) {
    auto game = Start();
    ASSERT_EQ(game->GetCurrentSceneIndex(), kSceneMenuMain);
    ASSERT_FALSE(game->GetShowFps());  // the sample settings hide the frame rate
    // The cursor is placed before the baseline is taken, so that its move is not counted as a
    // change later.
    game->SetMousePosition(10, 10);
    game->Repaint();
    const int shown = game->GetPresentedFrameCount();
    // With no frame presented at all, the check for an unchanged count below would pass without
    // testing anything.
    ASSERT_GT(shown, 0) << "the window is not active";
    game->Repaint();
    game->Repaint();
    EXPECT_EQ(game->GetPresentedFrameCount(), shown);
    game->SetMousePosition(12, 10);  // the cursor moved
    game->Repaint();
    EXPECT_EQ(game->GetPresentedFrameCount(), shown + 1);
    game->GetScene(kSceneMenuMain)->MarkDirty();  // a component painted
    game->Repaint();
    EXPECT_EQ(game->GetPresentedFrameCount(), shown + 2);
    game->SetShowFps(true);  // the frame-rate text changes with every frame
    game->Repaint();
    game->Repaint();
    EXPECT_EQ(game->GetPresentedFrameCount(), shown + 4);
}

TEST_F(StartupFirstRun, IconWithoutItsSpriteIsSkippedWithALine) {
    auto game = Start();
    const int before = game->GetIconList().GetCount();
    // Swapped only after the start, which needs the real sprites. The second load then finds none:
    // it must answer 0, leave the icon list at its old length and name the missing sprite in the
    // log.
    GetGameResources().sprites = std::make_unique<SpriteManager>();  // an archive set without the icons
    EXPECT_EQ(game->LoadCampaignStateIcons(), 0);
    EXPECT_EQ(game->GetIconList().GetCount(), before);
    const std::string log = ReadText(root_ / "error.log");
    EXPECT_NE(log.find("NButton_Ico_Win"), std::string::npos) << log;
}

TEST_F(StartupFirstRun, SplashShowsThePicturesAndTheBar) {
    ASSERT_NO_FATAL_FAILURE(TurnSplashOn());
    // Set before Start, because RecordProgress writes the picture in the middle of Init.
    loading_picture_path = std::string(KL_TEST_OUTPUT_DIR) + "/loading.png";

    auto game = Start();
    // Fatal on purpose: the indexed reads and back() below would be out of range on a shorter
    // list.
    ASSERT_GE(progress_seen.size(), 8u);
    EXPECT_EQ(progress_seen[0], "Developer.png");
    EXPECT_EQ(progress_seen[1], "start.jpg");
    EXPECT_EQ(progress_seen[2], "1");
    EXPECT_EQ(progress_seen[3], "10");
    EXPECT_EQ(progress_seen.back(), "70");
    EXPECT_TRUE(fs::exists(loading_picture_path));
    EXPECT_EQ(game->GetCurrentSceneIndex(), kSceneMenuMain);
}

// Every frame the device shows, with the scene it showed and whether the loading bar's first
// block was drawn.
class FrameRecorder : public GFrameSink {
public:
    // The pitch is in bytes and a pixel takes two, so a row is pitch / 2 values long: with a pitch
    // of 2048, the pixel (374, 225) is at 225 * 1024 + 374 = 230774. The mask ignores the top bit,
    // so black counts with or without it. Frames too small to hold that pixel record false. Both
    // lists grow by one per call and share their indices.
    void OnFrame(const uint16_t* pixels, int width, int height, int pitch) override {
        scenes.push_back(CurrentGame ? CurrentGame->GetCurrentSceneIndex() : -1);
        const bool inside = width > 374 && height > 225;
        bar.push_back(inside && (pixels[225 * (pitch / 2) + 374] & 0x7FFF) == 0);
    }
    std::vector<int> scenes;
    std::vector<bool> bar;
};

// Differs from the real game only in the device it creates, which passes its frames to the sink.
// The sink is borrowed and has to outlive the game.
class RecordedGame : public GGameKarvonia_DX9 {
public:
    RecordedGame(const fs::path& root, GTickClock* clock, GFrameSink* sink)
        : GGameKarvonia_DX9(root.string(), clock), sink_(sink) {}
    GDevice* CreateDevice(void* instance) override {
        PRESENT_OPTIONS options;
        options.sink = sink_;
        return new GDeviceKarvoniaDX9(instance, options);
    }

private:
    GFrameSink* sink_;
};

TEST_F(StartupFirstRun, TheLoadingSceneIsShownWhileItLoads) {
    ASSERT_NO_FATAL_FAILURE(TurnSplashOn());
    // Declared outside the block, so it is still alive while the game shuts down and can be
    // examined after the game is gone.
    FrameRecorder frames;
    {
        RecordedGame game(root_, &clock_, &frames);
        ASSERT_TRUE(game.Init(nullptr));
        ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneMenuMain);
        game.Repaint();
    }
    const auto first_menu = std::find(frames.scenes.begin(), frames.scenes.end(), int(kSceneMenuMain));
    ASSERT_NE(first_menu, frames.scenes.end()) << "the menu was never shown";
    const size_t menu_at = size_t(first_menu - frames.scenes.begin());
    int loading = 0, with_bar = 0;
    // Everything before the first menu frame must belong to the loading scene; a frame recorded as
    // -1, with no current game, would fail here as well.
    for (size_t i = 0; i < menu_at; ++i) {
        EXPECT_EQ(frames.scenes[i], kSceneLoading) << "frame " << i;
        ++loading;
        with_bar += frames.bar[i];
    }
    // The two pictures, then the bar as it grows.
    EXPECT_GE(loading, 3);
    EXPECT_GE(with_bar, 1);
}

// The window's pointer on the dummy driver: a grabbed pointer's deltas and an absolute
// position in a window larger than the picture (centred 1:1) put the cursor on the same
// picture pixel, and a click there presses the button under it.
TEST_F(StartupFirstRun, AbsoluteAndRelativeMotionMoveTheCursorAlike) {
    auto game = Start();
    ASSERT_EQ(game->GetCurrentSceneIndex(), kSceneMenuMain);
    ASSERT_NE(MainWindowHandle, nullptr);
    // The picture is 1024 by 768, so centring it leaves (1280 - 1024) / 2 = 128 at the left and
    // (960 - 768) / 2 = 96 at the top. The absolute position below adds these margins.
    SDL_SetWindowSize(MainWindowHandle, 1280, 960);  // the picture from (128, 96)
    GComponent* exit = MenuButton(*game, 6);
    ASSERT_NE(exit, nullptr);
    // Aims at the middle of the button, in picture coordinates.
    int x = 0, y = 0;
    exit->GetScreenPosition(x, y);
    x += exit->GetWidth() / 2;
    y += exit->GetHeight() / 2;

    game->SetMousePosition(10, 10);
    SDL_MouseMotionEvent delta{};
    delta.xrel = x - 10;
    delta.yrel = y - 10;
    SendMouseMotion(*game, delta, true);
    EXPECT_EQ(game->GetMouseX(), x);
    EXPECT_EQ(game->GetMouseY(), y);

    // Moves the cursor away again; otherwise the absolute motion would pass on the position left
    // by the relative one.
    game->SetMousePosition(10, 10);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 128 + x;
    motion.motion.y = 96 + y;
    HandleWindowMessage(*game, motion);
    EXPECT_EQ(game->GetMouseX(), x);
    EXPECT_EQ(game->GetMouseY(), y);
    EXPECT_EQ(game->GetHover(), exit);

    // The event's own coordinates stay 0, so the click can reach the button only through the
    // cursor position set by the motion before it.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.clicks = 1;
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    HandleWindowMessage(*game, press);
    HandleWindowMessage(*game, release);
    auto* menu = static_cast<GSceneMenuMain*>(game->GetScene(kSceneMenuMain));
    EXPECT_TRUE(menu->GetQuitBox().IsModal());
    SDL_SetWindowSize(MainWindowHandle, 1024, 768);
}

// The expected widths fit 212 * percent / 100 rounded down: 1 gives 2.12, so 2, and 50 gives 106.
// Values below 0 and above 100 stay at the ends of the bar.
TEST(StartupLoadingBar, WidthIsClampedToTheBar) {
    const struct {
        int percent;
        int width;
    } cases[] = {{-20, 0}, {0, 0}, {1, 2}, {50, 106}, {100, 212}, {101, 212}, {1000000, 212}};
    for (const auto& c : cases) EXPECT_EQ(LoadingBarWidth(c.percent), c.width) << c.percent;
}

// The program itself, from a copy of the program folder, started from the folder cwd: waits
// until the first-run check has run (the window exists by then), closes it as the window's
// close request does (SDL turns SIGTERM into one) and answers the wait status.
int RunProgram(const fs::path& root, const fs::path& cwd, const fs::path& wait_for) {
    // On Linux a result of -1 does not satisfy WIFEXITED, so a failed fork or wait fails the
    // caller's assertion instead of passing for a clean exit.
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const std::string path = (root / "GameKL").string();
        // The child leaves through _exit, so it neither runs the test program's exit handlers nor
        // flushes its copied buffers. 126 means the folder could not be entered, 127 that the
        // program could not be started.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The signal is sent after the deadline too; the caller's checks then show that the awaited
    // file is missing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(wait_for) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGTERM);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

class StartupProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path program = fs::path(KL_PROGRAM_DIR) / "GameKL";
        ASSERT_TRUE(fs::exists(program));
        CopySampleData(root_);
        // The program is run from inside the data copy, so the files it writes there can be
        // checked and vanish with the folder.
        fs::copy_file(program, root_ / "GameKL");
    }
    kl::TestFolder folder_{"startup-program"};
    kl::TestFolder elsewhere_{"startup-cwd"};
    fs::path root_ = folder_.Path();
};

TEST_F(StartupProgram, RealProgramStartsAndEndsWithStatusZero) {
    const int status = RunProgram(root_, root_, root_ / "menu.ctl");
    // The exit status means something only after a normal exit, so a death by signal is ruled out
    // first.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(root_ / "Users" / "Player" / "control.usr"));
    EXPECT_TRUE(fs::exists(root_ / "rizud_game.aac"));
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadText(root_ / "error.log");
}

TEST_F(StartupProgram, ErrorLogLandsInTheDataFolderWhereverTheProgramStarts) {
    // Marks the first run as done, so that the start reads the damaged menu.ctl instead of writing
    // a new one.
    WriteText(root_ / "nofirst.ctl", "");
    // The first byte announces 6 characters, as "Player" has, but only 3 follow. Reading it fails
    // and produces the error.log that RunProgram waits for.
    WriteText(root_ / "menu.ctl", std::string("\x06Pla", 4));  // cut inside the name
    const int status = RunProgram(root_, elsewhere_.Path(), root_ / "error.log");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(root_ / "error.log"));
    EXPECT_FALSE(fs::exists(fs::path(elsewhere_.Path()) / "error.log"));
}

// The program run to its own end with extra environment settings; its wait status (-1 when it
// had to be killed after 60 s).
int RunToEnd(const fs::path& root, const std::vector<std::pair<std::string, std::string>>& environment) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Set in the child after the fork, so the test process and later tests keep their own
        // environment.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        const std::string path = (root / "GameKL").string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // With WNOHANG, 0 means the child is still running, so the loop can watch the deadline between
    // polls.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie is left behind.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

TEST_F(StartupProgram, AFailedStartEndsWithStatusOne) {
    // SDL knows no driver of this name, so its video start fails and the program has to report
    // that through its status.
    const int status = RunToEnd(root_, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(StartupProgram, AScriptWithoutItsOutputFolderEndsWithStatusThree) {
    WriteText(root_ / "steps.txt", "quit\n");
    // Only the script is named, without a folder for its output. The program must refuse before
    // the first-run step, hence no nofirst.ctl.
    const int status = RunToEnd(root_, {{"KL_SCRIPT", (root_ / "steps.txt").string()}});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_FALSE(fs::exists(root_ / "nofirst.ctl"));  // the game never started
}

}  // namespace
