// The engine inside the editor on a copy of the generated program folder: StartEngine's steps
// and StartSession's editor build, then the tear-down.
#include "editor/editor_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "editor/editor_modes.h"
#include "editor/law_pictures.h"
#include "engine/base/cp1251.h"
#include "engine/platform/platform.h"
#include "engine/base/random.h"
#include "engine/text/language_texts.h"
#include "map/game_resources.h"
#include "map/minimap.h"
#include "map/world_file.h"
#include "sim/object_pool.h"
#include "sim/session.h"
#include "sim/session_mission.h"
#include "tests/editor/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the engine start, session start and shutdown on a private copy of the sample folder, and
// checks what they leave in globals and on disk. The fixture copies the folder and enters editor
// mode before an engine exists. A test then edits files in the copy or fills in start hooks, and
// Start carries the engine through its steps. The hooks record what the engine asks for, so the
// splash and font paths can be checked without a real splash window or installed fonts.
constexpr uint32_t kEditorMinimapFrame = 0x40D040;

class EditorEngineSample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(KL_PROGRAM_DIR) / "cursor.png")) << "no sample data";
        kl::test::CopyEditorSampleData(root_);
        EnterEditorMode();
    }
    void TearDown() override {
        // The engine is destroyed first, while the language texts and editor mode are still in
        // place. Both are process-wide, so leaving them set would carry over into the next test.
        engine_.reset();
        GetLanguageTexts()->Release();
        LeaveEditorMode();
    }
    // Brings the engine up in a fixed order: platform and device, first-run check, then
    // StartEngine with the hooks. File changes a test wants the start to see must be made before
    // this call. The fixture keeps ownership, and the returned reference is good until TearDown
    // resets the engine.
    EditorEngine& Start(const ENGINE_START_HOOKS& hooks = {}) {
        engine_ = std::make_unique<EditorEngine>(EDITOR_ENGINE_OPTIONS{root_.string(), nullptr, 1024, 768});
        EXPECT_TRUE(engine_->CreatePlatformAndDevice({0, 0, 1024, 768}));
        engine_->CheckFirstRun();
        engine_->StartEngine(hooks);
        return *engine_;
    }
    // Looks for the line that turns the splash off, converted to code page 1251 to match the bytes
    // of the file. It therefore works only from a file that still has the splash off, and passing
    // false merely confirms that the line is there. A failed ASSERT leaves this helper but not the
    // calling test.
    void SetSplash(bool on) {
        ASSERT_TRUE(kl::test::ReplaceInFile(root_ / "game.cfg", "Использовать заставку = Нет"_cp.c_str(),
                                            on ? "Использовать заставку = Да"_cp.c_str()
                                               : "Использовать заставку = Нет"_cp.c_str()));
    }

    // Must stay above root_, because members are initialised in declaration order and root_ takes
    // its path from this folder.
    kl::TestFolder folder_{"editor-engine"};
    fs::path root_ = folder_.Path();
    std::unique_ptr<EditorEngine> engine_;
};

TEST_F(EditorEngineSample, StartsInTheEditorsBuildAndTheSessionHasNoMap) {
    EXPECT_TRUE(GetWorldFileSetup().editor);
    EXPECT_FALSE(GetWorldFileSetup().landscape.game);
    EditorEngine& engine = Start();
    ASSERT_NE(engine.GetDevice(), nullptr);
    EXPECT_EQ(engine.GetDevice()->GetWidth(), 1024);
    EXPECT_GE(engine.GetDevice()->GetArialFont(), 0);
    EXPECT_TRUE(GetLanguageTexts()->IsLoaded());
    EXPECT_NE(GetGameResources().sprites, nullptr);
    // Neither answer file is copied by the fixture, so finding this one means the start wrote it.
    EXPECT_TRUE(fs::exists(root_ / "rizud.aac")) << "the editor's answer file";
    EXPECT_FALSE(fs::exists(root_ / "rizud_game.aac"));
    EXPECT_FALSE(fs::exists(root_ / "starter.ctl")) << "the splash is off";
    EXPECT_FALSE(engine.SplashShown());
    for (int32_t picture : {OperandPictures.empty, OperandPictures.digit, OperandPictures.location, OperandPictures.text})
        EXPECT_GE(picture, 0);

    // StartSession's editor build: the session objects without a map, no seed drawn, the view
    // not active, the empty trace files.
    fs::remove(root_ / "net.log");
    // The two trace files cover both cases: net.log is missing and has to be created, move.log has
    // old content and has to be emptied.
    kl::test::WriteFileText(root_ / "move.log", "old");
    // A known value, so that a seed drawn during the session start would show up as a change.
    RANDOM_STATE = 12345;
    engine.StartSessionState();
    EXPECT_TRUE(SESSION_RUNNING);
    EXPECT_EQ(GameViewActive, 0);
    EXPECT_EQ(RANDOM_STATE, 12345u);
    ASSERT_NE(MAIN_MINIMAP, nullptr);
    EXPECT_EQ(MAIN_MINIMAP->frame_colour, kEditorMinimapFrame);
    EXPECT_EQ(MAIN_MINIMAP->diagnostic, 1);
    EXPECT_EQ(CURRENT_MISSION, nullptr);
    EXPECT_EQ(LoadedMapCount, 0);
    for (int id = 0; id < kPoolCount; ++id) EXPECT_NE(GetPool(id), nullptr) << id;
    EXPECT_TRUE(fs::exists(root_ / "net.log"));
    EXPECT_EQ(fs::file_size(root_ / "move.log"), 0u);

    // Called here rather than left to TearDown, so the cleared globals can be checked while the
    // test is still running.
    engine.Shutdown();
    EXPECT_FALSE(SESSION_RUNNING);
    EXPECT_EQ(MAIN_MINIMAP, nullptr);
    EXPECT_EQ(GetGameResources().sprites, nullptr);
    EXPECT_EQ(CurrentPlatform, nullptr);
    // error.log is not copied either, so its presence means this run reported something; the
    // message then prints its text.
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << kl::test::ReadFileText(root_ / "error.log");
}

TEST_F(EditorEngineSample, SplashOnSendsItsPictureAndLoadsOnTheWorker) {
    SetSplash(true);
    std::string taken;
    ENGINE_START_HOOKS hooks;
    // Takes the picture name before the job starts, then polls until the worker has finished.
    // Because the hook returns only after that, the resources can be checked as soon as Start
    // returns.
    hooks.showSplash = [&](SplashReceiver& receiver, CSplashScreen& splash, std::function<void()> job) {
        taken = receiver.Refresh();
        ASSERT_TRUE(splash.StartSplash(std::move(job)));
        while (!splash.IsJobDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    EditorEngine& engine = Start(hooks);
    EXPECT_TRUE(engine.SplashShown());
    EXPECT_EQ(taken, "start2.jpg");
    // The first byte is 10, the length of "start2.jpg". The escape ends before the "s" because
    // that is not a hexadecimal digit.
    EXPECT_EQ(kl::test::ReadFileText(root_ / "starter.ctl"), "\x0Astart2.jpg");
    EXPECT_EQ(kl::test::ReadFileText(root_ / "starter2.ctl"), "\x0Astart2.jpg");
    EXPECT_NE(GetGameResources().sprites, nullptr) << "the worker loaded";
    SPLASH_PICTURE picture;
    EXPECT_TRUE(LoadSplashPicture(engine.GetProgramOsFolder(), taken, picture));
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << kl::test::ReadFileText(root_ / "error.log");
}

TEST_F(EditorEngineSample, MissingLanguageFontAddsTheFolderFontsUpToTenAndRemovesThemAtTheEnd) {
    ASSERT_TRUE(kl::test::ReplaceInFile(root_ / "russian.lng", "FONT=DejaVu Sans", "FONT=No Such Face"));
    // Twelve candidates, font10.TTF to font21.TTF, are two more than the ten expected below.
    // Numbering from 10 gives names of equal length, so name order and number order agree.
    for (int i = 0; i < 12; ++i) kl::test::WriteFileText(root_ / ("font" + std::to_string(10 + i) + ".TTF"), "font");
    std::vector<std::string> asked, added;
    std::vector<int> removed;
    ENGINE_START_HOOKS hooks;
    hooks.fontInstalled = [&](const std::string& face) {
        asked.push_back(face);
        return face == "DejaVu Sans";
    };
    hooks.addFont = [&](const std::string& path) {
        added.push_back(fs::path(path).filename().string());
        // The handle is the index of the font just recorded: the first call returns 0 and the
        // tenth returns 9.
        return int(added.size()) - 1;
    };
    hooks.removeFont = [&](int handle) { removed.push_back(handle); };
    EditorEngine& engine = Start(hooks);
    EXPECT_EQ(asked, std::vector<std::string>{"No Such Face"});
    ASSERT_EQ(added.size(), 10u);
    EXPECT_EQ(added.front(), "font10.TTF");
    EXPECT_EQ(engine.GetAddedFonts().size(), 10u);
    // Shutdown runs inside the body because the hooks capture local vectors by reference, and
    // TearDown comes after those are gone.
    engine.Shutdown();
    EXPECT_EQ(removed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(EditorEngineSample, InstalledLanguageFontAddsNothing) {
    // Gives the folder a font that could be added, so a count of zero comes from the installed
    // face and not from a lack of candidates.
    kl::test::WriteFileText(root_ / "extra.ttf", "font");
    int added = 0;
    ENGINE_START_HOOKS hooks;
    hooks.fontInstalled = [](const std::string& face) { return face == "DejaVu Sans"; };
    hooks.addFont = [&](const std::string&) { return ++added; };
    Start(hooks);
    EXPECT_EQ(added, 0);
}

}  // namespace
