/*
 * Keeps one font for the dialogs, built from the application's font and the loaded language's
 * face.
 */
#include "editor/qt/dialog_font.h"

#include <QApplication>

#include <optional>

#include "editor/qt/qt_text.h"
#include "engine/text/language_texts.h"

namespace {

std::optional<QFont> dialog_font;

}  // namespace

// Before creation and after release the application's font stands in, so callers need no check.
QFont EditorDialogFont() { return dialog_font ? *dialog_font : QApplication::font(); }

void CreateEditorDialogFont() {
    QFont font = QApplication::font();
    if (const LANGUAGE_RESOURCE* resource = GetLanguageTexts()->GetResource()) {
        const QString face = ToQt(resource->Current().FONT.c_str());
        // A language without a face keeps the application font's family; size and weight are set
        // either way.
        if (!face.isEmpty()) font.setFamily(face);
    }
    font.setPixelSize(14);
    font.setWeight(QFont::Light);
    font.setItalic(false);
    font.setUnderline(false);
    dialog_font = font;
}

void ReleaseEditorDialogFont() { dialog_font.reset(); }
