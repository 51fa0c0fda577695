#pragma once
// The first run's set-up, shared by the game and the editor (the editor has no game object, so
// CheckFirstRun runs none of its own there).
class CEditKLDoc;
class GPlatform;

// Copies every file of the program's "Init" folder into the settings folder, makes the users
// folder and makes "Player" the user. With a document, "Player" also becomes its current
// profile, which is saved, and "menu.ctl" is written. Running it again repeats the copies and
// the save.
void RunFirstRunSetup(GPlatform* platform, CEditKLDoc* document);
