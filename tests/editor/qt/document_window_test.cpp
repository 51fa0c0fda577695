// The document's title and modified state as the window shows them, opening and saving that
// fail, and the prompt before a modified document is left.
#include <QMenuBar>

#include "editor/editor_commands.h"
#include "editor/left_pane_command.h"
#include "engine/base/cp1251.h"
#include "tests/editor/qt/editor_window_fixture.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

// Takes a running editor window through edits, saves, opens and closes, and checks the title, the
// modified flag and the files on disk after each act. Each test starts the editor on its own copy
// of the program folder, so campaign files may be removed or damaged freely. Calls that show a
// modal box block until it is answered, so a ModalAnswers with the expected clicks is set up
// before the call and asked afterwards what it saw. The state carries on from one act to the next
// inside a test, which makes the order of the steps part of what is tested.
class EditorWindowDocument : public EditorWindowTest {};

// The two titles differ by the " *" after the file name. They also serve as the expected modified
// state in the step table below.
constexpr const char* kClean = "Campaign.klc - EditKL";
constexpr const char* kModified = "Campaign.klc * - EditKL";

TEST_F(EditorWindowDocument, TitleFollowsTheModifiedState) {
    CMainFrame& frame = Start("");
    // The start-up document translates the menu and queues nothing (the left pane's restoring
    // of the autosave is pending or has run on its first tick); a later New queues the tree's
    // clearing and translates nothing again.
    EXPECT_TRUE(Document().menuTranslated);
    EXPECT_TRUE(StartupDocumentDone);
    EXPECT_TRUE(LEFT_PANE_COMMAND == kLeftPaneReadAutosave || LEFT_PANE_COMMAND == kLeftPaneNone) << LEFT_PANE_COMMAND;
    // A second translation would overwrite the marker text, so finding it unchanged after New
    // shows that the menu was left alone.
    QAction* file_menu = frame.menuBar()->actions()[0];
    file_menu->setText(QStringLiteral("marked"));
    frame.RunCommand(kCommandFileNew);
    EXPECT_EQ(LEFT_PANE_COMMAND, kLeftPaneClearTree);
    EXPECT_EQ(file_menu->text(), QStringLiteral("marked"));

    const std::string path = (root_ / "Maps/Campaign/Campaign.klc").string();
    const std::string other = (root_ / "Copy.klc").string();
    // Read before the first save, because the saves in the steps below write over this same file.
    const std::string original = ReadFileText(path);
    // Each step starts from the state the one before it left, so steps can't be reordered on their
    // own. Two sources make the document modified: a marked edit and the undo state. After "an
    // edit" and "an undo step after it", clearing the undo state alone still leaves the mark; a
    // save clears both. An ASSERT inside a lambda leaves that lambda and not the loop.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* title;
    } steps[] = {
        {"open", [&] { ASSERT_TRUE(frame.OpenFile(path)); }, kClean},
        {"first edit", [] { MarkDocumentModified(); }, kModified},
        {"second edit: one mark", [] { MarkDocumentModified(); }, kModified},
        {"save (Ctrl+S)", [&] { QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier); }, kClean},
        {"an undo step", [] { SetUndoModified(true); }, kModified},
        {"undone back to the oldest state", [] { SetUndoModified(false); }, kClean},
        {"an edit", [] { MarkDocumentModified(); }, kModified},
        {"an undo step after it", [] { SetUndoModified(true); }, kModified},
        {"all undone: the edit keeps it modified", [] { SetUndoModified(false); }, kModified},
        {"save", [&] { ASSERT_TRUE(frame.SaveDocument()); }, kClean},
        {"not modified: stays", [] { SetDocumentModified(false); }, kClean},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Title(), step.title) << step.what;
        // The title is turned into a std::string so that the text is compared and not the pointer:
        // a step with kClean expects false, one with kModified true.
        EXPECT_EQ(Document().IsModified(), std::string(step.title) == kModified) << step.what;
    }
    // SaveToNewPath tells about the latest save: false after the saves in place, true once the
    // document goes from Campaign.klc to Copy.klc.
    EXPECT_FALSE(SaveToNewPath);
    ASSERT_TRUE(Document().OnSaveDocument(other));
    EXPECT_TRUE(SaveToNewPath);
    EXPECT_EQ(Title(), "Copy.klc - EditKL");
    // The save before has moved the document to Copy.klc, so the same argument now means a save in
    // place.
    ASSERT_TRUE(Document().OnSaveDocument(other));
    EXPECT_FALSE(SaveToNewPath) << "saved again to its own path";
    // Saved in place byte for byte.
    EXPECT_EQ(ReadFileText(path), original);
    // Saving as Copy.klc adds nothing to the list. Opening that file further down does, and puts
    // it in front.
    EXPECT_EQ(frame.GetRecentFiles().Paths(), (std::vector<std::string>{path}));

    // The recent files outlive the run; the file saved under the new path holds the same tree.
    ASSERT_TRUE(frame.OpenFile(other));
    // Two campaigns, four missions and four maps make ten.
    EXPECT_EQ(Document().Tree().NodeCount(), 10u);
    // Start ends the running editor first, so `frame` must not be used from here on.
    CMainFrame& again = Start("");
    EXPECT_EQ(again.GetRecentFiles().Paths(), (std::vector<std::string>{other, path}));
}

TEST_F(EditorWindowDocument, OpenThatFailsChangesNothingAndSaysSo) {
    CMainFrame& frame = Start();
    const std::string path = Document().GetPathName();
    MarkDocumentModified();
    const std::string whole = ReadFileText(root_ / "Maps/Campaign/Campaign.klc");
    // Half a file can be opened but breaks off while it is read; the missing one can't be opened
    // at all. Both must end in the same message.
    WriteFileText(root_ / "cut.klc", whole.substr(0, whole.size() / 2));
    for (const char* name : {"cut.klc", "missing.klc"}) {
        ModalAnswers answers;
        answers.Click(QStringLiteral("OK"));
        EXPECT_FALSE(frame.OpenFile((root_ / name).string())) << name;
        // Exactly one box: OpenFile reports the failure and doesn't ask about the modified
        // document first.
        ASSERT_EQ(answers.Seen().size(), 1u) << name;
        EXPECT_EQ(answers.Seen()[0], kl::Cp1251ToUtf8("Не удалось открыть файл:"_cp.view()) + "\n" + (root_ / name).string());
        EXPECT_EQ(Title(), kModified) << name;
        EXPECT_EQ(Document().GetPathName(), path);
        EXPECT_EQ(frame.GetRecentFiles().Paths(), (std::vector<std::string>{path}));
    }
    EXPECT_NE(ErrorLog().find("cut.klc"), std::string::npos) << "the walk names the damaged file";
}

TEST_F(EditorWindowDocument, CloseWhileModified) {
    CMainFrame& frame = Start();
    MarkDocumentModified();
    {
        ModalAnswers answers;
        answers.Click(QStringLiteral("Отмена"));
        // close() answers false when the window refuses to close, here because the prompt was
        // cancelled.
        EXPECT_FALSE(frame.close());
        EXPECT_EQ(answers.Left(), 0u);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(Title(), kModified);
    }
    {
        // A save that fails: the campaign file's place is taken by a folder.
        const fs::path file = root_ / "Maps/Campaign/Campaign.klc";
        const std::string kept = ReadFileText(file);
        fs::remove(file);
        fs::create_directory(file);
        ModalAnswers answers;
        // Answered in this order: the prompt first, then the box about the failed save.
        answers.Click(QStringLiteral("Сохранить"));
        answers.Click(QStringLiteral("OK"));
        EXPECT_FALSE(frame.close());
        EXPECT_EQ(answers.Left(), 0u);
        ASSERT_EQ(answers.Seen().size(), 2u);
        EXPECT_EQ(answers.Seen()[0], "Сохранить изменения в файле?\nCampaign.klc");
        // rfind with position 0 tests whether the text begins with the message; what follows it is
        // left open.
        EXPECT_EQ(answers.Seen()[1].rfind(kl::Cp1251ToUtf8("Не удалось сохранить файл:"_cp.view()), 0), 0u);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(Title(), kModified) << "a failed save leaves the document modified";
        // The folder is still empty, so remove takes it away and the campaign file can be put
        // back.
        fs::remove(file);
        WriteFileText(file, kept);
    }
    {
        ModalAnswers answers;
        answers.Click(QStringLiteral("Не сохранять"));
        EXPECT_TRUE(frame.close());
        EXPECT_FALSE(frame.isVisible());
    }
}

TEST_F(EditorWindowDocument, CloseWithSaveWritesTheCampaign) {
    CMainFrame& frame = Start();
    const fs::path file = root_ / "Maps/Campaign/Campaign.klc";
    const std::string kept = ReadFileText(file);
    // With the old file left in place, equal bytes would prove nothing. Removed, it can come back
    // only through the save.
    fs::remove(file);
    MarkDocumentModified();
    ModalAnswers answers;
    // One answer for one box. A second box would find no step waiting and would keep close() from
    // returning.
    answers.Click(QStringLiteral("Сохранить"));
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(ReadFileText(file), kept);
}

}  // namespace
}  // namespace kl::test
