#pragma once
// EditorDialogFont: the font of the editor's dialogs that show texts in the interface language:
// the language's face, 14 pixels high, light.
#include <QFont>

QFont EditorDialogFont();
// Made once the language is loaded (by the frame), forgotten with the frame.
void CreateEditorDialogFont();
void ReleaseEditorDialogFont();
