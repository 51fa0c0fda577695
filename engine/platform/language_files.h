#pragma once
// The language files read through the platform. The text tables (engine/text) sit below the
// platform and parse bytes only; names, listings and reading come from here.
#include "engine/text/language_texts.h"

// Adds every "*.lng" file of the folder (a CP1251 name; the extension in any case) in the
// platform's listing order; at most kLngMaxFiles files are kept, and a file that cannot be
// read is skipped.
void ReadLanguageFiles(const char* folder, LNG_FILES& files);

// The language named in "language.ctl" of the settings folder (ParseLanguageControl);
// "RUSSIAN" when the file cannot be read.
String ReadLanguageControl(const char* settings_folder);
