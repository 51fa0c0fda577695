/*
 * Carries out New, Open, Save and the autosave restore on the campaign tree and keeps the title
 * and modified state in step with it. Reading and writing are left to the campaign file functions;
 * path, title and flags change only after these succeed. Two global flags, one for edits and one
 * for undo steps, together decide the mark in the title. The left pane is not called directly but
 * finds its next task in LEFT_PANE_COMMAND.
 */
#include "editor/editor_document.h"

#include <filesystem>

#include "editor/campaign_tree_file.h"
#include "editor/left_pane_command.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "map/game_resources.h"

bool EditModified = false;
bool UndoModified = false;
bool StartupDocumentDone = false;
bool SaveToNewPath = false;
CEditKLEditorDoc* CurrentEditorDocument = nullptr;

namespace {

constexpr const char* kModifiedMark = " *";

// The title the library gives a file's document: its file name.
std::string FileTitle(const std::string& path) {
    return kl::Utf8ToCp1251(std::filesystem::path(path).filename().string());
}

// The maps' files are found from the campaign file's folder, not from the process's.
std::string AbsolutePath(const std::string& path) {
    // The error_code form does not throw; on failure the path is used as given. The file need not
    // exist, so a new save target works too: "maps/../a.klc" in "/work" becomes "/work/a.klc".
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

CEditKLEditorDoc::CEditKLEditorDoc() {
    writeMenuCtlOnExit = false;
    EditModified = UndoModified = StartupDocumentDone = SaveToNewPath = false;
    LEFT_PANE_COMMAND = kLeftPaneNone;
    CurrentEditorDocument = this;
}

CEditKLEditorDoc::~CEditKLEditorDoc() {
    // A newer document may already have taken the pointer over, and it must keep it.
    if (CurrentEditorDocument == this) CurrentEditorDocument = nullptr;
}

void CEditKLEditorDoc::FirstDocumentOfRun() {
    // The flag is set even when no translateMenu is installed, so the callback has to be in place
    // before the first New or Open.
    if (menuTranslated) return;
    menuTranslated = true;
    if (translateMenu) translateMenu();
}

void CEditKLEditorDoc::UseLoadedTypes() { tree_.types = GetGameResources().types.get(); }

bool CEditKLEditorDoc::OnNewDocument() {
    UseLoadedTypes();
    path_.clear();
    EditModified = UndoModified = false;
    // Cleared before SetTitle, which reads it to decide on the mark.
    modified_ = false;
    SetTitle(GetLanguageTexts()->GetText("Без названия"_cp));
    if (!StartupDocumentDone)
        StartupDocumentDone = true;
    else
        LEFT_PANE_COMMAND = kLeftPaneClearTree;
    FirstDocumentOfRun();
    return true;
}

bool CEditKLEditorDoc::OnOpenDocument(const std::string& path) {
    UseLoadedTypes();
    const std::string absolute = AbsolutePath(path);
    if (!ReadCampaignFile(tree_, absolute, false)) return false;
    EditModified = UndoModified = false;
    modified_ = false;
    LEFT_PANE_COMMAND = kLeftPaneNone;
    path_ = absolute;
    SetTitle(FileTitle(absolute));
    // Started with a file, the run has no new document: the menu is translated all the same.
    FirstDocumentOfRun();
    return true;
}

bool CEditKLEditorDoc::OnSaveDocument(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    // After New path_ is empty, so the first save counts as a new path.
    const bool new_path = absolute != path_;
    if (!WriteCampaignFile(tree_, absolute, new_path, false)) return false;
    SaveToNewPath = new_path;
    EditModified = UndoModified = false;
    modified_ = false;
    path_ = absolute;
    SetTitle(FileTitle(absolute));
    return true;
}

bool CEditKLEditorDoc::RestoreAutosave() {
    UseLoadedTypes();
    if (!ReadCampaignFile(tree_, std::string(), true)) return false;
    // This goes through CurrentEditorDocument, so the mark reaches this document only while it is
    // the current one.
    MarkDocumentModified();
    return true;
}

void CEditKLEditorDoc::SetTitle(const std::string& title) {
    title_ = title;
    // The mark goes only into the shown copy; title_ stays bare, so repeated calls cannot pile up
    // marks.
    shown_title_ = modified_ ? title_ + kModifiedMark : title_;
    if (titleChanged) titleChanged();
}

void CEditKLEditorDoc::SetDocumentModified(bool modified) {
    modified_ = modified;
    SetTitle(title_);
}

void SetDocumentModified(bool modified) {
    if (CurrentEditorDocument) CurrentEditorDocument->SetDocumentModified(modified);
}

void MarkDocumentModified() {
    // Only the first change since a clean state needs to redraw the title. The flags are tested
    // before EditModified is set, or the test would always fail.
    if (!EditModified && !UndoModified) SetDocumentModified(true);
    EditModified = true;
}

void SetUndoModified(bool modified) {
    if (UndoModified == modified) return;
    // With EditModified set, undoing back to the oldest state leaves the document modified;
    // without it, the mark goes away.
    if (!EditModified) SetDocumentModified(modified);
    UndoModified = modified;
}
