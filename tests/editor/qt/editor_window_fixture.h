#pragma once
// The editor started in this process on a fresh copy of the generated program folder, and the
// answers to the modal boxes it shows. Extend it for each part of the editor: start, reach the
// window's parts through CMainFrame, answer its boxes, take its picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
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

    TestFolder folder_{"editor-window"};
    std::filesystem::path root_ = folder_.Path();
    std::unique_ptr<CEditKLApp> app_;
};

}  // namespace kl::test
