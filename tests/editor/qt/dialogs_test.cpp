// The language dialog and the about box: their texts, the language stored for the next start,
// and the View menu's switches.
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include "editor/editor_commands.h"
#include "editor/qt/about_dialog.h"
#include "editor/qt/language_dialog.h"
#include "editor/view_switches.h"
#include "engine/platform/language_files.h"
#include "map/minimap.h"
#include "sim/session.h"
#include "tests/editor/qt/editor_window_fixture.h"

namespace kl::test {
namespace {

// Opens the editor's modal dialogs through their menu commands and checks their texts and effects,
// then toggles the view switches. A modal dialog holds up the command that opened it, so a test
// queues its answers in ModalAnswers first and runs the command afterwards. The answers then act
// inside the open dialog and close it. Language results are read from language.ctl and from the
// menus, both in the same run and after a second Start on the same folder.
class EditorWindowDialogs : public EditorWindowTest {};

TEST_F(EditorWindowDialogs, LanguageChosenIsTheMenusLanguageAfterARestart) {
    CMainFrame& frame = Start();
    ModalAnswers answers;
    std::vector<std::string> listed;
    answers.Then([&](QDialog& dialog) {
        auto* language = dynamic_cast<ALanguage*>(&dialog);
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Язык");
        for (int i = 0; i < language->GetList()->count(); ++i) listed.push_back(language->GetList()->item(i)->text().toStdString());
        EXPECT_EQ(language->GetList()->currentItem()->text().toStdString(), "RUSSIAN");
        EXPECT_EQ(language->GetOkButton()->text().toStdString(), "Готово");
        WritePicture(dialog, "editor-language.png");
        // Looks the row up by name, so the test does not depend on the order in which the
        // languages are listed.
        language->GetList()->setCurrentRow(int(std::find(listed.begin(), listed.end(), "ENGLISH") - listed.begin()));
        language->GetOkButton()->click();
    });
    frame.RunCommand(kCommandLanguage);
    // No answer left over means that the dialog really opened; without this check, the
    // expectations inside the callback could be skipped unnoticed.
    EXPECT_EQ(answers.Left(), 0u);
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "ENGLISH"), listed.end());
    // Stored where both programs read it; this run keeps its texts.
    EXPECT_STREQ(ReadLanguageControl(std::string(root_.string() + "/").c_str()).c_str(), "ENGLISH");
    // The menu stays Russian after the choice, because the stored language is applied at the next
    // start.
    EXPECT_EQ(frame.menuBar()->actions()[0]->text().toStdString(), "&Файл");

    // Chosen again in this run: the dialog shows the new choice.
    ModalAnswers again;
    again.Then([](QDialog& dialog) {
        auto& language = dynamic_cast<ALanguage&>(dialog);
        EXPECT_EQ(language.GetList()->currentItem()->text().toStdString(), "ENGLISH");
        dialog.reject();
    });
    frame.RunCommand(kCommandLanguage);

    // Starting again on the same folder picks up the stored choice, and the menu texts change to
    // English.
    CMainFrame& restarted = Start();
    EXPECT_EQ(restarted.menuBar()->actions()[0]->text().toStdString(), "&File");
    EXPECT_EQ(restarted.GetAction(kCommandAbout)->text().toStdString(), "&About EditKL...");
}

TEST_F(EditorWindowDialogs, LanguageCancelledOrWithNothingSelected) {
    CMainFrame& frame = Start();
    // ReadFileText gives an empty string for a missing file, so the comparison also works when no
    // language has been stored yet.
    const std::string before = ReadFileText(root_ / "language.ctl");
    ModalAnswers answers;
    // The two answers are used in order, one per command below: the first cancels, the second
    // accepts without a selection.
    answers.Then([](QDialog& dialog) { dialog.reject(); });
    answers.Then([](QDialog& dialog) {
        auto& language = dynamic_cast<ALanguage&>(dialog);
        language.GetList()->clearSelection();
        language.GetOkButton()->click();
    });
    frame.RunCommand(kCommandLanguage);
    EXPECT_EQ(ReadFileText(root_ / "language.ctl"), before) << "cancel changes nothing";
    frame.RunCommand(kCommandLanguage);
    // The length is passed explicitly because a string built from the literal alone would end at
    // the first zero byte and come out empty.
    EXPECT_EQ(ReadFileText(root_ / "language.ctl"), std::string("\0\0", 2)) << "an empty name";
}

TEST_F(EditorWindowDialogs, AboutBoxInTheInterfaceLanguage) {
    CMainFrame& frame = Start();
    ModalAnswers answers;
    answers.Then([](QDialog& dialog) {
        auto& about = dynamic_cast<CAboutDlg&>(dialog);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "О программе EditKL");
        std::vector<std::string> texts;
        // Labels without text are left out, so the comparison covers just the two visible lines,
        // in the order Qt returns them.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts.push_back(label->text().toStdString());
        EXPECT_EQ(texts, (std::vector<std::string>{"Редактор Карвонии, версия 1.0", "Редактор кампаний, миссий и карт"}));
        EXPECT_EQ(dialog.font().pixelSize(), 14);
        WritePicture(dialog, "editor-about.png");
        about.GetOkButton()->click();
    });
    frame.RunCommand(kCommandAbout);
    EXPECT_EQ(answers.Left(), 0u);
}

TEST_F(EditorWindowDialogs, ViewSwitchesTurnOverAndBack) {
    CMainFrame& frame = Start();
    QAction* diagnostic = frame.GetAction(kCommandDiagnosticMap);
    ASSERT_NE(MAIN_MINIMAP, nullptr);
    // The diagnostic map starts out shown, so the first Ctrl+M turns it off and the second turns
    // it on again. The switch, the minimap and the menu's check mark have to agree after both.
    for (bool expected : {false, true}) {
        QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(DiagnosticMapShown, expected);
        EXPECT_EQ(MAIN_MINIMAP->diagnostic, expected ? 1 : 0);
        EXPECT_EQ(diagnostic->isChecked(), expected);
    }
    // Cleared beforehand so that a request found set afterwards must come from the mission tree
    // command.
    LeftPaneRefreshRequested = false;
    frame.RunCommand(kCommandMissionTree);
    EXPECT_FALSE(MissionTreeShown);
    EXPECT_FALSE(frame.GetAction(kCommandMissionTree)->isChecked());
    EXPECT_TRUE(LeftPaneRefreshRequested);
    // Running the command again restores the switch, which shows that it toggles and does not
    // merely turn the tree off.
    frame.RunCommand(kCommandMissionTree);
    EXPECT_TRUE(MissionTreeShown);

    frame.RunCommand(kCommandToolbar);
    EXPECT_FALSE(frame.GetToolBar()->isVisible());
    EXPECT_FALSE(frame.GetAction(kCommandToolbar)->isChecked());
    frame.RunCommand(kCommandToolbar);
    EXPECT_TRUE(frame.GetToolBar()->isVisible());
    EXPECT_TRUE(frame.GetAction(kCommandToolbar)->isChecked());
}

}  // namespace
}  // namespace kl::test
