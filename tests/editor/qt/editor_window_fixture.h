#pragma once
// The editor started in this process on a fresh copy of the generated program folder, and the
// answers to the modal boxes it shows. Extend it for each part of the editor: start, reach the
// window's parts through CMainFrame, answer its boxes, take its picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_document.h"
#include "editor/qt/edit_kl_app.h"
#include "editor/qt/main_frame.h"
#include "editor/qt/tree_ctrl.h"
#include "editor/qt/view_left.h"
#include "tests/editor/editor_fixture.h"

namespace kl::test {

// Handles the modal dialogs that appear, in order: each step gets the dialog and answers it
// (clicks a button, say). Steps left over when the object goes were never needed.
class ModalAnswers {
public:
    using Step = std::function<void(QDialog& dialog)>;

    ModalAnswers() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    void Then(Step step) { steps_.push_back(std::move(step)); }
    // Clicks the button whose text (without "&") is `text` in the next message box.
    void Click(const QString& text) {
        Then([text](QDialog& dialog) {
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->text().remove(QLatin1Char('&')) == text) {
                    button->click();
                    return;
                }
            ADD_FAILURE() << "no button " << text.toStdString();
            dialog.reject();
        });
    }
    // The texts of the message boxes answered, in order.
    const std::vector<std::string>& Seen() const { return seen_; }
    size_t Left() const { return steps_.size() - next_; }

private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == last_ || next_ >= steps_.size()) return;
        last_ = dialog;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) seen_.push_back(box->text().toStdString());
        steps_[next_++](*dialog);
    }

    QTimer timer_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    QPointer<QDialog> last_;
    std::vector<std::string> seen_;
};

// Waits (running the event loop) until done answers true, at most ms milliseconds.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        QTest::qWait(10);
    }
    return done();
}

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(KL_PROGRAM_DIR) / "cursor.png"))
            << "no sample data (the sample_data test writes it)";
        CopyEditorSampleData(root_);
    }
    void TearDown() override { Stop(); }

    // Starts the editor on the file (relative to the program folder; empty: none).
    CMainFrame& Start(const std::string& file = "Maps/Campaign/Campaign.klc") {
        Stop();
        EDITOR_COMMAND_LINE line;
        if (!file.empty()) line.file = (root_ / file).string();
        app_ = std::make_unique<CEditKLApp>(EDITOR_ENGINE_OPTIONS{root_.string()});
        EXPECT_TRUE(app_->InitInstance(line));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        return Frame();
    }
    void Stop() { app_.reset(); }
    CMainFrame& Frame() { return *app_->GetFrame(); }
    CEditKLEditorDoc& Document() { return *app_->GetDocument(); }
    std::string Title() { return Frame().windowTitle().toStdString(); }
    std::string ErrorLog() { return ReadFileText(root_ / "error.log"); }
    // A picture for a person to look at, in the test output folder.
    static void WritePicture(QWidget& widget, const char* name) {
        const std::string path = std::string(KL_TEST_OUTPUT_DIR) + "/" + name;
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(path), "PNG")) << path;
    }

    // The campaign tree: its widget, an item by its label (the nth of that label), a click on
    // it, a right click and the popup's entry of that text, typing into the open label editor,
    // a rename with F2.
    ATreeCtr& Tree() { return LeftPaneView->Tree(); }
    QTreeWidgetItem* Item(const std::string& label_utf8, int nth = 0) {
        const QList<QTreeWidgetItem*> found =
            Tree().findItems(QString::fromStdString(label_utf8), Qt::MatchExactly | Qt::MatchRecursive);
        return nth < found.size() ? found[nth] : nullptr;
    }
    void Click(QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        Tree().scrollToItem(item);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(item).center());
    }
    void ChooseFromPopup(QTreeWidgetItem* item, const QString& text) {
        Click(item);  // a right click keeps the selection
        bool chosen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            poll.stop();
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    chosen = true;
                    return;
                }
            menu->close();
        });
        poll.start(5);
        QTest::mouseClick(Tree().viewport(), Qt::RightButton, {}, Tree().visualItemRect(item).center());
        EXPECT_TRUE(chosen) << text.toStdString();
    }
    // The tree's open label editor. Found among the tree's children, not as the focus widget:
    // the offscreen platform may leave the window inactive after a popup, and then nothing has
    // the focus although the editor is open.
    QLineEdit* LabelEditor() {
        for (QLineEdit* line : Tree().findChildren<QLineEdit*>())
            if (line->isVisible()) return line;
        return nullptr;
    }
    void TypeLabel(const QString& text) {
        QLineEdit* line = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (line = LabelEditor()) != nullptr; }));
        line->selectAll();
        // Typed as the keyboard gives text (QTest's key clicks take Latin letters only).
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
            QApplication::sendEvent(line, &release);
        }
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return LabelEditor() == nullptr; })) << "the editor closed";
        QTest::qWait(20);  // the tree takes the text once the editor has gone
    }
    void Rename(QTreeWidgetItem* item, const QString& text) {
        Click(item);
        ASSERT_TRUE(WaitFor([&] { return LabelEditor() == nullptr; })) << "the last editor closed";
        QTest::keyClick(&Tree(), Qt::Key_F2);
        TypeLabel(text);
    }

    TestFolder folder_{"editor-window"};
    std::filesystem::path root_ = folder_.Path();
    std::unique_ptr<CEditKLApp> app_;
};

// The real program on its own copy of the program folder (with the programs).
class EditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override { CopyEditorSampleData(root_, true); }
    // The program's exit code; -1 when it did not end within a minute, -2 when it crashed.
    int Run(const QStringList& arguments) {
        QProcess program;
        program.setWorkingDirectory(QString::fromStdString(root_.string()));
        program.start(QString::fromStdString((root_ / "EditKL").string()), arguments);
        if (!program.waitForFinished(60000)) return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    }
    TestFolder folder_{"editor-program"};
    std::filesystem::path root_ = folder_.Path();
};

}  // namespace kl::test
