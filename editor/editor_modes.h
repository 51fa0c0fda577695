#pragma once
// The editor runs the code it shares with the game in its own mode: EditorMode set before
// anything else, and world files read and written as the editor keeps them (the landscape's
// edit flags and slope marks stay in the cells).
void EnterEditorMode();
// Back to the game's mode, for a program that runs both in one process (the benchmark, tests).
void LeaveEditorMode();
