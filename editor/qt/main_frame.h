#pragma once
// CMainFrame: the editor's main window. Its creation brings up the shared engine in its fixed
// order and splits the window into the left pane (campaign tree and panels) and the right pane
// (law windows and the map); its menus, tool bar and keys come from the command table
// (editor/editor_commands.h). Destroying it takes the engine down in order.
#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

#include "editor/editor_engine.h"
#include "editor/recent_files.h"

class CEditKLEditorDoc;
class CViewLeft;
class CViewRight;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;

class CMainFrame : public QMainWindow {
public:
    CMainFrame(CEditKLEditorDoc& document, EDITOR_ENGINE_OPTIONS options);
    ~CMainFrame() override;

    // The menus and the tool bar, then the engine and the panes. False when the engine's
    // device cannot start (the program ends).
    bool Create();
    // True when the first-run check found a first run: the set-up must be completed once the
    // document exists.
    bool IsFirstRunPending() const { return first_run_pending_; }
    void CompleteFirstRun();

    // The commands by id, as the menus, the tool bar and the keys reach them.
    void RunCommand(int id);
    QAction* GetAction(int id) const;
    QToolBar* GetToolBar() const { return toolbar_; }
    QSplitter* GetSplitter() const { return splitter_; }
    QMenu* GetLawPopup(int popup) const;
    EditorEngine& GetEngine() { return engine_; }
    const RecentFileList& GetRecentFiles() const { return recent_; }

    // Opens the file (an OS path) after a Save/Discard/Cancel prompt for a modified document;
    // a file that cannot be read is reported and changes nothing. True when it was opened.
    bool OpenFile(const std::string& path);
    // Saves to the path, or asks for one when the document has none; a failure is reported
    // and leaves the document as it was. True when it was saved.
    bool SaveDocument();
    bool SaveDocumentAs();
    // Saves to the path (an OS path): a plain save when it is the document's own.
    bool SaveDocumentTo(const std::string& path);
    // Before the document is replaced or the program ends: true when that may go on.
    bool SaveModified();

    // Opens and saves that fail are reported in a message box (not for the tests' --save-as).
    bool reportFailures = true;

    // How often Undo and Redo ran (the map's undo ring comes with the map edits).
    int GetUndoCount() const { return undo_count_; }
    int GetRedoCount() const { return redo_count_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void OnCreate();
    bool OnCreateClient();
    void BuildPopupMenus();
    void TranslateMenu();
    void UpdateTitle();
    // After an open or a save: a success goes to the recent files, a failure is reported.
    bool FileCommandDone(bool done, const std::string& path, const char* failure_label);
    void RefreshRecentMenu();
    void LoadRecentFiles();
    void StoreRecentFiles();
    void OnNewDocument();
    void OnOpenDocument();
    void OnRecentFile(int index);
    void OnLanguage();
    void OnAbout();
    void OnHelp();
    void FocusOtherPane();

    CEditKLEditorDoc& document_;
    EditorEngine engine_;
    std::map<int, QAction*> actions_;
    std::map<QMenu*, const char*> menu_labels_;
    QAction* recent_separator_ = nullptr;
    QAction* recent_actions_[4] = {};
    QToolBar* toolbar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QMenu* popups_[3] = {};
    QObject* key_filter_ = nullptr;
    RecentFileList recent_;
    bool first_run_pending_ = false;
    int undo_count_ = 0;
    int redo_count_ = 0;
};
