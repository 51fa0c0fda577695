#pragma once
// The interface language as the language dialog offers and stores it. The choice is read by
// both programs at their next start; texts already shown stay as they are during this run.
#include <string>
#include <vector>

// The names of the languages the language files define, in their order.
std::vector<std::string> InstalledLanguages();
// The entry equal to the chosen language's name (the loaded language until one is chosen in
// this run), -1 when none is.
int ChosenLanguageIndex(const std::vector<std::string>& names);
// The name becomes the chosen language and is written as a String to "language.ctl" of the
// settings folder (an OS path), where both programs read it, through a temporary file. False
// when it cannot be written; the choice is kept for this run all the same.
bool StoreLanguageChoice(const std::string& settings_os_folder, const std::string& name);
// Forgets a choice of this run (a program started again in the same process).
void ResetLanguageChoice();
