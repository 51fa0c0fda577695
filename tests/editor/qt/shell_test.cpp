// The editor's window as a user first meets it, its first run, its splash, and the program
// itself started on a copy of the program folder.
#include <QMenuBar>
#include <QProcess>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include "editor/qt/splash_window.h"
#include "editor/qt/view_left.h"
#include "editor/qt/view_right.h"
#include "engine/base/cp1251.h"
#include "tests/editor/qt/editor_window_fixture.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

// Checks what a start of the editor shows and leaves behind: the window's layout and menus, the
// first run's files, the splash, and the exit codes of the program. The window tests run the
// editor inside this process and look at its widgets, while the program tests start the executable
// on its own folder copy and see just its exit code and files. Settings and default files are
// changed before the start, since the start is what reads them. Menu titles are compared without
// the "&" that marks the access key.
std::vector<std::string> MenuTitles(CMainFrame& frame) {
    std::vector<std::string> titles;
    for (QAction* action : frame.menuBar()->actions()) titles.push_back(action->text().remove('&').toStdString());
    return titles;
}

class EditorWindowShell : public EditorWindowTest {};

TEST_F(EditorWindowShell, CampaignOpensInAMaximisedWindowWithMenusToolsAndTwoPanes) {
    CMainFrame& frame = Start();
    EXPECT_EQ(Title(), "Campaign.klc - EditKL");
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_TRUE(frame.isActiveWindow());
    EXPECT_EQ(MenuTitles(frame), (std::vector<std::string>{"Файл", "Правка", "Вид", "Справка"}));
    int buttons = 0;
    // Separators are actions of the toolbar too, so they count as zero here.
    for (QAction* action : frame.GetToolBar()->actions()) buttons += action->isSeparator() ? 0 : 1;
    EXPECT_EQ(buttons, 4);
    ASSERT_EQ(frame.GetSplitter()->count(), 2);
    EXPECT_EQ(frame.GetSplitter()->widget(0), LeftPaneView);
    EXPECT_EQ(frame.GetSplitter()->widget(1), RightPaneView);
    EXPECT_GE(LeftPaneView->width(), 130);
    EXPECT_GT(RightPaneView->width(), LeftPaneView->width());
    // The device reports the right pane's place on the screen.
    const G_RECT& render = GetEditorRenderWindow();
    // The render area is given in screen coordinates, hence mapToGlobal for its left edge and a
    // difference for its width.
    EXPECT_EQ(render.right - render.left, RightPaneView->width());
    EXPECT_EQ(render.left, RightPaneView->mapToGlobal(QPoint(0, 0)).x());
    // The law popups: paste items wait for the clipboard.
    QMenu* law = frame.GetLawPopup(0);
    ASSERT_NE(law, nullptr);
    ASSERT_EQ(law->actions().size(), 11);
    EXPECT_TRUE(law->actions()[0]->isEnabled());
    EXPECT_FALSE(law->actions()[1]->isEnabled());
    WritePicture(frame, "editor-shell.png");
    EXPECT_TRUE(frame.close());
    // The log is read after the editor has gone, so messages from its shutdown count too.
    Stop();
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(EditorWindowShell, FirstRunCopiesAndMakesThePlayerOnceOnly) {
    // A text of the test's own, so that finding it in the root folder proves the copy came from
    // Init.
    WriteFileText(root_ / "Init" / "defaults.txt", "first-run default");
    Start();
    EXPECT_TRUE(fs::exists(root_ / "nofirst.ctl"));
    EXPECT_EQ(ReadFileText(root_ / "defaults.txt"), "first-run default");
    EXPECT_TRUE(fs::exists(root_ / "Users" / "Player" / "control.usr")) << "saved once the document exists";
    EXPECT_EQ(std::string(Document().profile.playerName.c_str()), "Player");
    EXPECT_TRUE(fs::exists(root_ / "menu.ctl"));
    Stop();

    // Deletes what the first run made but leaves nofirst.ctl. If the second start took itself for
    // a first run, both would be back.
    fs::remove(root_ / "defaults.txt");
    fs::remove_all(root_ / "Users");
    Start();
    EXPECT_FALSE(fs::exists(root_ / "defaults.txt"));
    EXPECT_FALSE(fs::exists(root_ / "Users" / "Player" / "control.usr"));
}

TEST_F(EditorWindowShell, SplashShowsItsPictureWhileTheEngineLoads) {
    // The sample settings have the splash switched off. The file holds CP1251 text, so both
    // strings are given in that encoding, and the ASSERT stops the test when the line isn't found.
    ASSERT_TRUE(ReplaceInFile(root_ / "game.cfg", "Использовать заставку = Нет"_cp.c_str(),
                              "Использовать заставку = Да"_cp.c_str()));
    int pictures = 0;
    // The observer is called during Start and counts into a local variable, so it must be taken
    // off again before this test returns.
    SetSplashObserver([&](CSplashWindow& window) {
        ++pictures;
        EXPECT_EQ(window.size(), QSize(480, 320));
        WritePicture(window, "editor-splash.png");
    });
    Start();
    SetSplashObserver(nullptr);
    EXPECT_EQ(pictures, 1);
    // The first byte is 10, the number of characters in "start2.jpg" after it. The escape ends at
    // the "s", which is no hex digit.
    EXPECT_EQ(ReadFileText(root_ / "starter2.ctl"), "\x0Astart2.jpg");
    EXPECT_EQ(Title(), "Campaign.klc - EditKL");
    Stop();
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(EditorWindowShell, SplashOffWritesNoMessage) {
    Start();
    // With the sample settings as they are, the splash is off and neither message file may appear.
    EXPECT_FALSE(fs::exists(root_ / "starter.ctl"));
    EXPECT_FALSE(fs::exists(root_ / "starter2.ctl"));
}

TEST_F(EditorWindowShell, WithoutAFileTheDocumentIsNew) {
    CMainFrame& frame = Start("");
    // The placeholder stands in the title alone; the document's path stays empty.
    EXPECT_EQ(Title(), "Без названия - EditKL");
    EXPECT_EQ(MenuTitles(frame)[0], "Файл");
    EXPECT_EQ(Document().GetPathName(), "");
}

class EditorProgram : public EditorProgramTest {};

TEST_F(EditorProgram, ScreenshotOfTheShownWindowEndsWithZero) {
    const std::string picture = (root_ / "shown.png").string();
    // Run makes the program folder the working directory, so the relative campaign path is found
    // there.
    EXPECT_EQ(Run({QStringLiteral("Maps/Campaign/Campaign.klc"), QStringLiteral("--screenshot"),
                   QString::fromStdString(picture)}),
              0);
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_TRUE(fs::exists(root_ / "rizud.aac"));
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadFileText(root_ / "error.log");
    // A picture that cannot be written: not zero.
    fs::create_directories(root_ / "folder.png");
    // A folder already has the picture's name, so writing fails and gives 1. The switch without
    // its path gives 2.
    EXPECT_EQ(Run({QStringLiteral("--screenshot"), QString::fromStdString((root_ / "folder.png").string())}), 1);
    EXPECT_EQ(Run({QStringLiteral("--screenshot")}), 2);
}

TEST_F(EditorProgram, RegistrationSwitchesEndAtOnceWithoutAWindow) {
    // The two options cover both prefixes, "/" and "-", and different letter cases.
    for (const char* option : {"/RegServer", "-UNREGSERVER"}) EXPECT_EQ(Run({QString::fromLatin1(option)}), 0) << option;
    // A first start writes nofirst.ctl, so its absence shows that the program ended before that
    // point.
    EXPECT_FALSE(fs::exists(root_ / "nofirst.ctl")) << "nothing started";
}

}  // namespace
}  // namespace kl::test
