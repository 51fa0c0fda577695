#include "editor/editor_document.h"

#include <filesystem>

#include "editor/left_pane_command.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"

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

}  // namespace

CEditKLEditorDoc::CEditKLEditorDoc() {
    writeMenuCtlOnExit = false;
    EditModified = UndoModified = StartupDocumentDone = SaveToNewPath = false;
    LEFT_PANE_COMMAND = kLeftPaneNone;
    CurrentEditorDocument = this;
}

CEditKLEditorDoc::~CEditKLEditorDoc() {
    if (CurrentEditorDocument == this) CurrentEditorDocument = nullptr;
}

void CEditKLEditorDoc::FirstDocumentOfRun() {
    if (menuTranslated) return;
    menuTranslated = true;
    if (translateMenu) translateMenu();
}

bool CEditKLEditorDoc::OnNewDocument() {
    content_.Clear();
    path_.clear();
    EditModified = UndoModified = false;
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
    CampaignFileContent read;
    if (!read.Read(path)) return false;
    content_ = std::move(read);
    EditModified = UndoModified = false;
    modified_ = false;
    LEFT_PANE_COMMAND = kLeftPaneClearTree;
    path_ = path;
    SetTitle(FileTitle(path));
    // Started with a file, the run has no new document: the menu is translated all the same.
    FirstDocumentOfRun();
    return true;
}

bool CEditKLEditorDoc::OnSaveDocument(const std::string& path) {
    const bool new_path = path != path_;
    if (!content_.Write(path)) return false;
    SaveToNewPath = new_path;
    EditModified = UndoModified = false;
    modified_ = false;
    path_ = path;
    SetTitle(FileTitle(path));
    return true;
}

void CEditKLEditorDoc::SetTitle(const std::string& title) {
    title_ = title;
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
    if (!EditModified && !UndoModified) SetDocumentModified(true);
    EditModified = true;
}

void SetUndoModified(bool modified) {
    if (UndoModified == modified) return;
    if (!EditModified) SetDocumentModified(modified);
    UndoModified = modified;
}
