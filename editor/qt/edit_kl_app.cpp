/*
 * Starts the editor from its command line, runs it and takes it down. RunEditKL parses the
 * arguments, builds the QApplication and a CEditKLApp, and then either does one batch job or
 * enters the event loop. InitInstance sets the mode before it makes the document, and the document
 * before the frame that refers to it; the destructor undoes this in reverse.
 */
#include "editor/qt/edit_kl_app.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <vector>

#include "editor/editor_document.h"
#include "editor/editor_modes.h"
#include "editor/language_choice.h"
#include "editor/qt/main_frame.h"
#include "engine/text/language_texts.h"

namespace {

// Without a screen the sizes given in the options stay.
void FitToScreen(EDITOR_ENGINE_OPTIONS& options) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        options.displayWidth = screen->size().width();
        options.displayHeight = screen->size().height();
    }
}

}  // namespace

CEditKLApp::CEditKLApp(EDITOR_ENGINE_OPTIONS options) : options_(std::move(options)) { FitToScreen(options_); }

CEditKLApp::~CEditKLApp() {
    // The frame goes first because it holds a reference to the document and clears its tree and
    // callbacks while closing.
    frame_.reset();
    document_.reset();
    GetLanguageTexts()->Release();
    ResetLanguageChoice();
    LeaveEditorMode();
}

bool CEditKLApp::InitInstance(const EDITOR_COMMAND_LINE& line) {
    EnterEditorMode();
    document_ = std::make_unique<CEditKLEditorDoc>();
    frame_ = std::make_unique<CMainFrame>(*document_, options_);
    // Saving from the command line must not stop at a message box. This is set before the file is
    // opened, so a failed open is silent too.
    frame_->reportFailures = line.saveAs.empty();
    if (!frame_->Create()) return false;
    opened_ = !line.file.empty() && frame_->OpenFile(line.file);
    if (!opened_) document_->OnNewDocument();
    // Run after the open or new document, since the set-up is handed the document.
    frame_->CompleteFirstRun();
    frame_->showMaximized();
    frame_->raise();
    frame_->activateWindow();
    frame_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool WriteWindowPicture(CMainFrame& frame, const std::string& path) {
    // Lets pending show and paint events run, so the grabbed picture has the finished layout.
    QCoreApplication::processEvents();
    return frame.grab().save(QString::fromStdString(path), "PNG");
}

int RunEditKL(int argc, char** argv) {
    // Skips the program name; with argc 0 both ends are equal and the list is empty.
    std::vector<std::string> raw(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Before the window toolkit, which needs a display.
    if (ParseEditorCommandLine(raw).registration) return 0;
    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    const QStringList list = QApplication::arguments();
    // toStdString gives UTF-8, the encoding in which the frame takes its paths.
    for (qsizetype i = 1; i < list.size(); ++i) arguments.push_back(list[i].toStdString());
    const EDITOR_COMMAND_LINE line = ParseEditorCommandLine(arguments);
    if (!line.valid) return 2;
    // Declared after the QApplication, so it is destroyed before it on each return.
    CEditKLApp editor;
    if (!editor.InitInstance(line)) return 1;
    if (!line.screenshot.empty()) return WriteWindowPicture(*editor.GetFrame(), line.screenshot) ? 0 : 1;
    // Opened is tested first, so the empty document made after a failed open is never saved as if
    // it were the file.
    if (!line.saveAs.empty()) return editor.Opened() && editor.GetFrame()->SaveDocumentTo(line.saveAs) ? 0 : 1;
    return application.exec();
}
