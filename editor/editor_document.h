#pragma once
// The editor's document: the catalogue document with the editor's New, Open and Save, its title
// and its modified state, holding the campaign tree (editor/campaign_tree.h) that it reads from
// and writes to the campaign file. The document is modified exactly while an edit
// (EditModified) or an undo step (UndoModified) changed the campaign since the last new, open or
// save, and its title then ends with " *".
#include <functional>
#include <string>

#include "data/catalogue.h"
#include "editor/campaign_tree.h"

// The window title's application part.
inline constexpr const char* kEditorAppTitle = "EditKL";

extern bool EditModified;
extern bool UndoModified;
// The first new document of the run has been made (the left pane reads the autosave itself then).
extern bool StartupDocumentDone;
// The last save went to a path other than the document's.
extern bool SaveToNewPath;

class CEditKLEditorDoc : public CEditKLDoc {
public:
    // The current document from now on; the editor never writes "menu.ctl" on exit, and the
    // modified state starts clean.
    CEditKLEditorDoc();
    ~CEditKLEditorDoc() override;

    // An empty campaign titled "Без названия", clean. The first new document of the run marks
    // the start-up done (the tree is empty then); a later one queues the left pane's emptying
    // of the tree.
    bool OnNewDocument();
    // Reads the campaign file (an OS path, made absolute) into a new tree. Only when that
    // succeeds do the tree, the path, the title and the modified state change (and a pending
    // emptying or autosave restore of the left pane is dropped: the file replaced them); false
    // otherwise, with a line in "error.log".
    bool OnOpenDocument(const std::string& path);
    // Writes the tree to the campaign file (an OS path, made absolute; see WriteCampaignFile);
    // only when that succeeds is the document clean, with the new path and title. False
    // otherwise, and nothing changes.
    bool OnSaveDocument(const std::string& path);
    // The left pane's first tick: the work folder's autosave, when there is one, becomes the
    // tree; the document is then modified and keeps no path. False when there is none.
    bool RestoreAutosave();

    // The title (code page 1251) with " *" appended while the document is modified.
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return shown_title_; }
    // The title without the mark: the file's name, or "Без названия".
    const std::string& GetDocumentName() const { return title_; }
    // The frame's caption: the title before the application's.
    std::string GetFrameTitle() const { return shown_title_ + " - " + kEditorAppTitle; }
    // The file the document was read from or saved to (an OS path); empty for a new one.
    const std::string& GetPathName() const { return path_; }

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified) { modified_ = modified; }
    void SetDocumentModified(bool modified);

    CampaignTree& Tree() { return tree_; }

    // The main menu is translated once, by the first document of the run.
    bool menuTranslated = false;
    std::function<void()> translateMenu;
    // Called whenever the title changes.
    std::function<void()> titleChanged;

private:
    void FirstDocumentOfRun();

    void UseLoadedTypes();

    CampaignTree tree_;
    std::string title_;
    std::string shown_title_;
    std::string path_;
    bool modified_ = false;
};

// The editor's document while it exists.
extern CEditKLEditorDoc* CurrentEditorDocument;

// The modified state of the current document, as every edit, dialog and undo step reports it.
void SetDocumentModified(bool modified);
// After an edit that changed the campaign.
void MarkDocumentModified();
// The undo ring: true when a step is recorded or redone, false when undo is back at the oldest
// kept state.
void SetUndoModified(bool modified);
