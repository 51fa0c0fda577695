/*
 * Builds the editor's main window, starts the engine inside it and routes user commands to the
 * document and the panes. Create makes the menus and actions first, then the engine and the two
 * panes, and only then connects the document's callbacks and the key filter. Menu, toolbar and
 * shortcut commands share one QAction per id and meet in RunCommand. File commands pass through
 * SaveModified before a document is replaced and through FileCommandDone afterwards, which keeps
 * the recent list and its settings file in step. The destructor takes the panes and tree down
 * before the engine.
 */
#include "editor/qt/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <filesystem>

#include "data/first_run_setup.h"
#include "editor/editor_commands.h"
#include "editor/editor_document.h"
#include "editor/input_bridge.h"
#include "editor/qt/about_dialog.h"
#include "editor/qt/dialog_font.h"
#include "editor/qt/key_table.h"
#include "editor/qt/language_dialog.h"
#include "editor/qt/qt_text.h"
#include "editor/qt/splash_window.h"
#include "editor/qt/view_left.h"
#include "editor/qt/view_right.h"
#include "editor/view_switches.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "engine/platform/os_path.h"
#include "engine/platform/platform_windows.h"
#include "sim/session_interfaces.h"

namespace {

constexpr const char* kFileFilter = "EditKL Files (*.klc)";
// The settings group under which the recent paths are read and written; both sides must use the
// same name.
constexpr const char* kRecentGroup = "Recent File List";

// Keys of the frame's window go to the engine's key table whatever widget has the focus; the
// undo and redo keys always reach their commands, even from a widget with an undo of its own,
// so that one Ctrl+Z undoes once.
class EditorKeyFilter : public QObject {
public:
    explicit EditorKeyFilter(CMainFrame& frame) : frame_(frame) {}

    // Installed on the whole application, so it sees events for each object and must quickly pass
    // on those that are not keys of this frame. Keys typed in dialogs belong to another window and
    // do not reach the engine.
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() != &frame_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::ShortcutOverride) {
            if (!IsUndoOrRedo(key)) return false;
            // A text field would accept this event to claim Ctrl+Z for itself. Leaving it ignored
            // and hiding it from the widget lets Qt go on to the frame's shortcut.
            key->ignore();
            return true;
        }
        // An event ignored by the focus widget goes on to its parents: take it once.
        QWidget* focus = QApplication::focusWidget();
        if (widget != (focus ? focus : &frame_)) return false;
        const int virtual_key = QtKeyToVirtualKey(key->key());
        if (virtual_key == 0) return false;
        // Repeated presses are passed on, but repeated releases are not: Qt can send release and
        // press pairs while a key is held down, and each such release would clear the held state.
        if (type == QEvent::KeyPress)
            EditorKeyDown(virtual_key);
        else if (!key->isAutoRepeat())
            EditorKeyUp(virtual_key);
        // The engine only listens in; the focus widget still gets the key.
        return false;
    }

private:
    bool IsUndoOrRedo(const QKeyEvent* key) const {
        // Compared with the actions' own shortcuts, so a change in the command table needs no
        // change here.
        const QKeySequence pressed(key->keyCombination());
        for (int id : {kCommandUndo, kCommandRedo})
            if (const QAction* action = frame_.GetAction(id))
                for (const QKeySequence& sequence : action->shortcuts())
                    if (sequence.matches(pressed) == QKeySequence::ExactMatch) return true;
        return false;
    }

    CMainFrame& frame_;
};

QString PortableKey(const char* key) { return QString::fromLatin1(key); }

QIcon ToolIcon(int id) {
    QStyle* style = QApplication::style();
    switch (id) {
        case kCommandFileNew: return style->standardIcon(QStyle::SP_FileIcon);
        case kCommandFileOpen: return style->standardIcon(QStyle::SP_DirOpenIcon);
        case kCommandFileSave: return style->standardIcon(QStyle::SP_DialogSaveButton);
        case kCommandAbout: return style->standardIcon(QStyle::SP_MessageBoxInformation);
        // A command without an icon gets an empty one, and its toolbar button then shows its text.
        default: return {};
    }
}

QString DisplayPath(const std::string& path) { return QString::fromStdString(path); }

// A path from a dialog or the command line names a file only when code page 1251 can hold it:
// every name inside the system is a code page 1251 text.
bool FitsCodePage(const std::string& path) { return kl::Cp1251ToUtf8(kl::Utf8ToCp1251(path)) == path; }

}  // namespace

CMainFrame::CMainFrame(CEditKLEditorDoc& document, EDITOR_ENGINE_OPTIONS options)
    : document_(document), engine_(std::move(options)) {}

CMainFrame::~CMainFrame() {
    // The filter refers to this frame and must stop receiving events before the parts of the frame
    // go. It is null when Create did not get as far as making it.
    if (key_filter_) qApp->removeEventFilter(key_filter_);
    delete key_filter_;
    // Both callbacks capture this frame while the document lives longer, so they are cut before
    // anything that could call them.
    document_.titleChanged = nullptr;
    document_.translateMenu = nullptr;
    // Cleared before the views are deleted, because commands and window events test these globals
    // before they use a pane.
    LeftPaneView = nullptr;
    RightPaneView = nullptr;
    // The panes go before the engine they show, and so do the tree's records (a loaded map
    // is the engine's).
    delete takeCentralWidget();
    document_.Tree().Clear();
    // The popups are made without a parent, so Qt does not delete them with the window.
    for (QMenu*& popup : popups_) {
        delete popup;
        popup = nullptr;
    }
    // Comes after the panes and the tree's records, which may still refer to engine objects while
    // they are destroyed.
    engine_.Shutdown();
    ReleaseEditorDialogFont();
}

// On false the frame is only partly built and must not be used further; destroying it is still
// allowed, as the destructor copes with a missing filter.
bool CMainFrame::Create() {
    // Must run before OnCreateClient, which starts the device on the window rectangle set here.
    OnCreate();
    if (!OnCreateClient()) return false;
    document_.titleChanged = [this] { UpdateTitle(); };
    document_.translateMenu = [this] { TranslateMenu(); };
    key_filter_ = new EditorKeyFilter(*this);
    qApp->installEventFilter(key_filter_);
    return true;
}

void CMainFrame::OnCreate() {
    setWindowTitle(QString::fromLatin1(kEditorAppTitle));
    // The whole screen from the start, also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    // Each command becomes one action, found by id in actions_. The menu and toolbar loops below
    // index that map directly, so an id in their tables needs a row in EditorCommands.
    for (const EDITOR_COMMAND& command : EditorCommands()) {
        auto* action = new QAction(command.menuText ? QString::fromLatin1(command.menuText) : QString(), this);
        QList<QKeySequence> keys;
        for (const char* key : command.keys)
            if (key) keys.append(QKeySequence(PortableKey(key), QKeySequence::PortableText));
        action->setShortcuts(keys);
        action->setCheckable(command.checkable);
        const int id = command.id;
        // The lambda takes a copy of the id. It is bound to triggered, which setChecked does not
        // emit, so updating a check mark never runs the command again.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Added to the window itself, so the shortcut works also for a command that no menu shows.
        addAction(action);
        actions_[id] = action;
    }
    // The marks start from the view switches, which are the real state; RunCommand copies them
    // again after each toggle.
    actions_[kCommandDiagnosticMap]->setChecked(DiagnosticMapShown);
    actions_[kCommandMissionTree]->setChecked(MissionTreeShown);

    for (const EDITOR_MENU& menu_row : EditorMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(menu_row.menuText));
        // Kept so that TranslateMenu can later replace the fixed title with the text in the
        // interface language.
        menu_labels_[menu] = menu_row.label;
        for (int id : menu_row.items) {
            if (id == kCommandNone) {
                menu->addSeparator();
            } else if (id == kCommandRecentFile) {
                // All the slots are made at once and stay hidden; RefreshRecentMenu fills and
                // shows as many as there are paths, which keeps their place in the menu.
                for (int i = 0; i < kRecentFileCount; ++i) {
                    recent_actions_[i] = menu->addAction(QString());
                    recent_actions_[i]->setVisible(false);
                    connect(recent_actions_[i], &QAction::triggered, this, [this, i] { OnRecentFile(i); });
                }
            } else {
                menu->addAction(actions_[id]);
            }
        }
    }

    toolbar_ = addToolBar(QStringLiteral("EditKL"));
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(16, 15));
    for (int id : EditorToolbar()) {
        if (id == kCommandNone) {
            toolbar_->addSeparator();
            continue;
        }
        actions_[id]->setIcon(ToolIcon(id));
        toolbar_->addAction(actions_[id]);
    }
    QAction* toolbar_toggle = actions_[kCommandToolbar];
    toolbar_toggle->setChecked(true);
    // The mark follows the toolbar's real visibility, so it stays right when the bar is hidden by
    // something other than this command.
    connect(toolbar_, &QToolBar::visibilityChanged, toolbar_toggle, &QAction::setChecked);
}

bool CMainFrame::OnCreateClient() {
    const QRect frame = geometry();
    // QRect's right and bottom are the last pixels inside, while the device gets the edges just
    // past them: left 0 and width 1920 give right() 1919, passed as 1920.
    if (!engine_.CreatePlatformAndDevice({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}))
        return false;
    // Only noted here, because the rest of the set-up needs the document; CompleteFirstRun
    // finishes it.
    first_run_pending_ = engine_.CheckFirstRun();
    LoadRecentFiles();

    ENGINE_START_HOOKS hooks;
    hooks.fontInstalled = [](const std::string& face) {
        // Font faces are compared without regard to case, so a difference in capitals does not
        // lead to a font file being added needlessly.
        return QFontDatabase::families().contains(QString::fromStdString(face), Qt::CaseInsensitive);
    };
    // Qt returns -1 for a file it cannot load, which is also the hook's sign for a refused font.
    hooks.addFont = [](const std::string& path) { return QFontDatabase::addApplicationFont(QString::fromStdString(path)); };
    // Captures nothing, so the engine can still call it after this function has returned.
    hooks.removeFont = [](int handle) { QFontDatabase::removeApplicationFont(handle); };
    // A copy, which the splash lambda then holds by value and does not depend on the engine's
    // string.
    const std::string program = engine_.GetProgramOsFolder();
    hooks.showSplash = [program](SplashReceiver& receiver, CSplashScreen& splash, std::function<void()> job) {
        ShowSplashWhile(program, receiver, splash, std::move(job));
    };
    engine_.StartEngine(hooks);
    engine_.StartSessionState();

    // Popup labels and the dialog font are taken from the language texts, so both steps wait until
    // StartEngine has loaded the language.
    BuildPopupMenus();
    CreateEditorDialogFont();

    splitter_ = new QSplitter(Qt::Horizontal);
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    auto* left = new CViewLeft(document_);
    auto* right = new CViewRight();
    splitter_->addWidget(left);
    splitter_->addWidget(right);
    // With stretch 0 against 1, width gained by enlarging the window goes to the right pane.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({220, 220});
    setCentralWidget(splitter_);
    // Published once both views sit in the window; until then handlers such as moveEvent find null
    // and leave the pane alone.
    LeftPaneView = left;
    RightPaneView = right;
    // The device renders into the right pane from now on.
    right->UpdateRenderWindow();
    return true;
}

void CMainFrame::BuildPopupMenus() {
    for (int popup = 0; popup < kLawPopupCount; ++popup) {
        // Deletes an earlier menu in this slot, so the function can be called again.
        delete popups_[popup];
        popups_[popup] = new QMenu();
        for (const LAW_POPUP_ITEM& item : LawPopupItems(static_cast<LawPopup>(popup))) {
            // An id of 0 in the table stands for a separator.
            if (item.id == 0) {
                popups_[popup]->addSeparator();
                continue;
            }
            QAction* action = popups_[popup]->addAction(LabelText(item.label));
            // No handler is connected here: whoever shows the popup reads the id from the chosen
            // action.
            action->setData(item.id);
            action->setEnabled(!item.startsDisabled);
        }
    }
}

// Null for an index out of range, and for a popup not built yet.
QMenu* CMainFrame::GetLawPopup(int popup) const {
    return popup >= 0 && popup < kLawPopupCount ? popups_[popup] : nullptr;
}

// Menus and commands are handled separately since only titles are kept in menu_labels_. Changing
// an action's text changes it wherever the action is shown; a command without a label keeps its
// fixed text.
void CMainFrame::TranslateMenu() {
    for (const auto& [menu, label] : menu_labels_) menu->setTitle(LabelText(label));
    for (const EDITOR_COMMAND& command : EditorCommands())
        if (command.label) actions_[command.id]->setText(LabelText(command.label));
}

void CMainFrame::UpdateTitle() { setWindowTitle(ToQt(document_.GetFrameTitle())); }

// Uses find, since indexing the map with an unknown id would add an empty entry.
QAction* CMainFrame::GetAction(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::CompleteFirstRun() {
    if (!first_run_pending_) return;
    // Cleared before the call, so the set-up cannot run twice even if this is entered again.
    first_run_pending_ = false;
    RunFirstRunSetup(engine_.GetPlatform(), &document_);
}

// The meeting point of menu, toolbar and shortcut commands; an unknown id does nothing.
void CMainFrame::RunCommand(int id) {
    switch (id) {
        case kCommandFileNew: OnNewDocument(); break;
        case kCommandFileOpen: OnOpenDocument(); break;
        case kCommandFileSave: SaveDocument(); break;
        case kCommandFileSaveAs: SaveDocumentAs(); break;
        case kCommandLanguage: OnLanguage(); break;
        // Goes through closeEvent, so leaving by the menu asks about unsaved changes just as the
        // window's close button does.
        case kCommandExit: close(); break;
        case kCommandUndo: ++undo_count_; break;
        case kCommandRedo: ++redo_count_; break;
        // The check mark is not touched here: it follows through the visibilityChanged connection.
        case kCommandToolbar: toolbar_->setVisible(!toolbar_->isVisible()); break;
        case kCommandDiagnosticMap:
            ToggleDiagnosticMap();
            // Qt has already flipped the mark when the action was triggered; setting it from the
            // switch makes the two agree whatever the toggle did.
            actions_[id]->setChecked(DiagnosticMapShown);
            break;
        case kCommandMissionTree:
            ToggleMissionTree();
            actions_[id]->setChecked(MissionTreeShown);
            break;
        case kCommandHelp: OnHelp(); break;
        case kCommandAbout: OnAbout(); break;
        case kCommandCopy:
            if (RightPaneView) RightPaneView->OnEditCopy();
            break;
        case kCommandCut:
            if (RightPaneView) RightPaneView->OnEditCut();
            break;
        case kCommandPaste:
            if (RightPaneView) RightPaneView->OnEditPaste();
            break;
        case kCommandExportMission:
            if (RightPaneView) RightPaneView->OnExportMission();
            break;
        case kCommandNextPane:
        case kCommandPreviousPane: FocusOtherPane(); break;
        default: break;
    }
}

void CMainFrame::FocusOtherPane() {
    // Two panes: the next and the previous one are the same.
    if (!LeftPaneView || !RightPaneView) return;
    QWidget* focus = QApplication::focusWidget();
    // Only focus on the left pane or inside it sends the focus right. With the focus elsewhere, or
    // nowhere, the left pane gets it.
    const bool in_left = focus && (focus == LeftPaneView || LeftPaneView->isAncestorOf(focus));
    (in_left ? static_cast<QWidget*>(RightPaneView) : LeftPaneView)->setFocus(Qt::OtherFocusReason);
}

// Tells the caller whether it may drop the present document: true when nothing changed, when the
// user discards, or when saving succeeded. A save that fails or whose file dialog is cancelled
// gives false, so the changes are kept.
bool CMainFrame::SaveModified() {
    if (!document_.IsModified()) return true;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kEditorAppTitle),
                    LabelText(LngLabel("Save changes")) + QStringLiteral("\n") + ToQt(document_.GetDocumentName()),
                    QMessageBox::NoButton, this);
    QPushButton* save = box.addButton(LabelText(LngLabel("Сохранить"_cp)), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(LabelText(LngLabel("Не сохранять"_cp)), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(LabelText(LngLabel("Отмена"_cp)), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape and closing the box count as cancel, never as discard.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard) return true;
    if (box.clickedButton() == save) return SaveDocument();
    return false;
}

// The common end of open and save. Only a path that worked enters the recent list, which is
// written out at once; a failure shows the label with the path unless reportFailures is off. The
// result is handed on unchanged.
bool CMainFrame::FileCommandDone(bool done, const std::string& path, const char* failure_label) {
    if (done) {
        recent_.Add(path);
        StoreRecentFiles();
        return true;
    }
    if (reportFailures)
        QMessageBox::warning(this, QString::fromLatin1(kEditorAppTitle),
                             LabelText(failure_label) + QStringLiteral("\n") + DisplayPath(path));
    return false;
}

bool CMainFrame::SaveDocument() {
    const std::string path = document_.GetPathName();
    // A document that was never saved has no path yet and asks for one.
    if (path.empty()) return SaveDocumentAs();
    return FileCommandDone(document_.OnSaveDocument(path), path, LngLabel("Cannot save file"));
}

bool CMainFrame::SaveDocumentTo(const std::string& path) {
    // The code page check comes first, so a path it cannot hold, such as one with a Chinese
    // character, is refused before the document is touched. The user sees the ordinary save
    // failure.
    return FileCommandDone(FitsCodePage(path) && document_.OnSaveDocument(path), path, LngLabel("Cannot save file"));
}

bool CMainFrame::SaveDocumentAs() {
    QString chosen = QFileDialog::getSaveFileName(this, QString(), DisplayPath(document_.GetPathName()),
                                                  QString::fromLatin1(kFileFilter));
    if (chosen.isEmpty()) return false;
    // Only a name without an extension gets one: "north" becomes "north.klc", while "north.old"
    // stays as typed.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".klc");
    return SaveDocumentTo(chosen.toStdString());
}

bool CMainFrame::OpenFile(const std::string& path) {
    // As in saving, an unsuitable path fails before the document starts to load, so the present
    // document stays.
    return FileCommandDone(FitsCodePage(path) && document_.OnOpenDocument(path), path, LngLabel("Cannot open file"));
}

void CMainFrame::OnNewDocument() {
    if (SaveModified()) document_.OnNewDocument();
}

void CMainFrame::OnOpenDocument() {
    // Asked before the file dialog, so a user who cancels here does not choose a file in vain.
    if (!SaveModified()) return;
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromLatin1(kFileFilter));
    if (!chosen.isEmpty()) OpenFile(chosen.toStdString());
}

void CMainFrame::OnRecentFile(int index) {
    const std::vector<std::string>& paths = recent_.Paths();
    // The range is tested before the question about changes, so a slot without a path asks
    // nothing.
    if (index < 0 || size_t(index) >= paths.size() || !SaveModified()) return;
    // A copy, because opening the file changes the recent list and a reference into it might no
    // longer be valid.
    const std::string path = paths[size_t(index)];
    if (!OpenFile(path)) {
        // A file that cannot be opened leaves the list, so the menu does not offer it again.
        recent_.Remove(path);
        StoreRecentFiles();
    }
}

void CMainFrame::OnLanguage() {
    ALanguage dialog(this, engine_.GetSettingsOsFolder());
    dialog.exec();
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::OnHelp() {
    // The help viewer is the system's; without the file the command does nothing.
    const std::string help = kl::AbsoluteOsPath("EditKL.chm", engine_.GetProgramOsFolder());
    std::error_code error;
    // The error_code form does not throw: an unreadable path simply counts as no file.
    if (std::filesystem::is_regular_file(help, error))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help)));
}

void CMainFrame::LoadRecentFiles() {
    QSettings settings(QString::fromStdString(kl::AbsoluteOsPath("EditKL.ini", engine_.GetSettingsOsFolder())),
                       QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    std::vector<std::string> paths;
    // Keys are numbered from 1, as "File1", "File2" and so on. Empty ones are skipped, so a gap in
    // the file closes up in the list.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty()) paths.push_back(path.toStdString());
    }
    recent_.Assign(paths);
    RefreshRecentMenu();
}

void CMainFrame::StoreRecentFiles() {
    // Closed at the end of the function, when QSettings writes its changes to the file.
    QSettings settings(QString::fromStdString(kl::AbsoluteOsPath("EditKL.ini", engine_.GetSettingsOsFolder())),
                       QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    const std::vector<std::string>& paths = recent_.Paths();
    // Goes through all the slots, not just the used ones. With two paths "File1" and "File2" are
    // set and the later keys are removed, so a dropped path does not come back at the next start.
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i + 1);
        if (size_t(i) < paths.size())
            settings.setValue(key, DisplayPath(paths[size_t(i)]));
        else
            settings.remove(key);
    }
    RefreshRecentMenu();
}

void CMainFrame::RefreshRecentMenu() {
    const std::vector<std::string>& paths = recent_.Paths();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = recent_actions_[i];
        // Slots stay null when no menu holds the recent-file entry.
        if (!action) continue;
        const bool shown = size_t(i) < paths.size();
        action->setVisible(shown);
        // The ampersand makes the number the entry's access key, so the first path is shown as "1"
        // with its path and chosen by pressing 1.
        if (shown) action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(DisplayPath(paths[size_t(i)])));
    }
}

// An ignored event keeps the window open, which is how a cancelled question or a failed save stops
// the program from ending.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (SaveModified())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Other changes, such as font or style, end here; only gaining or losing activation concerns
    // the engine's input.
    if (event->type() != QEvent::ActivationChange) return;
    const bool active = isActiveWindow();
    EditorActivationChanged(active);
    // A pointer the right pane kept during a drag is given back.
    if (!active)
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The map's picture is tied to screen positions: the whole of it is drawn again.
    GetSessionView().RequestFullRedraw();
    // The pane is null while the window is first placed and again during destruction, and moves
    // can arrive then.
    if (RightPaneView) RightPaneView->UpdateRenderWindow();
}
