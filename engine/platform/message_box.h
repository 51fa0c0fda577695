#pragma once
// A system message box with an OK button, for failures that leave the program nothing to draw
// with. Texts are CP1251. Without a display (the dummy or offscreen video driver, or no display
// server at all) nothing is shown, since nobody could answer it.
void ShowSystemMessageBox(const char* title, const char* text);
